/*
 * Makes one self-signed certificate and key with the openssl command in a temporary folder, and
 * keeps both for the whole process.
 */
#include "tests/support/TestCertificate.h"

#include "tests/support/LocalServer.h"
#include "tests/support/TempDir.h"

namespace rotaplan::testing {

namespace {

std::string shellQuoted(const std::string& text) { return "'" + text + "'"; }

TestCertificate makeCertificate(const TempDir& folder) {
    TestCertificate made{folder.file("certificate.pem"), folder.file("key.pem"), {}};
    runCommand("openssl req -x509 -newkey rsa:2048 -nodes -days 2 -subj /CN=localhost "
               "-addext subjectAltName=IP:127.0.0.1,DNS:localhost -keyout " +
               shellQuoted(made.key) + " -out " + shellQuoted(made.certificate) + " 2>/dev/null");
    const std::string printed =
        runCommand("openssl x509 -noout -fingerprint -sha256 -in " + shellQuoted(made.certificate));
    // Keeps the text after the first '=': "...Fingerprint=AB:CD\n" becomes "SHA256:AB:CD" once the
    // loop below drops the trailing newlines.
    made.fingerprint = "SHA256:" + printed.substr(printed.find('=') + 1);
    while (made.fingerprint.ends_with('\n'))
        made.fingerprint.pop_back();
    return made;
}

} // namespace

const TestCertificate& testCertificate() {
    // Constructed before made, so it is destroyed after it, and the files stay until the process
    // exits.
    static const TempDir folder;
    static const TestCertificate made = makeCertificate(folder);
    return made;
}

} // namespace rotaplan::testing
