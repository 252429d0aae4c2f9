/*
 * Translates between character positions in a widget and byte positions in its text, and keeps
 * both in step when a range is replaced. A stored start is the byte position plus m_shift, and the
 * entries before m_head are dead, so the lookups go through Start and CharByte, which undo both.
 * Replace is the one place where bytes and starts change together; SetStarts only divides the
 * existing bytes anew.
 */
#include "edit/ByteCharMap.h"

#include <algorithm>

namespace ruvo {

namespace {

// Rebase the stored starts before they could overflow.
constexpr std::int32_t kShiftRebase = 1 << 30;

} // namespace

// c must not be negative. The answer for CharCount() closes the last character, so c + 1 is a
// valid argument for it.
int ByteCharMap::CharByte(int c) const {
    if (c >= CharCount()) {
        return Size();
    }
    return Start(c) - m_shift;
}

std::string_view ByteCharMap::CharBytes(int c) const {
    if (c < 0 || c >= CharCount()) {
        return {};
    }
    const int b = CharByte(c);
    return std::string_view(m_bytes).substr(static_cast<std::size_t>(b),
                                            static_cast<std::size_t>(CharByte(c + 1) - b));
}

bool ByteCharMap::IsSoftBreak(int c) const {
    return c >= 0 && c < CharCount() && CharByte(c) == CharByte(c + 1);
}

bool ByteCharMap::IsHardBreak(int c) const {
    if (c < 0 || c >= CharCount() || IsSoftBreak(c)) {
        return false;
    }
    const char b = m_bytes[static_cast<std::size_t>(CharByte(c))];
    return b == '\r' || b == '\n';
}

int ByteCharMap::CharFromByte(int b) const {
    if (b <= 0) {
        int k = 0;
        while (k < CharCount() && CharByte(k) == 0 && IsSoftBreak(k)) {
            ++k;
        }
        return k;
    }
    if (b >= Size()) {
        return CharCount();
    }
    const auto first = m_starts.begin() + static_cast<std::ptrdiff_t>(m_head);
    // Takes the last character that begins at or before b. With starts 0, 1, 1 (a soft break in
    // the middle), byte 1 gives character 2, which holds it, not the break.
    const auto it = std::upper_bound(first, m_starts.end(), b + m_shift);
    return static_cast<int>(it - first) - 1;
}

int ByteCharMap::ByteFromChar(int c) const {
    return CharByte(std::clamp(c, 0, CharCount()));
}

int ByteCharMap::LineStart(int c) const {
    // Begins one before c, so a break character belongs to the line it ends.
    int k = std::min(c, CharCount()) - 1;
    while (k >= 0 && !IsSoftBreak(k) && !IsHardBreak(k)) {
        --k;
    }
    return k + 1;
}

void ByteCharMap::Replace(int c0, int c1, std::string_view bytes,
                          const std::vector<std::int32_t>& starts) {
    c0 = std::clamp(c0, 0, CharCount());
    c1 = std::clamp(c1, c0, CharCount());
    const int b0 = CharByte(c0);
    const int b1 = CharByte(c1);
    const int delta = static_cast<int>(bytes.size()) - (b1 - b0);
    m_bytes.replace(static_cast<std::size_t>(b0), static_cast<std::size_t>(b1 - b0), bytes);
    if (delta != 0) {
        if (c0 == 0) {
            // Every character after the range moves: move them all at once.
            m_shift -= delta;
        } else {
            // Must run before entries are inserted or erased, while c1 is still the index of the
            // first character behind the range.
            for (int c = c1; c < CharCount(); ++c) {
                Start(c) += delta;
            }
        }
    }
    const int oldCount = c1 - c0;
    const int newCount = static_cast<int>(starts.size());
    const auto live = m_starts.begin() + static_cast<std::ptrdiff_t>(m_head);
    if (newCount > oldCount) {
        m_starts.insert(live + c1, static_cast<std::size_t>(newCount - oldCount), 0);
    } else if (newCount < oldCount && c0 == 0) {
        DropFront(oldCount - newCount);
    } else if (newCount < oldCount) {
        m_starts.erase(live + c0 + newCount, live + c1);
    }
    for (int i = 0; i < newCount; ++i) {
        Start(c0 + i) = starts[static_cast<std::size_t>(i)] + b0 + m_shift;
    }
    // Subtracting the shift from the entries and zeroing it leaves the positions read back
    // unchanged.
    if (m_shift > kShiftRebase || m_shift < -kShiftRebase) {
        for (auto& s : m_starts) {
            s -= m_shift;
        }
        m_shift = 0;
    }
}

void ByteCharMap::DropFront(int n) {
    m_head += static_cast<std::size_t>(n);
    if (m_head >= m_starts.size() - m_head) {
        m_starts.erase(m_starts.begin(), m_starts.begin() + static_cast<std::ptrdiff_t>(m_head));
        m_head = 0;
    }
}

void ByteCharMap::SetStarts(std::vector<std::int32_t> starts) {
    m_starts = std::move(starts);
    m_head = 0;
    m_shift = 0;
}

} // namespace ruvo
