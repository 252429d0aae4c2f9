/*
 * Works out how long the line was quiet before a block and compares that with the gap, the user's
 * or one derived from the character time.
 */
#include "capture/LogGapRule.h"

#include <algorithm>

namespace ruvo {

namespace {
std::int64_t DefaultCharTimeNs() {
    return LogGapRule::CharTimeNs(DCB{});
}
} // namespace

LogGapRule::LogGapRule(std::int64_t userGapNs)
    : m_userGapNs(userGapNs), m_charTimeNs(DefaultCharTimeNs()) {}

void LogGapRule::SetCharTime(std::int64_t charTimeNs) {
    m_charTimeNs = charTimeNs > 0 ? charTimeNs : DefaultCharTimeNs();
}

std::int64_t LogGapRule::GapNs() const {
    if (m_userGapNs > 0) {
        return m_userGapNs;
    }
    const auto gap = static_cast<std::int64_t>(kGapCharacters * static_cast<double>(m_charTimeNs));
    return std::max(gap, kMinGapNs);
}

bool LogGapRule::Continues(std::int64_t lastNs, std::int64_t nextNs, std::size_t n) const {
    // At 1041666 ns a character, 12 bytes read 15 ms after the last block leave 2.5 ms of quiet,
    // within the default gap of 3.6 ms. A negative result also continues the record.
    const std::int64_t quiet = nextNs - lastNs - static_cast<std::int64_t>(n) * m_charTimeNs;
    return quiet <= GapNs();
}

std::int64_t LogGapRule::CharTimeNs(const DCB& dcb) {
    // Half bits, so that 1.5 stop bits count exactly.
    int halfBits = 2 * (1 + dcb.ByteSize);
    halfBits += dcb.Parity != NOPARITY ? 2 : 0;
    halfBits += dcb.StopBits == ONE5STOPBITS ? 3 : dcb.StopBits == TWOSTOPBITS ? 4 : 2;
    const std::int64_t baud = dcb.BaudRate != 0 ? dcb.BaudRate : 9600;
    // 8N1 makes 20 half bits, so 9600 baud gives 20 * 10^9 / 19200 = 1041666 ns.
    return halfBits * 1000000000LL / (2 * baud);
}

} // namespace ruvo
