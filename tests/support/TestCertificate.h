#pragma once

#include <string>

namespace rotaplan::testing {

// A certificate and key made for the run, for 127.0.0.1 and localhost, self-signed.
struct TestCertificate {
    std::string certificate;
    std::string key;
    // As `openssl x509 -fingerprint -sha256` prints it: "SHA256:AB:CD:...".
    std::string fingerprint;
};

// The certificate every TLS server of the run shows.
const TestCertificate& testCertificate();

} // namespace rotaplan::testing
