/*
 * Keeps two byte stores, raw and form bytes, beside running totals that cover everything since the
 * last clear. Each append updates the totals first and then trims both stores, so lengths and the
 * same-byte check never need the bytes given up.
 */
#include "receive/RxTexts.h"

#include "receive/DisplayConvert.h"
#include "receive/DisplayForm.h"

#include <algorithm>
#include <bit>

namespace ruvo {

namespace {

// The sizes are unsigned, so a plain a - b would wrap to a huge index while less than the limit is
// stored.
std::size_t SaturatingSub(std::size_t a, std::size_t b) {
    return a > b ? a - b : 0;
}

} // namespace

std::size_t RxTexts::ChunkSizeFor(std::size_t keepLimit) {
    // A limit of 10 gives 64, 1000 gives 1024, and 100000 rounds up to 131072 and is cut to 65536.
    return std::clamp<std::size_t>(std::bit_ceil(std::max<std::size_t>(keepLimit, 1)), 64,
                                   RxBytes::kChunkSize);
}

RxTexts::RxTexts(std::size_t keepLimit)
    : m_keep(keepLimit), m_data(ChunkSizeFor(keepLimit)), m_formBytes(ChunkSizeFor(keepLimit)),
      m_formLength(DisplayForms().size()) {}

void RxTexts::Clear() {
    m_data.Clear();
    m_formBytes.Clear();
    m_copySize = 0;
    m_sameBytes = true;
    std::fill(m_formLength.begin(), m_formLength.end(), 0);
}

void RxTexts::AppendShown(const std::uint8_t* data, std::size_t n) {
    if (n == 0) {
        return;
    }
    AppendRawOnly(data, n);
    m_formBytes.Append(data, n);
    for (const DisplayForm& form : DisplayForms()) {
        // The mode serves as the index, so the modes in the table must run below the number of
        // forms.
        m_formLength[form.mode] += form.length(data, n);
    }
    // AppendRawOnly has already trimmed, but before the form bytes grew.
    GiveUpOld();
}

void RxTexts::AppendRawOnly(const std::uint8_t* data, std::size_t n) {
    if (n == 0) {
        return;
    }
    // Must come before the append. Empty() looks at the total size, so giving up old chunks does
    // not make a later byte count as the first.
    if (m_data.Empty()) {
        m_firstByte = data[0];
    }
    if (m_sameBytes) {
        const std::uint8_t first = m_firstByte;
        m_sameBytes = std::all_of(data, data + n, [first](std::uint8_t b) { return b == first; });
    }
    m_data.Append(data, n);
    GiveUpOld();
}

void RxTexts::GiveUpOld() {
    m_data.DropBefore(SaturatingSub(m_data.Size(), m_keep + kRawSlack));
    m_formBytes.DropBefore(SaturatingSub(m_formBytes.Size(), m_keep));
}

std::string RxTexts::CopyRange(std::size_t first, std::size_t count) const {
    if (first >= m_copySize) {
        return {};
    }
    return m_data.Range(first, std::min(count, m_copySize - first));
}

std::size_t RxTexts::FormLength(std::uint16_t dispMode) const {
    return dispMode < m_formLength.size() ? m_formLength[dispMode] : 0;
}

std::string RxTexts::FormSource() const {
    // Size() as the count may reach past the end when old bytes are gone; Range cuts it.
    return m_formBytes.Range(m_formBytes.First(), m_formBytes.Size());
}

RxFormTail RxTexts::FormTail(std::uint16_t dispMode, std::size_t limit) const {
    RxFormTail tail;
    const CellWidthTable* widths = CellWidthsOf(dispMode);
    if (widths == nullptr) {
        return tail;
    }
    // Walk back from the newest byte while its cell still fits.
    std::size_t length = 0;
    std::size_t first = m_formBytes.Size();
    while (first > m_formBytes.First()) {
        const std::size_t width = (*widths)[m_formBytes.At(first - 1)];
        if (length + width > limit) {
            break;
        }
        length += width;
        --first;
    }
    m_formBytes.CopyTo(first, m_formBytes.Size() - first, tail.bytes);
    // Counts from the start of the whole form, given up cells included. With cells 3 wide, a limit
    // of 10 and a form length of 300, three bytes are taken and firstPos is 291.
    tail.firstPos = m_formLength[dispMode] - length;
    return tail;
}

} // namespace ruvo
