#pragma once
// The end a command was given with --for SECONDS, for its waits: none when
// no time was given.

#include <chrono>

namespace ruvo {

class Deadline {
public:
    // seconds <= 0: no deadline.
    explicit Deadline(double seconds);

    bool Passed() const;
    // Milliseconds left, rounded up (-1: no deadline), for a wait's time-out.
    int LeftMs() const;

private:
    using Clock = std::chrono::steady_clock;
    bool m_set = false;
    Clock::time_point m_end;
};

} // namespace ruvo
