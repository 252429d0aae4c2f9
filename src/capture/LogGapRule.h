#pragma once
// Where the text log ends one record of a direction and starts the next: where
// the line was quiet for longer than the gap. The gap is the one the user set
// or, by default, the time of 3.5 characters at the port's line settings
// (start bit, data bits, parity bit, stop bits at the baud rate), at least
// 1 ms. Until the line settings are known, 9600 baud 8N1 is assumed.
//
// The times are those of the reads. A block's last byte arrives only after
// the block's bytes have taken their character times to cross the line, so
// the line was quiet before a block of n bytes read at t for
// t - n * (character time) - (time of the read before).

#include "port/CommRecords.h"

#include <cstddef>
#include <cstdint>

namespace ruvo {

class LogGapRule {
public:
    static constexpr std::int64_t kMinGapNs = 1000000;
    static constexpr double kGapCharacters = 3.5;

    // userGapNs: the gap the user set; 0 for the default.
    explicit LogGapRule(std::int64_t userGapNs = 0);

    // The time of one character on the line (0: 9600 baud 8N1).
    void SetCharTime(std::int64_t charTimeNs);
    std::int64_t CharTimeNs() const { return m_charTimeNs; }
    std::int64_t GapNs() const;

    // Whether a block of n bytes read at nextNs continues a record whose last
    // block was read at lastNs.
    bool Continues(std::int64_t lastNs, std::int64_t nextNs, std::size_t n) const;

    // One character's time at the line settings of dcb (a baud rate of 0
    // counts as 9600).
    static std::int64_t CharTimeNs(const DCB& dcb);

private:
    std::int64_t m_userGapNs;
    std::int64_t m_charTimeNs;
};

} // namespace ruvo
