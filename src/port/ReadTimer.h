#pragma once
// The read time-out rules of COMMTIMEOUTS, shared by the back ends:
// - interval MAXDWORD with both totals 0: return at once with what is waiting;
// - interval and multiplier MAXDWORD, constant between 1 and MAXDWORD - 1:
//   return at once if anything is waiting, else wait up to the constant for
//   the first byte and return as soon as one arrives;
// - otherwise the read ends when n bytes are in, when the total time
//   (multiplier * n + constant, no bound when both are 0) has passed, or when
//   the interval (no bound when 0) has passed since the last byte received.
// The back end asks NextWaitMs before each wait and reports each arrival.

#include "port/CommRecords.h"

#include <chrono>
#include <cstddef>

namespace ruvo {

class ReadTimer {
public:
    using Clock = std::chrono::steady_clock;

    ReadTimer(const COMMTIMEOUTS& timeouts, size_t n, Clock::time_point start);

    // Milliseconds to wait for more data: -1 without bound, 0 when the read
    // is over (complete or timed out).
    int NextWaitMs(size_t got, Clock::time_point now) const;
    void OnBytes(Clock::time_point now) { m_lastByte = now; }

private:
    enum class Mode { Immediate, FirstByte, General };

    Mode m_mode = Mode::General;
    size_t m_n = 0;
    bool m_hasTotal = false;
    Clock::time_point m_totalDeadline;
    Clock::duration m_interval{0};
    Clock::time_point m_lastByte;
};

} // namespace ruvo
