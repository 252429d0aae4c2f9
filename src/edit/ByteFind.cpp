/*
 * Searches a byte string for a pattern without ever starting a match inside a double-byte
 * character. Find tries each possible place with MatchesAt and the character-start test, first
 * from the given position to one end and then over the places left out. The starts come from the
 * caller or, without a callback, from Cp932Starts. ParseHex turns typed hexadecimal into bytes
 * that can serve as a pattern.
 */
#include "edit/ByteFind.h"

#include <algorithm>
#include <utility>

namespace ruvo {

namespace {

// The gap from 0xA0 to 0xDF holds the half-width katakana, which are single bytes.
bool IsLead(unsigned char b) {
    return (b >= 0x81 && b <= 0x9F) || (b >= 0xE0 && b <= 0xFC);
}
bool IsTrail(unsigned char b) {
    return (b >= 0x40 && b <= 0x7E) || (b >= 0x80 && b <= 0xFC);
}
unsigned char FoldAscii(unsigned char b) {
    return b >= 'A' && b <= 'Z' ? static_cast<unsigned char>(b - 'A' + 'a') : b;
}
int HexDigit(char c) {
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

} // namespace

ByteFind::ByteFind(std::string pattern, bool matchCase)
    : m_pattern(std::move(pattern)), m_matchCase(matchCase) {}

std::vector<bool> ByteFind::Cp932Starts(std::string_view text) {
    std::vector<bool> starts(text.size(), false);
    for (std::size_t i = 0; i < text.size();) {
        starts[i] = true;
        // A lead byte at the end of the text, or one without a valid trail byte, counts as a
        // character of its own.
        const bool pair = IsLead(static_cast<unsigned char>(text[i])) && i + 1 < text.size() &&
                          IsTrail(static_cast<unsigned char>(text[i + 1]));
        i += pair ? 2 : 1;
    }
    return starts;
}

// The caller must ensure that pos plus the pattern length stays within the text; there is no
// bounds check here.
bool ByteFind::MatchesAt(std::string_view text, std::size_t pos) const {
    // Character by character through the pattern, so that case is folded
    // only for a letter that is a character of its own, never for the second
    // byte of a double-byte character.
    for (std::size_t i = 0; i < m_pattern.size();) {
        const auto p = static_cast<unsigned char>(m_pattern[i]);
        const auto t = static_cast<unsigned char>(text[pos + i]);
        if (IsLead(p) && i + 1 < m_pattern.size()) {
            if (p != t || m_pattern[i + 1] != text[pos + i + 1])
                return false;
            i += 2;
            continue;
        }
        if (m_matchCase ? p != t : FoldAscii(p) != FoldAscii(t))
            return false;
        ++i;
    }
    return true;
}

std::optional<ByteFind::Match> ByteFind::Find(std::string_view text, std::size_t from, bool forward,
                                              const CharStart& charStart) const {
    const std::size_t n = m_pattern.size();
    if (n == 0 || n > text.size())
        return std::nullopt;
    std::vector<bool> cp932;
    CharStart isStart = charStart;
    // A byte such as 0x41 can be a letter or a trail byte, so the text has to be read from its
    // beginning to tell.
    if (!isStart) {
        cp932 = Cp932Starts(text);
        isStart = [&cp932](std::size_t pos) { return bool(cp932[pos]); };
    }
    // For the pattern 82 in the text 82 A0 the end moves from 1 to 2, taking in the trail byte.
    auto endAt = [&](std::size_t pos) {
        std::size_t end = pos + n;
        while (end < text.size() && !isStart(end))
            ++end;
        return end;
    };
    auto at = [&](std::size_t pos) { return MatchesAt(text, pos) && isStart(pos); };
    // Cannot wrap below zero, since a pattern longer than the text has returned above.
    const std::size_t last = text.size() - n; // the last place a match can start
    from = std::min(from, text.size());
    if (forward) {
        for (std::size_t pos = from; pos <= last; ++pos) {
            if (at(pos))
                return Match{pos, endAt(pos), false};
        }
        // Stops before from, so no place is tried twice.
        for (std::size_t pos = 0; pos < from && pos <= last; ++pos) {
            if (at(pos))
                return Match{pos, endAt(pos), true};
        }
        return std::nullopt;
    }
    // The decrement comes before the body: with 10 bytes of text, a pattern of 3 and from at 10,
    // the places run from 7 down to 0.
    for (std::size_t pos = std::min(from, last + 1); pos-- > 0;) {
        if (at(pos))
            return Match{pos, endAt(pos), false};
    }
    // Covers last down to from itself; if from lies beyond last, nothing is left to try.
    for (std::size_t pos = last + 1; pos-- > from;) {
        if (at(pos))
            return Match{pos, endAt(pos), true};
    }
    return std::nullopt;
}

std::optional<std::string> ByteFind::ParseHex(std::string_view text) {
    std::string bytes;
    for (std::size_t i = 0; i < text.size();) {
        const char c = text[i];
        if (c == ' ' || c == '\t' || c == ',') {
            ++i;
            continue;
        }
        const int high = HexDigit(c);
        // A single digit at the end gives -1 here, so "0D A" is refused as a whole while "0D 0A"
        // gives the bytes 13 and 10.
        const int low = i + 1 < text.size() ? HexDigit(text[i + 1]) : -1;
        if (high < 0 || low < 0)
            return std::nullopt;
        bytes += static_cast<char>(high * 16 + low);
        i += 2;
    }
    if (bytes.empty())
        return std::nullopt;
    return bytes;
}

} // namespace ruvo
