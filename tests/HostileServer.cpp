/*
 * Listens on a loopback port and, from one thread, treats its clients badly in a chosen way:
 * ignoring them, hanging up, or flooding them with Telnet bytes. Run polls, Accept takes in new
 * connections, and Feed writes what ByteAt computes until the socket is full. While that thread
 * runs, the test's calls leave the connections alone: they set a flag under m_mutex and call Wake,
 * or wait on m_changed for what the thread reports.
 */
#include "HostileServer.h"

#include <algorithm>
#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <netinet/in.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <unistd.h>

namespace ruvo::test {

namespace {

using namespace std::chrono_literals;

constexpr unsigned char kIac = 255;
constexpr unsigned char kSb = 250;
constexpr unsigned char kWill = 251;
constexpr unsigned char kDo = 253;
constexpr unsigned char kComPortOption = 44;

} // namespace

HostileServer::HostileServer(Behaviour first, std::size_t bytes)
    : HostileServer(first, first, bytes) {}

HostileServer::HostileServer(Behaviour first, Behaviour later, std::size_t bytes)
    : m_first(first), m_later(later), m_bytes(bytes) {
    m_listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    m_wake = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    // A small receive buffer, inherited by the connections: what the client
    // sends and the server does not read backs up at the client soon.
    const int small = 4096;
    ::setsockopt(m_listen, SOL_SOCKET, SO_RCVBUF, &small, sizeof small);
    // The port stays 0, so bind picks a free one; getsockname below reads it back for Url.
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof addr;
    if (m_listen < 0 || m_wake < 0 ||
        ::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
        ::listen(m_listen, 16) != 0 ||
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len) != 0) {
        if (m_listen >= 0) {
            ::close(m_listen);
        }
        // Ok() tests for this -1. No thread has been started, so the destructor has nothing to
        // join.
        m_listen = -1;
        return;
    }
    m_port = ntohs(addr.sin_port);
    m_thread = std::thread([this] { Run(); });
}

HostileServer::~HostileServer() {
    {
        std::lock_guard lock(m_mutex);
        m_stop = true;
    }
    Wake();
    if (m_thread.joinable()) {
        // The thread uses the descriptors, so it must be over before they are closed; after the
        // join m_connections needs no lock.
        m_thread.join();
    }
    for (const Connection& c : m_connections) {
        ::close(c.fd);
    }
    if (m_listen >= 0) {
        ::close(m_listen);
    }
    if (m_wake >= 0) {
        ::close(m_wake);
    }
}

std::string HostileServer::Url(const char* scheme) const {
    return std::string(scheme) + "://127.0.0.1:" + std::to_string(m_port);
}

bool HostileServer::WaitAccepted(int count) {
    std::unique_lock lock(m_mutex);
    // The count is a total since the start and does not drop when connections close. It is checked
    // before the first wait, so an accept already past is not missed.
    return m_changed.wait_for(lock, 20s, [&] { return m_accepted >= count; });
}

bool HostileServer::WaitAllSent() {
    std::unique_lock lock(m_mutex);
    // With Silent throughout, nothing sets this flag and the call returns false after 60 seconds.
    return m_changed.wait_for(lock, 60s, [&] { return m_firstAllSent; });
}

void HostileServer::CloseConnections() {
    {
        std::lock_guard lock(m_mutex);
        m_closeAll = true;
    }
    Wake();
    std::unique_lock lock(m_mutex);
    // Run clears the flag after closing the sockets, so the wait ends when the clients have been
    // cut off, or after 20 seconds.
    m_changed.wait_for(lock, 20s, [&] { return !m_closeAll; });
}

void HostileServer::Wake() const {
    // The eventfd stays readable until Run reads it, so a wake sent before Run reaches poll is not
    // lost.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(m_wake, &one, sizeof one);
}

bool HostileServer::Connection::Talks() const {
    return behaviour == Behaviour::FloodNegotiation || behaviour == Behaviour::UnterminatedSub;
}

