#pragma once
// The texts of a receive channel: the received bytes, their copy, and the
// display forms (DisplayForm.h), kept as raw bytes and only as far back as anything can still
// show or use them.
//
// Each display form is a pure function of the bytes it was made from (every
// byte becomes its own cell), so instead of a growing text per form they are
// kept as the bytes they were made from (the form bytes: the received bytes
// less those that reached the raw data only, the frame bytes of test
// reception) plus the length of each form. A form is derived only when it is
// asked for: its end (what fits a pane's limit) when the display mode changes.
//
// What is kept. A pane shows at most keepLimit bytes of a form, and every cell
// is at least one byte, so the last keepLimit form bytes make the end of every
// form a pane can show. Of the raw bytes, the last keepLimit plus one pass's
// worth are kept: enough for the test verdict's copy (at most keepLimit of it
// is shown, and the copy is refreshed with every append) and for the HEX
// display of any selection in a pane, whose positions map to indexes of the
// newest keepLimit raw bytes. Older bytes are given up a chunk at a time, so
// memory stays at a few times keepLimit however long the reception runs, while
// the lengths and indexes keep counting everything since the last clear.
//
// The copy of the received bytes is always a prefix of them (the data only
// grows, or is cleared together with the copy), so it is kept as a length.
// Whether all received bytes equal the first (the test verdict's check) is
// kept up to date with every append, so the bytes given up are never needed.
//
// Costs: appending n bytes is O(n) and never touches the history; deriving the
// end of a form that fits limit bytes is O(limit). Not thread safe; the
// channel guards it with its text lock. Nothing here fails.

#include "receive/RxBytes.h"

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

class RxTexts {
public:
    // Raw bytes kept beyond keepLimit: the most one pass appends before the
    // copy is refreshed, rounded up.
    static constexpr std::size_t kRawSlack = 16 * 1024;

    explicit RxTexts(std::size_t keepLimit);

    void Clear();
    // Normal reception: the bytes join the raw data and every form.
    void AppendShown(const std::uint8_t* data, std::size_t n);
    // Test reception: the bytes join the raw data only.
    void AppendRawOnly(const std::uint8_t* data, std::size_t n);
    void RefreshCopy() { m_copySize = m_data.Size(); }

    // The raw bytes; indexes count from the last clear, Data().First() is the
    // oldest still kept.
    const RxBytes& Data() const { return m_data; }
    std::size_t CopySize() const { return m_copySize; }
    // The kept part of the copy's bytes first .. first + count - 1.
    std::string CopyRange(std::size_t first, std::size_t count) const;
    // IsSameByteFrame of all raw bytes since the last clear.
    bool SameBytes() const { return m_sameBytes; }

    // Length of the accumulated text of a form (0 for an unknown mode).
    std::size_t FormLength(std::uint16_t dispMode) const;
    // The kept form bytes, in order: converted, they give the end of any form
    // (the whole form while nothing has been given up).
    std::string FormSource() const;
    // The longest end of the form that starts at a cell and is at most limit
    // bytes long (exact for any limit up to keepLimit).
    RxFormTail FormTail(std::uint16_t dispMode, std::size_t limit) const;

    // The chunk size used for a keepLimit: small limits give up small chunks.
    static std::size_t ChunkSizeFor(std::size_t keepLimit);

private:
    void GiveUpOld();

    const std::size_t m_keep;
    RxBytes m_data;
    RxBytes m_formBytes;
    std::size_t m_copySize = 0;
    bool m_sameBytes = true;
    std::uint8_t m_firstByte = 0;
    std::vector<std::size_t> m_formLength; // by display mode
};

} // namespace ruvo
