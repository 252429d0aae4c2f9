/*
 * Turns text with control codes written in angle brackets, such as <CR> or <0d>, into the bytes to
 * send. Names are packed into integer keys and searched in a table whose keys InitCtrlCodeTable
 * must fill in before any name can be found; hex tokens work without it. Conversion and the
 * ParseCtrlCode overloads share one token parser, so they agree on what counts as a token.
 */
#include "send/CtrlCode.h"

#include <algorithm>
#include <cstring>
#include <iterator>

namespace ruvo {

// Keys start at 0 and are set at run time. The "***" row ends every scan, so it must stay last and
// no name may begin with '*'.
CtrlCodeEntry CtrlCodeTable[] = {
    {"NL", 0, 0x00},  {"NUL", 0, 0x00}, {"SH", 0, 0x01},  {"SOH", 0, 0x01}, {"SX", 0, 0x02},
    {"STX", 0, 0x02}, {"EX", 0, 0x03},  {"ETX", 0, 0x03}, {"ET", 0, 0x04},  {"EOT", 0, 0x04},
    {"EQ", 0, 0x05},  {"ENQ", 0, 0x05}, {"AK", 0, 0x06},  {"ACK", 0, 0x06}, {"BL", 0, 0x07},
    {"BEL", 0, 0x07}, {"BS", 0, 0x08},  {"HT", 0, 0x09},  {"LF", 0, 0x0a},  {"HM", 0, 0x0b},
    {"CL", 0, 0x0c},  {"CR", 0, 0x0d},  {"SO", 0, 0x0e},  {"SI", 0, 0x0f},  {"DE", 0, 0x10},
    {"DLE", 0, 0x10}, {"D1", 0, 0x11},  {"DC1", 0, 0x11}, {"D2", 0, 0x12},  {"DC2", 0, 0x12},
    {"D3", 0, 0x13},  {"DC3", 0, 0x13}, {"D4", 0, 0x14},  {"DC4", 0, 0x14}, {"NK", 0, 0x15},
    {"NAK", 0, 0x15}, {"SN", 0, 0x16},  {"SYN", 0, 0x16}, {"EB", 0, 0x17},  {"ETB", 0, 0x17},
    {"CN", 0, 0x18},  {"CAN", 0, 0x18}, {"EM", 0, 0x19},  {"SB", 0, 0x1a},  {"SUB", 0, 0x1a},
    {"EC", 0, 0x1b},  {"ESC", 0, 0x1b}, {"FS", 0, 0x1c},  {"GS", 0, 0x1d},  {"RS", 0, 0x1e},
    {"US", 0, 0x1f},  {"DL", 0, 0x7f},  {"DEL", 0, 0x7f}, {"***", 0, 0},
};
static_assert(std::size(CtrlCodeTable) == CTRL_CODE_TABLE_ROWS);

namespace {

bool IsEnd(const CtrlCodeEntry& row) {
    return row.pszName[0] == '*';
}

// Lower case only, which keeps the two token kinds apart: <eb> is the byte 0xeb, <EB> the name for
// 0x17.
bool IsLowerHexDigit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f');
}

// The digits stop at 4 because names need no others than those of D1 to D4 and DC1 to DC4.
bool IsNameChar(char c) {
    return (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '4');
}

// Recognises the token after a '<'; on success gives its byte and its length
// from '<' to '>' inclusive. Characters beyond text read as the zero byte,
// which fits no token shape.
int ParseToken(std::string_view text, std::size_t& length) {
    const auto at = [text](std::size_t i) { return i < text.size() ? text[i] : '\0'; };
    if (IsLowerHexDigit(at(0)) && IsLowerHexDigit(at(1)) && at(2) == '>') {
        length = 4;
        return 16 * HexDigitValue(at(0)) + HexDigitValue(at(1));
    }
    if (IsNameChar(at(0)) && IsNameChar(at(1))) {
        // The shape decides: a well-formed name the table lacks is not a token.
        if (at(2) == '>') {
            length = 4;
            // Passing unterminated text is fine here, as the '>' just found ends the key.
            return LookupCtrlCode(CtrlCodeKey(text.data()));
        }
        if (IsNameChar(at(2)) && at(3) == '>') {
            length = 5;
            return LookupCtrlCode(CtrlCodeKey(text.data()));
        }
    }
    return -1;
}

} // namespace

void InitCtrlCodeTable() {
    for (CtrlCodeEntry* row = CtrlCodeTable; !IsEnd(*row); ++row) {
        row->nKey = CtrlCodeKey(row->pszName);
    }
}

// Packs up to three characters, the first in the lowest byte: "CR" gives 0x43 + 0x5200 = 0x5243.
// Stopping at '>' as well as at the terminator gives "CR>" in a text the same key as "CR" in the
// table.
std::uint32_t CtrlCodeKey(const char* name) {
    std::uint32_t key = 0;
    for (unsigned shift = 0; shift < 24; shift += 8, ++name) {
        const char c = *name;
        if (c == '>' || c == '\0') {
            break;
        }
        // The character counts as a signed 8-bit value, as the keys always did.
        key += static_cast<std::uint32_t>(static_cast<signed char>(c)) << shift;
    }
    return key;
}

int LookupCtrlCode(std::uint32_t key) {
    for (const CtrlCodeEntry* row = CtrlCodeTable; !IsEnd(*row); ++row) {
        if (row->nKey == key) {
            return row->nCode;
        }
    }
    return -1;
}

int ParseCtrlCode(const char* text) {
    if (text == nullptr) {
        return -1;
    }
    // Four characters hold the longest token after '<', three name characters and '>', so no more
    // are read.
    return ParseCtrlCode(std::string_view(text, strnlen(text, 4)));
}

int ParseCtrlCode(std::string_view text) {
    std::size_t length = 0;
    return ParseToken(text, length);
}

// Other characters come back as their own code, not as an error, so ParseToken checks the digits
// first.
int HexDigitValue(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    if (c >= 'a' && c <= 'f') {
        return c - 'a' + 10;
    }
    return static_cast<unsigned char>(c);
}

// Appends to destination without clearing it, and returns 0 in all cases.
int ConvertCtrlCode(std::string_view source, std::string& destination, int count) {
    if (count <= 0) {
        return 0;
    }
    // Tokens are looked for only inside the converted range, so one that the
    // count cuts is sent as the characters it is made of.
    const std::string_view range = source.substr(0, std::min<std::size_t>(count, source.size()));
    std::size_t pos = 0;
    while (pos < range.size()) {
        const std::size_t open = range.find('<', pos);
        if (open == std::string_view::npos) {
            destination.append(range.substr(pos));
            break;
        }
        destination.append(range.substr(pos, open - pos));
        std::size_t length = 0;
        const int code = ParseToken(range.substr(open + 1), length);
        if (code < 0) {
            destination.push_back('<');
            // Only the '<' is used up, so in "<<CR>" the second one is still found as a token.
            pos = open + 1;
        } else {
            // The byte can be zero, so the result has to be handled by its size and not as a C
            // string.
            destination.push_back(static_cast<char>(code));
            // For "A<CR>B" open is 1 and length 4, so the scan goes on at 5, the 'B'.
            pos = open + length;
        }
    }
    return 0;
}

} // namespace ruvo
