#include "base/Wakeup.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace ruvo {

Wakeup::Wakeup() : m_fd(::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

Wakeup::~Wakeup() {
    if (m_fd >= 0) {
        ::close(m_fd);
    }
}

void Wakeup::Signal() const {
    if (m_fd < 0) {
        return;
    }
    // A full counter (EAGAIN) is readable already, which is all a signal means.
    const std::uint64_t one = 1;
    [[maybe_unused]] const ssize_t w = ::write(m_fd, &one, sizeof one);
}

void Wakeup::Drain() const {
    if (m_fd < 0) {
        return;
    }
    std::uint64_t count = 0;
    [[maybe_unused]] const ssize_t r = ::read(m_fd, &count, sizeof count);
}

} // namespace ruvo
