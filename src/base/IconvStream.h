#pragma once
// One conversion between two character sets (iconv names: "CP932", "UTF-8",
// or the codeset of the user's locale) over text that comes in pieces: a
// character whose bytes are split between two pieces is converted whole, as
// if the text had come in one piece. A sequence that does not convert is
// written as the replacement and skipped, one unit at a time (a byte, or a
// UTF-8 sequence as far as it goes), so the text after it is kept.
//
// Nothing here fails: when the system has no such conversion the bytes pass
// through unchanged (Ok() tells).

#include <iconv.h>
#include <string>
#include <string_view>

namespace ruvo {

class IconvStream {
public:
    IconvStream(const char* to, const char* from, std::string_view replacement);
    ~IconvStream();
    IconvStream(const IconvStream&) = delete;
    IconvStream& operator=(const IconvStream&) = delete;

    bool Ok() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    // Appends the conversion of the piece to out; the bytes of a character
    // that the piece's end cuts are held for the next piece.
    void Append(std::string_view piece, std::string& out);
    // Appends what is held (a cut character: the replacement) and starts afresh.
    void Finish(std::string& out);
    // Whether bytes of a cut character are held.
    bool Holds() const { return !m_held.empty(); }

private:
    // Converts in; bytes of a character cut at its end stay in *rest.
    void Convert(std::string_view in, bool final, std::string& out, std::string* rest);
    std::size_t UnitLength(const char* p, std::size_t left) const;

    iconv_t m_cd;
    const bool m_fromUtf8;
    const std::string m_replacement;
    std::string m_held;
};

} // namespace ruvo
