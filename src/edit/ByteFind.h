#pragma once
// Finding a text in a pane: a byte pattern looked for in the pane's bytes as
// shown (CP932), forward or backward from where the selection stands,
// going round the end of the text once.
//
// A match starts only where a character starts (never on the second byte of
// a double-byte character; where the characters start is the pane's to say,
// since a pane decodes its pieces on its own), and ends where one ends (a
// pattern whose last byte is a lead byte takes its character whole).
// Without matchCase, the ASCII letters A-Z and a-z match either case; every
// other byte, the two bytes of a double-byte character and the half-width
// katakana among them, matches only itself.
//
// A byte sequence written as hexadecimal ("0D 0A", "0d0a", "de ad,be ef") is
// read by ParseHex. Nothing here fails; an empty pattern matches nothing.

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace ruvo {

class ByteFind {
public:
    struct Match {
        std::size_t start = 0;
        std::size_t end = 0;  // exclusive
        bool wrapped = false; // found only after going round the end of the text
        bool operator==(const Match&) const = default;
    };
    // Whether a character of the text starts at byte pos (pos < text size).
    using CharStart = std::function<bool(std::size_t pos)>;

    ByteFind(std::string pattern, bool matchCase);

    const std::string& Pattern() const { return m_pattern; }

    // Forward: the first match that starts at or after from, then from the
    // text's start. Backward: the last match that starts before from, then
    // from the text's end. charStart: the pane's characters (empty: the text
    // read as CP932 from its first byte).
    std::optional<Match> Find(std::string_view text, std::size_t from, bool forward,
                              const CharStart& charStart = {}) const;

    // The bytes written as pairs of hexadecimal digits, blanks and commas
    // between them allowed (not inside a pair); nullopt for anything else
    // and for no byte at all.
    static std::optional<std::string> ParseHex(std::string_view text);

    // The character starts of text read as CP932 from its first byte.
    static std::vector<bool> Cp932Starts(std::string_view text);

private:
    bool MatchesAt(std::string_view text, std::size_t pos) const;

    std::string m_pattern;
    bool m_matchCase;
};

} // namespace ruvo
