#include "receive/RxTexts.h"

#include "receive/DispMode.h"
#include "receive/DisplayConvert.h"

#include <algorithm>

namespace ruvo {

void CRxTexts::Clear() {
    m_data.Clear();
    m_copySize = 0;
    m_formStretches.clear();
    m_formStretches.shrink_to_fit();
    m_formLength.fill(0);
}

void CRxTexts::AppendShown(const std::uint8_t* data, std::size_t n) {
    if (n == 0) {
        return;
    }
    const std::size_t begin = m_data.Size();
    m_data.Append(data, n);
    if (!m_formStretches.empty() && m_formStretches.back().end == begin) {
        m_formStretches.back().end = begin + n;
    } else {
        m_formStretches.push_back({begin, begin + n});
    }
    for (std::uint16_t mode = DISP_HEX; mode <= DISP_TEXT2; ++mode) {
        const CellWidthTable& widths = *CellWidthsOf(mode);
        if (mode == DISP_CHAR) {
            std::size_t length = 0;
            for (std::size_t i = 0; i < n; ++i) {
                length += widths[data[i]];
            }
            m_formLength[mode] += length;
        } else {
            m_formLength[mode] += n * widths[0]; // fixed width
        }
    }
}

void CRxTexts::AppendRawOnly(const std::uint8_t* data, std::size_t n) {
    m_data.Append(data, n);
}

std::string CRxTexts::CopyRange(std::size_t first, std::size_t count) const {
    if (first >= m_copySize) {
        return {};
    }
    return m_data.Range(first, std::min(count, m_copySize - first));
}

std::size_t CRxTexts::FormLength(std::uint16_t dispMode) const {
    return dispMode <= DISP_TEXT2 ? m_formLength[dispMode] : 0;
}

std::string CRxTexts::FormSource() const {
    std::string source;
    std::size_t size = 0;
    for (const Stretch& stretch : m_formStretches) {
        size += stretch.end - stretch.begin;
    }
    source.reserve(size);
    for (const Stretch& stretch : m_formStretches) {
        m_data.CopyTo(stretch.begin, stretch.end - stretch.begin, source);
    }
    return source;
}

RxFormTail CRxTexts::FormTail(std::uint16_t dispMode, std::size_t limit) const {
    RxFormTail tail;
    const CellWidthTable* widths = CellWidthsOf(dispMode);
    if (widths == nullptr) {
        return tail;
    }
    // Walk back from the newest byte while its cell still fits.
    std::vector<Stretch> taken; // newest first
    std::size_t length = 0;
    bool full = false;
    for (auto it = m_formStretches.rbegin(); it != m_formStretches.rend() && !full; ++it) {
        std::size_t first = it->end;
        while (first > it->begin) {
            const std::size_t width = (*widths)[m_data.At(first - 1)];
            if (length + width > limit) {
                full = true;
                break;
            }
            length += width;
            --first;
        }
        taken.push_back({first, it->end});
    }
    for (auto it = taken.rbegin(); it != taken.rend(); ++it) {
        m_data.CopyTo(it->begin, it->end - it->begin, tail.bytes);
    }
    tail.firstPos = m_formLength[dispMode] - length;
    return tail;
}

} // namespace ruvo