char HostileServer::ByteAt(Behaviour behaviour, std::size_t i) {
    if (behaviour == Behaviour::UnterminatedSub) {
        static const unsigned char head[] = {kIac, kSb, kComPortOption};
        // The letters follow the index: byte 3 is 'D', byte 25 'Z', byte 26 'A'. None of them is
        // 255, so no IAC SE can turn up in the data.
        return static_cast<char>(i < sizeof head ? head[i] : 'A' + i % 26);
    }
    // IAC DO 0, IAC WILL 0, IAC DO 1, ...: three bytes each.
    const std::size_t command = i / 3;
    // Byte 7 is command 2 at position 1: the DO for option 1. All 256 options take 512 commands,
    // or 1536 bytes, and then start over.
    const std::size_t at = i % 3;
    const unsigned char bytes[] = {kIac, (command % 2 == 0) ? kDo : kWill,
                                   static_cast<unsigned char>(command / 2 % 256)};
    return static_cast<char>(bytes[at]);
}

void HostileServer::Accept() {
    for (;;) {
        // The listening socket does not block, so the loop takes every pending connection and ends
        // when accept4 has none left.
        const int fd = ::accept4(m_listen, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (fd < 0) {
            return;
        }
        std::lock_guard lock(m_mutex);
        const Behaviour behaviour = m_accepted == 0 ? m_first : m_later;
        // Counted before the behaviour is applied, so a connection closed at once still satisfies
        // WaitAccepted.
        ++m_accepted;
        m_changed.notify_all();
        if (behaviour == Behaviour::AcceptAndClose) {
            ::close(fd);
        } else {
            m_connections.push_back({fd, behaviour, 0});
        }
    }
}

void HostileServer::Feed(Connection& connection) {
    char buffer[16384];
    while (connection.sent < m_bytes) {
        const std::size_t n = std::min(sizeof buffer, m_bytes - connection.sent);
        for (std::size_t i = 0; i < n; ++i) {
            buffer[i] = ByteAt(connection.behaviour, connection.sent + i);
        }
        // Run calls this with m_mutex held, so a full socket must not block: the test's own calls
        // would hang on the lock. MSG_NOSIGNAL turns a write to a closed connection into an error
        // instead of a SIGPIPE, which by default would end the test process.
        const ssize_t w = ::send(connection.fd, buffer, n, MSG_NOSIGNAL | MSG_DONTWAIT);
        if (w <= 0) {
            if (w < 0 && errno != EAGAIN && errno != EINTR) {
                // Marked as complete, it drops out of the poll set, where a dead socket would be
                // ready at once, over and over.
                connection.sent = m_bytes; // the client went away
            }
            break;
        }
        connection.sent += static_cast<std::size_t>(w);
    }
}

void HostileServer::Run() {
    for (;;) {
        // Built anew each round, as connections come and go; the first two places are fixed, and
        // the checks after poll rely on them.
        std::vector<pollfd> fds = {{m_listen, POLLIN, 0}, {m_wake, POLLIN, 0}};
        {
            std::lock_guard lock(m_mutex);
            if (m_stop) {
                return;
            }
            if (m_closeAll) {
                for (const Connection& c : m_connections) {
                    ::close(c.fd);
                }
                m_connections.clear();
                m_closeAll = false;
                m_changed.notify_all();
            }
            for (Connection& c : m_connections) {
                // Feeding comes before poll, so a connection accepted in the last round gets its
                // first bytes without waiting for an event.
                if (c.Talks() && c.sent < m_bytes) {
                    Feed(c);
                }
                // Bytes left over mean the socket took no more, so poll for room. A finished
                // connection stays out: it would usually be writable, and the loop would spin.
                if (c.Talks() && c.sent < m_bytes) {
                    fds.push_back({c.fd, POLLOUT, 0});
                }
            }
            if (!m_connections.empty() && m_connections.front().Talks() &&
                m_connections.front().sent >= m_bytes && !m_firstAllSent) {
                m_firstAllSent = true;
                m_changed.notify_all();
            }
        }
        if (::poll(fds.data(), fds.size(), -1) < 0 && errno != EINTR) {
            return;
        }
        if (fds[1].revents != 0) {
            std::uint64_t count = 0;
            // Reading resets the counter to 0; otherwise every later poll would return at once.
            [[maybe_unused]] const ssize_t r = ::read(m_wake, &count, sizeof count);
        }
        if (fds[0].revents != 0) {
            Accept();
        }
    }
}

} // namespace ruvo::test
