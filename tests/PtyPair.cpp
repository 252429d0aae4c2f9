/*
 * Opens a pseudo-terminal pair and moves bytes through its master end under a deadline. The
 * constructor keeps both descriptors open and makes the master non-blocking; WriteMaster and
 * ReadMaster pass it to the free functions, which also accept other descriptors. Those fix their
 * end time once on entry, so partial transfers do not extend the wait.
 */
#include "PtyPair.h"

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ruvo::test {

namespace {

using Clock = std::chrono::steady_clock;

// Never negative, because poll takes a negative timeout as waiting forever. Once the end has
// passed, 0 makes poll a mere check.
int RemainingMs(Clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(end - Clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

PtyPair::PtyPair(Line line) {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        // A failed open leaves -1 in both descriptors and an empty path, which the other methods
        // tolerate.
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = name;
    // Raw mode turns off echo, line buffering and character translation, so bytes pass through
    // unchanged.
    if (line == Line::Raw) {
        termios raw{};
        if (::tcgetattr(m_slave, &raw) == 0) {
            ::cfmakeraw(&raw);
            ::tcsetattr(m_slave, TCSANOW, &raw);
        }
    }
    ::fcntl(m_master, F_SETFL, ::fcntl(m_master, F_GETFL) | O_NONBLOCK);
}

PtyPair::~PtyPair() {
    CloseMaster();
    if (m_slave >= 0) {
        ::close(m_slave);
    }
}

void PtyPair::CloseMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        // The -1 keeps the destructor from closing the descriptor again after an explicit
        // CloseMaster.
        m_master = -1;
    }
}

bool WriteAll(int fd, std::string_view bytes, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    while (!bytes.empty() && fd >= 0) {
        const ssize_t n = ::write(fd, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        // A full buffer (EAGAIN) or an interrupted write goes on to poll; other errors end the
        // attempt.
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        pollfd p{fd, POLLOUT, 0};
        if (::poll(&p, 1, RemainingMs(end)) <= 0) {
            return false;
        }
    }
    return bytes.empty();
}

std::string ReadUpTo(int fd, std::size_t n, std::chrono::milliseconds deadline) {
    const auto end = Clock::now() + deadline;
    std::string got;
    char buffer[65536];
    while (got.size() < n && fd >= 0) {
        pollfd p{fd, POLLIN, 0};
        const int ready = ::poll(&p, 1, RemainingMs(end));
        if (ready < 0 && errno == EINTR) {
            continue;
        }
        if (ready <= 0) {
            break;
        }
        // Asking for no more than is still missing leaves later bytes in the terminal for the next
        // read.
        const ssize_t r = ::read(fd, buffer, std::min(sizeof buffer, n - got.size()));
        if (r > 0) {
            got.append(buffer, static_cast<std::size_t>(r));
        } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return got;
}

bool PtyPair::WriteMaster(std::string_view bytes, std::chrono::milliseconds deadline) {
    return WriteAll(m_master, bytes, deadline);
}

std::string PtyPair::ReadMaster(std::size_t n, std::chrono::milliseconds deadline) {
    return ReadUpTo(m_master, n, deadline);
}

bool PtyPair::MasterQuiet(std::chrono::milliseconds ms) {
    pollfd p{m_master, POLLIN, 0};
    // Only a full wait without events counts as quiet; a hang-up or a poll error gives false, just
    // as data does.
    return ::poll(&p, 1, static_cast<int>(ms.count())) == 0;
}

} // namespace ruvo::test
