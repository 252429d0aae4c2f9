/*
 * Keeps an end time on the steady clock, so that changes to the system time do not move it.
 */
#include "cli/Deadline.h"

#include <algorithm>

namespace ruvo {

Deadline::Deadline(double seconds) : m_set(seconds > 0) {
    if (m_set) {
        m_end = Clock::now() +
                std::chrono::duration_cast<Clock::duration>(std::chrono::duration<double>(seconds));
    }
}

bool Deadline::Passed() const {
    return m_set && Clock::now() >= m_end;
}

int Deadline::LeftMs() const {
    if (!m_set) {
        return -1;
    }
    const auto left = m_end - Clock::now();
    const auto ms = std::chrono::ceil<std::chrono::milliseconds>(left).count();
    // Rounding up keeps 0.2 ms from becoming a wait of 0 that would spin. The cap of 1073741824
    // ms, about 12 days, fits an int; a longer deadline needs the caller to ask again.
    return static_cast<int>(std::clamp<long long>(ms, 0, 1 << 30));
}

} // namespace ruvo
