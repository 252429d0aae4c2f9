#pragma once
// Control-code tokens of the send text: "<STX>", "<SX>" (a name of two or three
// characters from 'A'-'Z' and '0'-'4') or "<ff>" (two lower-case hexadecimal
// digits) stand for one byte. ConvertCtrlCode turns a text into the bytes to
// send; everything that is not a recognised token passes through unchanged,
// CR LF and both bytes of double-byte characters included.
//
// Names are found through CtrlCodeTable, whose keys (the name packed into an
// integer by CtrlCodeKey) are filled by InitCtrlCodeTable. Until that has run
// every key is 0 and no name token is recognised (hexadecimal tokens are); the
// application calls it once at start-up, before any text is converted.
//
// Nothing here fails or reports: a '<' that does not begin a recognised token
// is sent as '<' and the characters after it as ordinary text. The converter
// never reads outside the source it is given, however the text is cut.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace ruvo {

struct CtrlCodeEntry {
    const char* pszName; // zero-terminated; "***" marks the end of the table
    std::uint32_t nKey;  // CtrlCodeKey(pszName), 0 until InitCtrlCodeTable
    std::int32_t nCode;  // the byte the name stands for
};

// 53 names, each code's two-letter name before its three-letter one, and the
// terminator row. Read-only apart from the keys, which are written once.
inline constexpr std::size_t CTRL_CODE_TABLE_ROWS = 54;
extern CtrlCodeEntry CtrlCodeTable[];

// Fills the key of every row before the terminator. Call once, before other
// threads convert text.
void InitCtrlCodeTable();

// Packs up to three characters of a name, c0 + c1*256 + c2*65536, stopping
// early at '>' or at the end of the string; so "SX" and "SX>" pack alike.
std::uint32_t CtrlCodeKey(const char* name);

// The code of the row whose key is key, or -1.
int LookupCtrlCode(std::uint32_t key);

// The byte value (0-255) of the token whose '<' stands just before text, or -1
// when no token starts there. The first form reads a zero-terminated text, at
// most four characters of it; the second reads only the characters of text,
// as if a zero followed them.
int ParseCtrlCode(const char* text);
int ParseCtrlCode(std::string_view text);

// 0-9 for '0'-'9', 10-15 for 'a'-'f', otherwise the character's own code (0-255).
int HexDigitValue(char c);

// Appends to destination the bytes for the first count characters of source
// (all of it when count exceeds its length; nothing for count <= 0). A token
// must lie wholly inside those characters: one that the count or the end of
// the source cuts goes out literally. Always returns 0.
int ConvertCtrlCode(std::string_view source, std::string& destination, int count);

} // namespace ruvo
