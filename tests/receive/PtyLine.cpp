#include "PtyLine.h"

#include <cerrno>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

namespace ruvo::test {

namespace {

int RemainingMs(std::chrono::steady_clock::time_point end) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
        end - std::chrono::steady_clock::now());
    return left.count() > 0 ? static_cast<int>(left.count()) : 0;
}

} // namespace

PtyLine::PtyLine() {
    int master = -1;
    int slave = -1;
    char name[256] = {};
    if (::openpty(&master, &slave, name, nullptr, nullptr) != 0) {
        return;
    }
    // Raw from the start, so nothing the test writes is ever edited by the line
    // discipline, whatever the port does with the settings.
    termios raw{};
    if (::tcgetattr(slave, &raw) == 0) {
        ::cfmakeraw(&raw);
        ::tcsetattr(slave, TCSANOW, &raw);
    }
    ::close(slave);
    ::fcntl(master, F_SETFL, ::fcntl(master, F_GETFL) | O_NONBLOCK);
    m_master = master;
    m_slavePath = name;
}

PtyLine::~PtyLine() {
    CloseMaster();
}

bool PtyLine::Write(std::string_view bytes, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    while (!bytes.empty() && m_master >= 0) {
        const ssize_t n = ::write(m_master, bytes.data(), bytes.size());
        if (n > 0) {
            bytes.remove_prefix(static_cast<std::size_t>(n));
            continue;
        }
        if (n < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        pollfd fd{m_master, POLLOUT, 0};
        if (::poll(&fd, 1, RemainingMs(end)) <= 0) {
            return false;
        }
    }
    return bytes.empty();
}

std::string PtyLine::Read(std::size_t n, std::chrono::milliseconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::string got;
    char buffer[65536];
    while (got.size() < n && m_master >= 0) {
        pollfd fd{m_master, POLLIN, 0};
        if (::poll(&fd, 1, RemainingMs(end)) <= 0) {
            break;
        }
        const ssize_t r = ::read(m_master, buffer, std::min(sizeof buffer, n - got.size()));
        if (r > 0) {
            got.append(buffer, static_cast<std::size_t>(r));
        } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return got;
}

void PtyLine::CloseMaster() {
    if (m_master >= 0) {
        ::close(m_master);
        m_master = -1;
    }
}

} // namespace ruvo::test
