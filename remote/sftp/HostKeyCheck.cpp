#include "remote/sftp/HostKeyCheck.h"

#include "fs/AccessError.h"

#include <fstream>

namespace rotaplan::sftp {

namespace {

std::string keyTypeName(ssh_key key) {
    switch (ssh_key_type(key)) {
    case SSH_KEYTYPE_ED25519:
        return "ED25519";
    case SSH_KEYTYPE_RSA:
        return "RSA";
    case SSH_KEYTYPE_ECDSA_P256:
    case SSH_KEYTYPE_ECDSA_P384:
    case SSH_KEYTYPE_ECDSA_P521:
        return "ECDSA";
    case SSH_KEYTYPE_SK_ED25519:
        return "ED25519-SK";
    case SSH_KEYTYPE_SK_ECDSA:
        return "ECDSA-SK";
    default:
        break;
    }
    const char* name = ssh_key_type_to_char(ssh_key_type(key));
    return name != nullptr ? name : "unknown";
}

// The name known_hosts gives the host: "[host]:port" for a port other than 22.
std::string knownHostsName(ssh_session session) {
    char* host = nullptr;
    std::string name;
    if (ssh_options_get(session, SSH_OPTIONS_HOST, &host) == SSH_OK) {
        name = host;
        ssh_string_free_char(host);
    }
    unsigned port = 22;
    ssh_options_get_port(session, &port);
    return port == 22 ? name : "[" + name + "]:" + std::to_string(port);
}

// libssh calls every host known while the OpenSSH configuration says "StrictHostKeyChecking
// no". That is no reason to trust a server here: the check is made strict, and the answer
// asked for both ways tells whether the configuration would have skipped it.
ssh_known_hosts_e strictCheck(ssh_session session, bool& configurationSkips) {
    const ssh_known_hosts_e configured = ssh_session_is_known_server(session);
    const int strict = 1;
    ssh_options_set(session, SSH_OPTIONS_STRICTHOSTKEYCHECK, &strict);
    const ssh_known_hosts_e state = ssh_session_is_known_server(session);
    configurationSkips = configured == SSH_KNOWN_HOSTS_OK && state != SSH_KNOWN_HOSTS_OK;
    return state;
}

// What known_hosts says of the host in the lines with a marker, which libssh leaves out.
struct MarkedLines {
    bool keyRevoked = false;           // "@revoked" with the server's key
    bool certificateAuthority = false; // "@cert-authority": the host proves itself by certificate
};

void readMarkedLines(const std::string& file, const std::string& host, ssh_key key,
                     MarkedLines& marked) {
    std::ifstream lines(file);
    for (std::string line; std::getline(lines, line);) {
        const std::size_t start = line.find_first_not_of(" \t");
        if (start == std::string::npos || line[start] != '@')
            continue;
        const std::size_t markerEnd = line.find_first_of(" \t", start);
        const std::size_t rest = line.find_first_not_of(" \t", markerEnd);
        if (markerEnd == std::string::npos || rest == std::string::npos)
            continue;
        const std::string marker = line.substr(start, markerEnd - start);
        struct ssh_knownhosts_entry* entry = nullptr;
        // The host's patterns are matched as libssh matches the other lines.
        if (ssh_known_hosts_parse_line(host.c_str(), line.c_str() + rest, &entry) != SSH_OK) {
            ssh_knownhosts_entry_free(entry);
            continue;
        }
        if (marker == "@revoked" && entry->publickey != nullptr &&
            ssh_key_cmp(entry->publickey, key, SSH_KEY_CMP_PUBLIC) == 0)
            marked.keyRevoked = true;
        if (marker == "@cert-authority")
            marked.certificateAuthority = true;
        ssh_knownhosts_entry_free(entry);
    }
}

MarkedLines markedLines(ssh_session session, const std::string& host) {
    MarkedLines marked;
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK)
        return marked;
    for (const ssh_options_e option : {SSH_OPTIONS_KNOWNHOSTS, SSH_OPTIONS_GLOBAL_KNOWNHOSTS}) {
        char* file = nullptr;
        if (ssh_options_get(session, option, &file) == SSH_OK) {
            readMarkedLines(file, host, key, marked);
            ssh_string_free_char(file);
        }
    }
    ssh_key_free(key);
    return marked;
}

} // namespace

