/*
 * Runs a relay for exactly as long as its object lives: construction opens both slave ends and
 * starts the copying, destruction ends it.
 */
#include "PtyRelay.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

namespace ruvo::bench {

namespace {

int OpenSlave(const Pty& pty) {
    // O_NOCTTY keeps the terminal from becoming the benchmark's controlling one.
    const int fd = ::open(pty.slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    if (fd < 0) {
        std::perror("open");
        std::exit(1);
    }
    return fd;
}

} // namespace

PtyRelay::PtyRelay(const Pty& a, const Pty& b) : m_a(OpenSlave(a)), m_b(OpenSlave(b)) {
    m_threads.emplace_back([this] { Copy(m_a, m_b); });
    m_threads.emplace_back([this] { Copy(m_b, m_a); });
}

PtyRelay::~PtyRelay() {
    m_stop = true;
    // Both threads must end before the descriptors they use are closed.
    for (std::thread& t : m_threads) {
        t.join();
    }
    ::close(m_a);
    ::close(m_b);
}

void PtyRelay::Copy(int from, int to) {
    std::vector<char> buffer(10000);
    while (!m_stop.load(std::memory_order_relaxed)) {
        pollfd p{from, POLLIN, 0};
        // The 10 ms timeout lets an idle thread see m_stop again.
        if (::poll(&p, 1, 10) <= 0) {
            continue;
        }
        const ssize_t r = ::read(from, buffer.data(), buffer.size());
        if (r > 0) {
            WriteAll(to, buffer.data(), static_cast<std::size_t>(r));
        }
    }
}

double BothWaysSeconds(const Pty& a, const Pty& b, std::size_t total) {
    const auto start = std::chrono::steady_clock::now();
    FeedBothWays(a, b, total);
    // Fractions survive, 250 ms giving 0.25, and wall-clock changes don't matter.
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

} // namespace ruvo::bench
