#include "PtyPair.h"

#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <poll.h>
#include <pty.h>
#include <unistd.h>

namespace ruvo::test {

PtyPair::PtyPair() {
    char name[256] = {};
    if (::openpty(&m_master, &m_slave, name, nullptr, nullptr) != 0) {
        m_master = m_slave = -1;
        return;
    }
    m_slavePath = name;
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
        m_master = -1;
    }
}

bool PtyPair::WriteMaster(const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t r = ::write(m_master, bytes.data() + done, bytes.size() - done);
        if (r > 0) {
            done += static_cast<size_t>(r);
            continue;
        }
        if (r < 0 && errno != EAGAIN && errno != EINTR) {
            return false;
        }
        pollfd p{m_master, POLLOUT, 0};
        if (::poll(&p, 1, 5000) <= 0) {
            return false;
        }
    }
    return true;
}

std::string PtyPair::ReadMaster(size_t n, int deadlineMs) {
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(deadlineMs);
    std::string got;
    char buffer[4096];
    while (got.size() < n) {
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0) {
            break;
        }
        pollfd p{m_master, POLLIN, 0};
        if (::poll(&p, 1, static_cast<int>(left)) <= 0) {
            break;
        }
        const size_t want = std::min(sizeof buffer, n - got.size());
        const ssize_t r = ::read(m_master, buffer, want);
        if (r > 0) {
            got.append(buffer, static_cast<size_t>(r));
        } else if (r == 0 || (errno != EAGAIN && errno != EINTR)) {
            break;
        }
    }
    return got;
}

bool PtyPair::MasterQuiet(int ms) {
    pollfd p{m_master, POLLIN, 0};
    return ::poll(&p, 1, ms) == 0;
}

} // namespace ruvo::test
