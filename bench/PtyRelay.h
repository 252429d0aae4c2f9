#pragma once
// The bare relay a line monitor is measured against: one thread per
// direction between two pseudo-terminals, poll, read at most 10000 bytes,
// write them on; and the measurement of any relay between two pairs, both
// directions at once from the far ends. Exits the benchmark on an error.

#include "BenchSupport.h"

#include <atomic>
#include <cstddef>
#include <thread>
#include <vector>

namespace ruvo::bench {

class PtyRelay {
public:
    PtyRelay(const Pty& a, const Pty& b);
    ~PtyRelay();
    PtyRelay(const PtyRelay&) = delete;
    PtyRelay& operator=(const PtyRelay&) = delete;

private:
    void Copy(int from, int to);

    int m_a;
    int m_b;
    std::atomic<bool> m_stop{false};
    std::vector<std::thread> m_threads;
};

// FeedBothWays (BenchSupport.h): the seconds it took.
double BothWaysSeconds(const Pty& a, const Pty& b, std::size_t total);

} // namespace ruvo::bench
