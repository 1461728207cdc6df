#include "tests/ftp/FtpServers.h"

#include "tests/support/LocalServer.h"

#include <csignal>
#include <filesystem>
#include <stdexcept>
#include <vector>

#include <pwd.h>
#include <sys/wait.h>
#include <unistd.h>

namespace rotaplan::testing {

namespace {

namespace stdfs = std::filesystem;

// Both paths are checked before spawning, and a missing one becomes a refusal.
constexpr const char* kVsftpd = "/usr/sbin/vsftpd";
constexpr const char* kPython = "/usr/bin/python3";

} // namespace

// pid_ stays -1 when a constructor refused before spawning, so only a started child is signalled.
// waitpid reaps it and waits without a time limit.
FtpServer::~FtpServer() {
    if (pid_ > 0) {
        ::kill(pid_, SIGTERM);
        ::waitpid(pid_, nullptr, 0);
    }
}

// On failure the refusal points at the log. The constructors ignore the result because refusal_
// already carries it.
bool FtpServer::waitUntilListening() {
    if (rotaplan::testing::waitUntilListening(port_, pid_))
        return true;
    refusal_ = name_ + " did not start: see " + root_.file("log");
    return false;
}

// tls_ is true in both modes, since explicit and implicit setups both offer TLS.
VsftpdServer::VsftpdServer(Tls tls) : FtpServer("vsftpd", true) {
    if (!stdfs::exists(kVsftpd)) {
        refusal_ = std::string(kVsftpd) + " is missing (Debian's vsftpd)";
        return;
    }
    if (::geteuid() != 0) {
        refusal_ = "vsftpd serves anonymous users only when run as root";
        return;
    }
    if (::getpwnam("ftp") == nullptr) {
        refusal_ = "there is no user \"ftp\" for vsftpd's anonymous logins";
        return;
    }
    // Certificate creation, the filesystem calls and a taken port all end here as a refusal
    // instead of escaping the constructor.
    try {
        const TestCertificate& certificate = testCertificate();
        // The root vsftpd serves must be root's and not writable; so must its empty folder.
        stdfs::permissions(root_.path(), stdfs::perms(0755));
        // The folders must exist before they can be made read-only. Running as root, the process
        // can still create subfolders in them later.
        stdfs::create_directories(servedFolder());
        stdfs::create_directories(root_.file("empty"));
        stdfs::permissions(servedFolder(), stdfs::perms(0555));
        stdfs::permissions(root_.file("empty"), stdfs::perms(0555));
        // Implicit TLS uses the fixed port 990 instead of a free one, so the check below matters
        // chiefly there.
        port_ = tls == Tls::ImplicitOn990 ? 990 : freePort();
        if (accepts(port_))
            throw std::runtime_error("port " + std::to_string(port_) + " is taken");
        // The passive range is ten ports that start at a free one: 40000 gives 40000 to 40009.
        const int passive = freePort();
        // background=NO keeps vsftpd in the foreground, so pid_ is the server itself. The force_*
        // settings set to NO let both plain and TLS clients in, and implicit_ssl is added only for
        // port 990.
        writeBytes(root_.file("vsftpd.conf"),
                   "listen=YES\nlisten_ipv6=NO\nlisten_address=127.0.0.1\n"
                   "listen_port=" +
                       std::to_string(port_) +
                       "\nbackground=NO\n"
                       "anonymous_enable=YES\nlocal_enable=NO\nno_anon_password=YES\n"
                       "ftp_username=ftp\nanon_root=" +
                       servedFolder() +
                       "\nwrite_enable=YES\nanon_upload_enable=YES\n"
                       "anon_mkdir_write_enable=YES\nanon_other_write_enable=YES\n"
                       "anon_umask=022\nsecure_chroot_dir=" +
                       root_.file("empty") +
                       "\npasv_enable=YES\npasv_address=127.0.0.1\npasv_min_port=" +
                       std::to_string(passive) + "\npasv_max_port=" + std::to_string(passive + 9) +
                       "\nseccomp_sandbox=NO\nisolate=NO\nisolate_network=NO\n"
                       "ssl_enable=YES\nallow_anon_ssl=YES\nforce_anon_logins_ssl=NO\n"
                       "force_anon_data_ssl=NO\nrequire_ssl_reuse=NO\nrsa_cert_file=" +
                       certificate.certificate + "\nrsa_private_key_file=" + certificate.key +
                       "\nxferlog_enable=NO\nvsftpd_log_file=" + root_.file("log") + "\n" +
                       (tls == Tls::ImplicitOn990 ? "implicit_ssl=YES\n" : ""));
    } catch (const std::exception& error) {
        // pid_ stays -1 here, so the destructor signals nothing.
        refusal_ = error.what();
        return;
    }
    pid_ = spawnProgram({kVsftpd, root_.file("vsftpd.conf")}, root_.file("log"));
    waitUntilListening();
}

// Hands the folder to the ftp user's uid and gid, since vsftpd's anonymous logins write as that
// user. Throws if the user is gone or chown fails.
void VsftpdServer::makeWritableFolder(const std::string& path) const {
    stdfs::create_directories(path);
    const passwd* ftp = ::getpwnam("ftp");
    if (ftp == nullptr || ::chown(path.c_str(), ftp->pw_uid, ftp->pw_gid) != 0)
        throw std::runtime_error("cannot give " + path + " to the user ftp");
}

// The import test runs through the shell, and a non-zero exit status counts as missing.
PyftpdlibServer::PyftpdlibServer(Habits habits) : FtpServer("pyftpdlib", habits.tls) {
    if (!stdfs::exists(kPython) ||
        std::system((std::string(kPython) + " -c 'import pyftpdlib' 2>/dev/null").c_str()) != 0) {
        refusal_ = "pyftpdlib is missing (Debian's python3-pyftpdlib)";
        return;
    }
    std::vector<std::string> command{kPython,      ROTAPLAN_FTP_TEST_SERVER,
                                     "--root",     servedFolder(),
                                     "--user",     kFtpUser,
                                     "--password", kFtpPassword};
    try {
        stdfs::create_directories(servedFolder());
        // Certificate arguments are added only when TLS is wanted.
        if (habits.tls) {
            const TestCertificate& certificate = testCertificate();
            command.insert(command.end(),
                           {"--certificate", certificate.certificate, "--key", certificate.key});
        }
    } catch (const std::exception& error) {
        refusal_ = error.what();
        return;
    }
    // Each habit adds its flag only when it differs from its default.
    if (habits.refuseRenameOver)
        command.emplace_back("--refuse-rename-over");
    // The delay is passed in seconds through duration<double> and to_string: 250 ms becomes
    // "0.250000".
    if (habits.renameReplyDelay.count() > 0)
        command.insert(
            command.end(),
            {"--rename-reply-delay",
             std::to_string(std::chrono::duration<double>(habits.renameReplyDelay).count())});
    if (habits.hideDotFiles)
        command.emplace_back("--hide-dot-files");
    if (habits.cutUploadsAfter > 0)
        command.insert(command.end(),
                       {"--cut-uploads-after", std::to_string(habits.cutUploadsAfter)});
    if (habits.namesOnly)
        command.emplace_back("--names-only");
    habits.endlessListings.addTo(command);
    if (habits.truncateUploadsAt > 0)
        command.insert(command.end(),
                       {"--truncate-uploads-at", std::to_string(habits.truncateUploadsAt)});
    if (habits.truncateDownloadsAt > 0)
        command.insert(command.end(),
                       {"--truncate-downloads-at", std::to_string(habits.truncateDownloadsAt)});
    // Yields the port the started server reports, or 0 if it reports none, and sets pid_.
    port_ = spawnServerTellingPort(command, root_.file("log"), pid_);
    if (port_ == 0) {
        refusal_ = "pyftpdlib did not start: see " + root_.file("log");
        return;
    }
    waitUntilListening();
}

// Only creates the folder. No change of owner is made for this server.
void PyftpdlibServer::makeWritableFolder(const std::string& path) const {
    stdfs::create_directories(path);
}

FtpServer& vsftpd() {
    static VsftpdServer server;
    return server;
}

FtpServer& pyftpdlibTls() {
    // Default Habits, so TLS is on and every other habit is off.
    static PyftpdlibServer server({});
    return server;
}

FtpServer& pyftpdlibPlain() {
    static PyftpdlibServer server({.tls = false});
    return server;
}

} // namespace rotaplan::testing
