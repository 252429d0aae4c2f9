/*
 * Carries bytes from one pseudo-terminal's master to another's, at a set pace if a rate was given.
 * The constructor opens both pairs and the stop pipe, then starts Run, which reads from A and
 * hands each piece to WriteToB. Its waits all go through WaitFor, which also watches the stop
 * pipe, so the destructor can end the thread at any of them.
 */
#include "PtyCable.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <system_error>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ruvo::test {

namespace {

using Clock = std::chrono::steady_clock;

void CloseFd(int& fd) {
    if (fd >= 0)
        ::close(fd);
    // With -1 stored, closing again does nothing.
    fd = -1;
}

} // namespace

bool PtyCable::End::Open() {
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return false;
    // Raw mode keeps the line discipline from echoing input or altering newlines and control
    // bytes.
    termios raw{};
    if (::tcgetattr(slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    slavePath = name;
    return true;
}

void PtyCable::End::Close() {
    CloseFd(master);
    CloseFd(slave);
}

PtyCable::PtyCable(std::size_t bytesPerSecond) : m_rate(bytesPerSecond) {
    // A failure part way leaves m_ok false. The constructor still returns normally, so the
    // destructor runs and closes whatever was opened.
    if (!m_a.Open() || !m_b.Open() || ::pipe(m_stopPipe) != 0)
        return;
    try {
        m_thread = std::thread([this] { Run(); });
        m_ok = true;
    } catch (const std::system_error&) {
    }
}

PtyCable::~PtyCable() {
    if (m_thread.joinable()) {
        const char stop = 1;
        static_cast<void>(::write(m_stopPipe[1], &stop, 1));
        // Run uses the descriptors, so they are closed after it has ended.
        m_thread.join();
    }
    CloseFd(m_stopPipe[0]);
    CloseFd(m_stopPipe[1]);
    m_a.Close();
    m_b.Close();
}

// True does not promise that fd is ready: a timeout or an interrupting signal gives it too, so
// callers must cope with EAGAIN. The stop byte is never read, so once it is sent every later call
// returns false. With fd -1 this is a sleep that a stop cuts short.
bool PtyCable::WaitFor(int fd, short events, int timeoutMs) {
    pollfd fds[2] = {{m_stopPipe[0], POLLIN, 0}, {fd, events, 0}};
    const nfds_t count = fd >= 0 ? 2 : 1;
    if (::poll(fds, count, timeoutMs) < 0 && errno != EINTR)
        return false;
    return !(fds[0].revents & POLLIN);
}

bool PtyCable::WriteToB(const char* data, std::size_t n) {
    while (n > 0) {
        const ssize_t w = ::write(m_b.master, data, n);
        if (w > 0) {
            data += w;
            n -= static_cast<std::size_t>(w);
        } else if (w < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        } else if (!WaitFor(m_b.master, POLLOUT, -1)) {
            return false;
        }
    }
    return true;
}

void PtyCable::Run() {
    // A tenth of a second's worth at a time keeps the pace even.
    const std::size_t piece = m_rate ? std::max<std::size_t>(1, m_rate / 10) : 65536;
    // At 9600 bytes per second a piece is 960 bytes and holds the line for 100000 microseconds; at
    // 5 it is 1 byte and 200000.
    std::vector<char> buffer(piece);
    // When the line is free again: what it took last is on the wire until then.
    Clock::time_point free = Clock::now();
    for (;;) {
        if (m_rate) {
            // Rounded up, so 0.4 ms becomes 1 and not 0, which would go out early. The time is set
            // afresh after each read, so an idle line saves up no credit.
            const auto wait = std::chrono::ceil<std::chrono::milliseconds>(free - Clock::now());
            if (wait.count() > 0 && !WaitFor(-1, 0, static_cast<int>(wait.count())))
                return;
        }
        if (!WaitFor(m_a.master, POLLIN, -1))
            return;
        const ssize_t r = ::read(m_a.master, buffer.data(), buffer.size());
        if (r <= 0) {
            if (r < 0 && (errno == EAGAIN || errno == EINTR))
                continue;
            // The slave is held open here, so this is a real failure: stop
            // carrying rather than spin on it.
            return;
        }
        if (m_rate)
            free = Clock::now() +
                   std::chrono::microseconds(static_cast<std::size_t>(r) * 1000000 / m_rate);
        if (!WriteToB(buffer.data(), static_cast<std::size_t>(r)))
            return;
        // Counted once end B's master has taken the whole piece, so Carried() does not run ahead
        // of it.
        m_carried += static_cast<std::size_t>(r);
    }
}

} // namespace ruvo::test