HostKeyFacts hostKeyFacts(ssh_session session) {
    HostKeyFacts facts;
    facts.host = knownHostsName(session);
    ssh_key key = nullptr;
    if (ssh_get_server_publickey(session, &key) != SSH_OK)
        return facts;
    facts.keyType = keyTypeName(key);
    unsigned char* hash = nullptr;
    size_t length = 0;
    if (ssh_get_publickey_hash(key, SSH_PUBLICKEY_HASH_SHA256, &hash, &length) == SSH_OK) {
        if (char* text = ssh_get_fingerprint_hash(SSH_PUBLICKEY_HASH_SHA256, hash, length)) {
            facts.fingerprint = text;
            ssh_string_free_char(text);
        }
        ssh_clean_pubkey_hash(&hash);
    }
    ssh_key_free(key);
    return facts;
}

void checkHostKey(ssh_session session, const std::string& address, SecretAsking& asking,
                  const SftpOptions& options) {
    const HostKeyFacts facts = hostKeyFacts(session);
    const std::string key = facts.keyType + " key fingerprint is " + facts.fingerprint + ".";
    bool configurationSkips = false;
    const ssh_known_hosts_e state = strictCheck(session, configurationSkips);
    const std::string unheeded =
        configurationSkips ? " \"StrictHostKeyChecking no\" in the OpenSSH configuration is not "
                             "followed: a server is trusted only when its key is known or accepted."
                           : "";
    const MarkedLines marked = markedLines(session, facts.host);
    // As OpenSSH has it: a revoked key is never let in, known or not, and never offered.
    if (marked.keyRevoked)
        throw AccessError(address + ": WARNING: REVOKED HOST KEY DETECTED! The " + facts.keyType +
                          " host key of '" + facts.host + "' is marked as revoked in " +
                          "known_hosts: a stolen key may be in use to impersonate this host. " +
                          "The server's " + key + " Host key verification failed.");
    switch (state) {
    case SSH_KNOWN_HOSTS_OK:
        return;
    case SSH_KNOWN_HOSTS_CHANGED:
    case SSH_KNOWN_HOSTS_OTHER:
        // Never accepted from here: the user must look into it and mend known_hosts himself.
        throw AccessError(address + ": WARNING: REMOTE HOST IDENTIFICATION HAS CHANGED! The " +
                          "host key of '" + facts.host + "' is not the one known_hosts " +
                          "holds: someone may be listening in, or the key was replaced. " +
                          "The server's " + key + " Host key verification failed." + unheeded);
    case SSH_KNOWN_HOSTS_NOT_FOUND:
    case SSH_KNOWN_HOSTS_UNKNOWN:
        break;
    case SSH_KNOWN_HOSTS_ERROR:
        throw AccessError(address + ": cannot check the host key: " + ssh_get_error(session));
    }
    // Such a host proves itself with a certificate, which libssh can't check: no stranger to
    // trust, but a key that is not the one vouched for.
    if (marked.certificateAuthority)
        throw AccessError(address + ": the host key of '" + facts.host + "' can't be verified: " +
                          "known_hosts vouches for its keys with a certificate authority " +
                          "(@cert-authority), and host certificates are not checked here. The " +
                          "server's " + key + " Host key verification failed. Add the host's " +
                          "own key to known_hosts to connect." + unheeded);
    if (!options.acceptNewHostKey && !asking.acceptNewHostKey(facts)) {
        std::string message = address + ": the authenticity of host '" + facts.host +
                              "' can't be established. " + key + " Host key verification failed." +
                              unheeded;
        if (!options.unknownHostAdvice.empty())
            message += " " + options.unknownHostAdvice;
        throw AccessError(message);
    }
    if (ssh_session_update_known_hosts(session) != SSH_OK)
        throw AccessError(address +
                          ": cannot record the host key in known_hosts: " + ssh_get_error(session));
}

} // namespace rotaplan::sftp
