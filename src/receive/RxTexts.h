#pragma once
// The texts of a receive channel: the received bytes, their copy, and the four
// display forms, all kept as the raw bytes once.
//
// Each display form is a pure function of the bytes it was made from (every
// byte becomes its own cell), so instead of four growing texts the forms are
// kept as the list of stretches of the received bytes that were converted into
// them, plus their lengths. A stretch is left out when bytes reach the raw data
// without reaching the forms: test reception stores frame bytes raw only.
// A form is derived only when it is asked for: its end (what fits a pane's
// limit) when the display mode changes, the whole form on request (from
// FormSource, converted by the caller outside the channel's lock).
//
// The copy of the received bytes is always a prefix of them (the data only
// grows, or is cleared together with the copy), so it is kept as a length.
//
// Costs: appending n bytes is O(n) and never touches the history; deriving the
// end of a form that fits limit bytes is O(limit). Not thread safe; the
// channel guards it with its text lock. Nothing here fails.

#include "receive/RxBytes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace ruvo {

// The end of a display form: the received bytes whose cells make it, and the
// length of the form before those cells.
struct RxFormTail {
    std::string bytes;
    std::size_t firstPos = 0;
};

class CRxTexts {
public:
    void Clear();
    // Normal reception: the bytes join the raw data and all four forms.
    void AppendShown(const std::uint8_t* data, std::size_t n);
    // Test reception: the bytes join the raw data only.
    void AppendRawOnly(const std::uint8_t* data, std::size_t n);
    void RefreshCopy() { m_copySize = m_data.Size(); }

    const CRxBytes& Data() const { return m_data; }
    std::size_t CopySize() const { return m_copySize; }
    // The copy's bytes first .. first + count - 1.
    std::string CopyRange(std::size_t first, std::size_t count) const;

    // Length of the accumulated text of a form (0 for an unknown mode).
    std::size_t FormLength(std::uint16_t dispMode) const;
    // The bytes the forms were made from, in order: converted, they give the
    // whole accumulated text of any form.
    std::string FormSource() const;
    // The longest end of the form that starts at a cell and is at most limit
    // bytes long.
    RxFormTail FormTail(std::uint16_t dispMode, std::size_t limit) const;

private:
    struct Stretch {
        std::size_t begin;
        std::size_t end;
    };

    CRxBytes m_data;
    std::size_t m_copySize = 0;
    std::vector<Stretch> m_formStretches;
    std::array<std::size_t, 4> m_formLength{};
};

} // namespace ruvo
