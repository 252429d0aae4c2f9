/*
 * Blocks the calling thread in poll until a descriptor reports an event or the time runs out, and
 * takes up the wait again when a signal interrupts it.
 */
#include "cli/WaitAny.h"

#include <cerrno>
#include <chrono>
#include <poll.h>
#include <vector>

namespace ruvo {

int WaitAny(std::initializer_list<int> fds, int timeoutMs) {
    using Clock = std::chrono::steady_clock;
    std::vector<pollfd> polled;
    for (const int fd : fds) {
        polled.push_back(pollfd{fd, POLLIN, 0});
    }
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    int left = timeoutMs;
    for (;;) {
        const int r = ::poll(polled.data(), polled.size(), left);
        if (r > 0) {
            // Any reported event counts, POLLHUP and POLLERR included; the lowest index wins.
            for (std::size_t i = 0; i < polled.size(); ++i) {
                if (polled[i].revents != 0) {
                    return static_cast<int>(i);
                }
            }
        }
        if (r == 0 || (r < 0 && errno != EINTR)) {
            return -1;
        }
        // After an interruption only the rest is waited for: 1000 ms interrupted at 300 leaves
        // 700.
        if (timeoutMs >= 0) {
            const auto rest =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now());
            left = rest.count() > 0 ? static_cast<int>(rest.count()) : 0;
        }
    }
}

} // namespace ruvo
