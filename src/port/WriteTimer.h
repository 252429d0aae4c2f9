#pragma once
// The write time-out rule of COMMTIMEOUTS, shared by the back ends: a write of
// n bytes may take WriteTotalTimeoutMultiplier * n + WriteTotalTimeoutConstant
// milliseconds; with both 0 it waits without bound. A write that runs out of
// time fails and reports only the bytes that went out.

#include "port/CommRecords.h"

#include <chrono>
#include <cstddef>

namespace ruvo {

class WriteTimer {
public:
    using Clock = std::chrono::steady_clock;

    WriteTimer(const COMMTIMEOUTS& timeouts, size_t n, Clock::time_point start);

    bool Bounded() const { return m_bounded; }
    Clock::time_point Deadline() const { return m_deadline; }
    // Milliseconds left to wait: -1 without bound, 0 when the time is up.
    int RemainingMs(Clock::time_point now) const;

private:
    bool m_bounded = false;
    Clock::time_point m_deadline;
};

} // namespace ruvo
