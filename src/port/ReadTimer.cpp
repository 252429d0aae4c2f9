/*
 * Turns a read's COMMTIMEOUTS into a mode and its deadlines at construction, then answers
 * NextWaitMs from these without reading a clock itself: the caller passes the time and the bytes
 * got so far. OnBytes moves the start of the interval, so it must run before the next question, or
 * the gap is measured from an older arrival.
 */
#include "port/ReadTimer.h"

#include <algorithm>
#include <climits>

namespace ruvo {

namespace {

// Rounds up, so 0.4 ms left gives 1, and 0 is kept for a deadline that has passed.
int CeilMs(ReadTimer::Clock::duration d) {
    if (d <= ReadTimer::Clock::duration::zero()) {
        return 0;
    }
    auto ms = std::chrono::ceil<std::chrono::milliseconds>(d).count();
    return static_cast<int>(std::min<long long>(ms, INT_MAX));
}

} // namespace

ReadTimer::ReadTimer(const COMMTIMEOUTS& t, size_t n, Clock::time_point start)
    : m_n(n), m_lastByte(start) {
    const bool noTotals = t.ReadTotalTimeoutMultiplier == 0 && t.ReadTotalTimeoutConstant == 0;
    if (t.ReadIntervalTimeout == MAXDWORD && noTotals) {
        m_mode = Mode::Immediate;
        return;
    }
    if (t.ReadIntervalTimeout == MAXDWORD && t.ReadTotalTimeoutMultiplier == MAXDWORD &&
        t.ReadTotalTimeoutConstant > 0 && t.ReadTotalTimeoutConstant < MAXDWORD) {
        m_mode = Mode::FirstByte;
        m_hasTotal = true;
        m_totalDeadline = start + std::chrono::milliseconds(t.ReadTotalTimeoutConstant);
        return;
    }
    // For example, multiplier 10, n 500 and constant 1000 give 6000 ms.
    if (!noTotals) {
        // 64-bit arithmetic: multiplier * n can exceed 32 bits.
        const unsigned long long total =
            static_cast<unsigned long long>(t.ReadTotalTimeoutMultiplier) * n +
            t.ReadTotalTimeoutConstant;
        m_hasTotal = true;
        m_totalDeadline =
            start + std::chrono::milliseconds(static_cast<long long>(std::min(total, 1ULL << 40)));
    }
    // An interval of MAXDWORD that matched neither case above sets no interval bound.
    if (t.ReadIntervalTimeout != 0 && t.ReadIntervalTimeout != MAXDWORD) {
        m_interval = std::chrono::milliseconds(t.ReadIntervalTimeout);
    }
}

int ReadTimer::NextWaitMs(size_t got, Clock::time_point now) const {
    if (got >= m_n || m_mode == Mode::Immediate) {
        return 0;
    }
    if (m_mode == Mode::FirstByte) {
        return got > 0 ? 0 : CeilMs(m_totalDeadline - now);
    }
    int wait = -1;
    if (m_hasTotal) {
        wait = CeilMs(m_totalDeadline - now);
        if (wait == 0) {
            return 0;
        }
    }
    // Before the first byte only the total counts. With 500 ms of total left, interval 20 and a
    // byte 5 ms ago, the wait is 15.
    if (got > 0 && m_interval.count() > 0) {
        const int interval = CeilMs(m_lastByte + m_interval - now);
        if (interval == 0) {
            return 0;
        }
        wait = wait < 0 ? interval : std::min(wait, interval);
    }
    return wait;
}

} // namespace ruvo
