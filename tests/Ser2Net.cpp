/*
 * Runs a ser2net child process for one device: the constructor picks a port and a temporary
 * directory, Start writes the configuration there, spawns the server and polls until a connection
 * succeeds, and Stop ends and reaps it. m_pid is the state they share: above 0 there is a child to
 * stop, -1 means none.
 */
#include "Ser2Net.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <netinet/in.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace ruvo::test {

namespace {

using Clock = std::chrono::steady_clock;

// A plain connection attempt, closed at once; it succeeds as soon as something listens on the
// port.
bool Accepts(int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    addr.sin_port = htons(static_cast<uint16_t>(port));
    const bool ok = ::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
    ::close(fd);
    return ok;
}

} // namespace

int FreeTcpPort() {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    int port = 0;
    // The port in addr is still 0, which lets the kernel choose one; getsockname then reads the
    // choice back. On failure the result stays 0, and Start refuses to run with that.
    if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0 &&
        ::getsockname(fd, reinterpret_cast<sockaddr*>(&addr), &len) == 0) {
        port = ntohs(addr.sin_port);
    }
    ::close(fd);
    return port;
}

Ser2Net::Ser2Net(const std::string& devicePath, Mode mode)
    : m_device(devicePath), m_mode(mode), m_port(FreeTcpPort()) {
    // An array and not a pointer to a literal, because mkdtemp writes the final name over the X
    // characters. If it fails, m_dir stays empty and Start returns false.
    char pattern[] = "/tmp/ruvo-ser2net-XXXXXX";
    if (::mkdtemp(pattern) != nullptr) {
        m_dir = pattern;
    }
}

Ser2Net::~Ser2Net() {
    // The server has its log and pid file in the directory, so it must end before the directory is
    // removed.
    Stop();
    if (!m_dir.empty()) {
        // The overload with an error code does not throw for a failed removal, which matters in a
        // destructor.
        std::error_code ignored;
        std::filesystem::remove_all(m_dir, ignored);
    }
}

bool Ser2Net::Available() {
    return ::access("/usr/sbin/ser2net", X_OK) == 0;
}

std::string Ser2Net::Url() const {
    return std::string(m_mode == Mode::Rfc2217 ? "rfc2217://" : "tcp://") +
           "127.0.0.1:" + std::to_string(m_port);
}

bool Ser2Net::Start() {
    // A second Start with a child in place returns true and spawns nothing.
    if (m_pid > 0 || m_dir.empty() || m_port == 0) {
        return m_pid > 0;
    }
    const std::string config = m_dir + "/ser2net.yaml";
    {
        // The inner block closes the stream, so that the text is on disk before the server reads
        // it.
        std::ofstream out(config);
        out << "%YAML 1.1\n---\nconnection: &port\n"
            << "    accepter: " << (m_mode == Mode::Rfc2217 ? "telnet(rfc2217),tcp," : "tcp,")
            << "127.0.0.1," << m_port << "\n"
            << "    enable: on\n"
            << "    options:\n      kickolduser: true\n"
            << "    connector: serialdev," << m_device << ",9600n81,local\n";
    }
    const std::string pidFile = m_dir + "/ser2net.pid";
    const std::string log = m_dir + "/ser2net.log";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    // Comes after descriptor 1 is opened on the log, so that errors land in the same file.
    posix_spawn_file_actions_adddup2(&actions, 1, 2);
    // With -n the server stays in the foreground, so the spawned process is the server itself and
    // m_pid can be used to signal it.
    const char* argv[] = {"/usr/sbin/ser2net", "-n",   "-u", "-c", config.c_str(), "-P",
                          pidFile.c_str(),     nullptr};
    const int r =
        ::posix_spawn(&m_pid, argv[0], &actions, nullptr, const_cast<char**>(argv), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (r != 0) {
        m_pid = -1;
        return false;
    }
    return WaitListening();
}

bool Ser2Net::WaitListening() const {
    const auto deadline = Clock::now() + std::chrono::seconds(20);
    while (Clock::now() < deadline) {
        if (Accepts(m_port)) {
            return true;
        }
        int status = 0;
        if (::waitpid(m_pid, &status, WNOHANG) == m_pid) {
            return false; // the server ended
        }
        ::poll(nullptr, 0, 20); // the server gives no signal of readiness
    }
    return false;
}

void Ser2Net::Stop() {
    if (m_pid <= 0) {
        return;
    }
    ::kill(m_pid, SIGTERM);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    int status = 0;
    // The result is 0 as long as the child runs; once it has ended, this call also reaps it.
    while (::waitpid(m_pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline) {
            ::kill(m_pid, SIGKILL);
            ::waitpid(m_pid, &status, 0);
            break;
        }
        ::poll(nullptr, 0, 10);
    }
    // Makes a further Stop do nothing and lets Start run again on the same port.
    m_pid = -1;
}

} // namespace ruvo::test
