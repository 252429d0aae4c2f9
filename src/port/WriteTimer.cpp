/*
 * Fixes a write's deadline once at construction, then only measures the time left to it; for an
 * unbounded write the deadline equals start and means nothing.
 */
#include "port/WriteTimer.h"

#include <algorithm>

namespace ruvo {

namespace {

// Far beyond any real write, small enough that no clock arithmetic overflows.
constexpr unsigned long long kLongestMs = 1ULL << 40;

} // namespace

WriteTimer::WriteTimer(const COMMTIMEOUTS& timeouts, size_t n, Clock::time_point start) {
    const unsigned long long multiplier = timeouts.WriteTotalTimeoutMultiplier;
    // Dividing first keeps the product from overflowing. Multiplier 2, n 100 and constant 50 give
    // 250 ms.
    const unsigned long long perByteMs =
        multiplier != 0 && n > kLongestMs / multiplier ? kLongestMs : multiplier * n;
    const unsigned long long totalMs = perByteMs + timeouts.WriteTotalTimeoutConstant;
    m_bounded = totalMs != 0;
    m_deadline =
        start + std::chrono::milliseconds(static_cast<long long>(std::min(totalMs, kLongestMs)));
}

int WriteTimer::RemainingMs(Clock::time_point now) const {
    if (!m_bounded) {
        return -1;
    }
    const auto left = std::chrono::ceil<std::chrono::milliseconds>(m_deadline - now).count();
    // A longer remainder is reported as 2^30 ms until less is left.
    return static_cast<int>(std::clamp<long long>(left, 0, 1 << 30));
}

} // namespace ruvo
