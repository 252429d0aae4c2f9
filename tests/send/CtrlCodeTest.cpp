/*
 * Pins down how control-code tokens such as "<STX>" or "<02>" become bytes, from the packed name
 * keys through the parser to the whole-text converter. The fixture initialises the shared table
 * once, and the tests then read it directly or through the lookup, parse and convert calls. Fixed
 * cases state the expected results. A round trip ties the converter to what the character display
 * shows, and random texts are compared with a separate reference conversion at each cut length.
 */
#include "send/CtrlCode.h"

#include "base/Cp932.h"
#include "receive/DispMode.h"
#include "receive/DisplayConvert.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace ruvo {
namespace {

class CtrlCode : public testing::Test {
protected:
    // Runs once, ahead of the first test of the suite, so each TEST_F finds the table initialised.
    static void SetUpTestSuite() { InitCtrlCodeTable(); }
};

// A non-zero return is recorded as a failure but the text is still handed back. EXPECT is used
// because an ASSERT cannot leave a function that returns a value.
std::string Convert(std::string_view source, int count) {
    std::string out;
    EXPECT_EQ(ConvertCtrlCode(source, out, count), 0);
    return out;
}

std::string Convert(std::string_view source) {
    return Convert(source, static_cast<int>(source.size()));
}

TEST_F(CtrlCode, TableRowsInOrder) {
    // Codes with a short and a long name take two neighbouring rows, as SX and STX do for 0x02.
    // The test compares row by row, so a new name has to be entered here at the same place as in
    // the table.
    const std::vector<std::pair<const char*, int>> rows = {
        {"NL", 0x00}, {"NUL", 0x00}, {"SH", 0x01},  {"SOH", 0x01}, {"SX", 0x02},  {"STX", 0x02},
        {"EX", 0x03}, {"ETX", 0x03}, {"ET", 0x04},  {"EOT", 0x04}, {"EQ", 0x05},  {"ENQ", 0x05},
        {"AK", 0x06}, {"ACK", 0x06}, {"BL", 0x07},  {"BEL", 0x07}, {"BS", 0x08},  {"HT", 0x09},
        {"LF", 0x0a}, {"HM", 0x0b},  {"CL", 0x0c},  {"CR", 0x0d},  {"SO", 0x0e},  {"SI", 0x0f},
        {"DE", 0x10}, {"DLE", 0x10}, {"D1", 0x11},  {"DC1", 0x11}, {"D2", 0x12},  {"DC2", 0x12},
        {"D3", 0x13}, {"DC3", 0x13}, {"D4", 0x14},  {"DC4", 0x14}, {"NK", 0x15},  {"NAK", 0x15},
        {"SN", 0x16}, {"SYN", 0x16}, {"EB", 0x17},  {"ETB", 0x17}, {"CN", 0x18},  {"CAN", 0x18},
        {"EM", 0x19}, {"SB", 0x1a},  {"SUB", 0x1a}, {"EC", 0x1b},  {"ESC", 0x1b}, {"FS", 0x1c},
        {"GS", 0x1d}, {"RS", 0x1e},  {"US", 0x1f},  {"DL", 0x7f},  {"DEL", 0x7f}, {"***", 0},
    };
    // Fatal on purpose: the loop indexes the real table by the size of this list, and a longer
    // list would read past its end.
    ASSERT_EQ(rows.size(), CTRL_CODE_TABLE_ROWS);
    for (std::size_t i = 0; i < rows.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_STREQ(CtrlCodeTable[i].pszName, rows[i].first);
        EXPECT_EQ(CtrlCodeTable[i].nCode, rows[i].second);
    }
    EXPECT_EQ(CtrlCodeTable[CTRL_CODE_TABLE_ROWS - 1].nKey, 0u);
}

TEST_F(CtrlCode, KeysPackTheNameAndAreDistinct) {
    // Stops before the closing "***" row, whose key is 0 and not its packed name.
    for (std::size_t i = 0; i + 1 < CTRL_CODE_TABLE_ROWS; ++i) {
        const char* name = CtrlCodeTable[i].pszName;
        SCOPED_TRACE(name);
        std::uint32_t want = 0;
        for (std::size_t k = 0; k < std::strlen(name); ++k) {
            // The first letter lands in the lowest byte: "SX" packs to 0x5853 and "STX" to
            // 0x585453.
            want += static_cast<std::uint32_t>(name[k]) << (8 * k);
        }
        EXPECT_EQ(CtrlCodeTable[i].nKey, want);
        // Comparing with the earlier rows covers each pair once. The lookup receives nothing but
        // the key, so two names sharing one could not be told apart.
        for (std::size_t j = 0; j < i; ++j) {
            EXPECT_NE(CtrlCodeTable[j].nKey, CtrlCodeTable[i].nKey) << CtrlCodeTable[j].pszName;
        }
        EXPECT_EQ(LookupCtrlCode(want), CtrlCodeTable[i].nCode);
    }
    // A token packs like the table name: '>' ends a two-letter one, three
    // letters end a three-letter one.
    EXPECT_EQ(CtrlCodeKey("SX>"), CtrlCodeKey("SX"));
    EXPECT_EQ(CtrlCodeKey("STX>"), CtrlCodeKey("STX"));
    EXPECT_EQ(CtrlCodeKey("STXY"), CtrlCodeKey("STX"));
    // With no letter before the '>' nothing is added, which gives the same 0 as the closing row's
    // key.
    EXPECT_EQ(CtrlCodeKey(">"), 0u);
    EXPECT_EQ(LookupCtrlCode(CtrlCodeKey("XY")), -1);
    // VT and FF are not names in this table: 0x0b is listed as HM and 0x0c as CL.
    EXPECT_EQ(LookupCtrlCode(CtrlCodeKey("VT")), -1);
    EXPECT_EQ(LookupCtrlCode(CtrlCodeKey("FF")), -1);
}

TEST_F(CtrlCode, HexDigitValues) {
    // Lower-case letters count as digits, capitals do not. A character that is no digit comes back
    // as its own unsigned byte value, so 'A' gives 65 and '\xff' gives 255, not -1.
    const std::vector<std::pair<char, int>> cases = {
        {'0', 0},   {'4', 4},   {'9', 9},   {'a', 10},  {'f', 15},
        {'A', 'A'}, {'F', 'F'}, {'g', 'g'}, {'>', '>'}, {'\xff', 0xff},
    };
    for (const auto& [c, want] : cases) {
        EXPECT_EQ(HexDigitValue(c), want) << c;
    }
}

TEST_F(CtrlCode, ParseShapes) {
    // The text begins behind the '<'. A name must match in capitals, a hexadecimal pair in lower
    // case, and the '>' must follow directly: "ff>" is 0xff, while "FF>" is neither a pair nor a
    // known name. "D1>" is the name for 0x11, not the number 0xd1.
    const std::vector<std::pair<const char*, int>> cases = {
        {"STX>", 0x02}, {"SX>", 0x02},  {"02>", 0x02}, {"ff>", 0xff}, {"FF>", -1},
        {"0A>", -1},    {"8f>", 0x8f},  {"12>", 0x12}, {"34>", 0x34}, {"DC1>", 0x11},
        {"D1>", 0x11},  {"DC5>", -1},   {"stx>", -1},  {">", -1},     {"1>", -1},
        {"123>", -1},   {"STXX>", -1},  {"ST", -1},    {"", -1},      {"HM>", 0x0b},
        {"CL>", 0x0c},  {"DEL>", 0x7f}, {"DL>", 0x7f}, {"XYZ>", -1},  {"eF>", -1},
    };
    for (const auto& [text, want] : cases) {
        EXPECT_EQ(ParseCtrlCode(text), want) << text;
        EXPECT_EQ(ParseCtrlCode(std::string_view(text)), want) << text;
    }
    EXPECT_EQ(ParseCtrlCode(static_cast<const char*>(nullptr)), -1);
    // The bounded form treats the end of its text as a terminating zero.
    EXPECT_EQ(ParseCtrlCode(std::string_view("STX>", 3)), -1);
    EXPECT_EQ(ParseCtrlCode(std::string_view("ff>", 2)), -1);
}

// The texts are std::string so that a zero byte can be part of them. The -1 is replaced by the
// source length before the call; the case with -7 is the one that passes a negative count.
struct ConvertCase {
    std::string source;
    int count; // -1: the whole source
    std::string want;
};

TEST_F(CtrlCode, ConvertCases) {
    // A '<' that opens no token is copied and the scan resumes one character later, so "<<ETX>"
    // gives "<" and 0x03. The count limits source characters, not output: "<STX>" at 4 loses its
    // '>' and stays text, at 5 it becomes one byte. The literal "\x02" "12\x03" is split because
    // the hexadecimal escape would otherwise swallow the digits 12.
    const std::vector<ConvertCase> cases = {
        {"<STX>", -1, "\x02"},
        {"<SX>", -1, "\x02"},
        {"<02>", -1, "\x02"},
        {"<NUL>", -1, std::string(1, '\0')},
        {"<00>", -1, std::string(1, '\0')},
        {"a<NL>b<00>", -1, std::string("a\0b\0", 4)},
        {"<ff>", -1, "\xff"},
        {"<FF>", -1, "<FF>"},
        {"<0A>", -1, "<0A>"},
        {"<8f>", -1, "\x8f"},
        {"<12>", -1, "\x12"},
        {"<DC1><D1>", -1, "\x11\x11"},
        {"<DC5>", -1, "<DC5>"},
        {"<stx>", -1, "<stx>"},
        {"<>", -1, "<>"},
        {"<1>", -1, "<1>"},
        {"<123>", -1, "<123>"},
        {"<STXX>", -1, "<STXX>"},
        {"<<ETX>", -1, "<\x03"},
        {"<<<", -1, "<<<"},
        {"<STX", -1, "<STX"},
        {"<", -1, "<"},
        {"<XY><VT>", -1, "<XY><VT>"},
        {"<HM><CL><DEL><DL>", -1, "\x0b\x0c\x7f\x7f"},
        {"<STX>12<ETX>", -1,
         "\x02"
         "12\x03"},
        {"<STX>", 2, "<S"},
        {"<STX>", 4, "<STX"},
        {"<STX>", 5, "\x02"},
        {"<STX>abc", 5, "\x02"},
        {"ab<ff>", 5, "ab<ff"},
        {"<STX>", 100, "\x02"},
        {"", 0, ""},
        {"", 5, ""},
        {"<STX>", 0, ""},
        {"<STX>", -7, ""},
        {"AB\r\n<CR><LF>\r\n", -1, "AB\r\n\r\n\r\n"},
        {"  <ACK>  ", -1, "  \x06  "},
        {Cp932(u8"漢字<STX>ｱ表"), -1, Cp932(u8"漢字") + "\x02" + Cp932(u8"ｱ表")},
    };
    for (const ConvertCase& c : cases) {
        SCOPED_TRACE(testing::Message() << '"' << c.source << "\" count " << c.count);
        const int count = c.count == -1 ? static_cast<int>(c.source.size()) : c.count;
        EXPECT_EQ(Convert(c.source, count), c.want);
    }
}

TEST_F(CtrlCode, ConvertAppendsToTheDestination) {
    std::string out = "x";
    // The 5 covers the whole source: four characters of token and the 'y'.
    ConvertCtrlCode("<CR>y", out, 5);
    EXPECT_EQ(out, "x\ry");
}

// Everything the character display shows, its trailing blank removed, types
// back to the byte it shows.
TEST_F(CtrlCode, DisplayedFormsConvertBackToTheirByte) {
    for (int b = 0; b < 256; ++b) {
        SCOPED_TRACE(b);
        std::string_view cell = DisplayCell(DISP_CHAR, static_cast<std::uint8_t>(b));
        // Must hold before back() is called, which is undefined on an empty view.
        ASSERT_FALSE(cell.empty());
        ASSERT_EQ(cell.back(), ' ');
        // Left in place, the blank would convert to a second byte and the comparison would fail.
        cell.remove_suffix(1);
        EXPECT_EQ(Convert(cell), std::string(1, static_cast<char>(b)));

        char hex[8];
        // Lower-case %02x matters, since the parser refuses capitals. The result is four
        // characters and a terminator, within the eight of the buffer.
        std::snprintf(hex, sizeof hex, "<%02x>", b);
        EXPECT_EQ(Convert(hex), std::string(1, static_cast<char>(b)));
    }
    for (int code = 0; code < 32; ++code) {
        // These names go in as they stand, whereas the names of CtrlCodeTable need their brackets
        // added below.
        EXPECT_EQ(Convert(CtrlNameTable[code]), std::string(1, static_cast<char>(code)));
    }
    for (std::size_t i = 0; i + 1 < CTRL_CODE_TABLE_ROWS; ++i) {
        const std::string token = std::string("<") + CtrlCodeTable[i].pszName + ">";
        EXPECT_EQ(Convert(token), std::string(1, static_cast<char>(CtrlCodeTable[i].nCode)))
            << token;
    }
}

// The conversion as the senders use it: the text cut at the count with a zero
// after it, walked with a tally and the zero-terminated parser.
std::string ReferenceConvert(const std::string& source, int count) {
    std::string out;
    // A negative count has to leave here: cast to size_t it would become huge and substr would
    // take the whole text.
    if (count <= 0) {
        return out;
    }
    const std::string cut = source.substr(0, static_cast<std::size_t>(count));
    const int limit = static_cast<int>(cut.size());
    const char* p = cut.c_str();
    int tally = 0;
    while (tally < limit) {
        if (*p != '<') {
            out.push_back(*p++);
            ++tally;
            continue;
        }
        // A '<' at the very end is no special case, as p + 1 then points at the terminating zero
        // and the parser returns -1.
        const int code = ParseCtrlCode(p + 1);
        if (code < 0) {
            out.push_back(*p++);
            ++tally;
            continue;
        }
        out.push_back(static_cast<char>(code));
        // Reached after a successful parse, so the token is closed either at p[3], as in "<SX>"
        // with length 4, or one later, as in "<STX>" with length 5.
        const int length = (p[3] == '>') ? 4 : 5;
        p += length;
        tally += length;
    }
    return out;
}

// Random texts made of token characters, each in an exact-size heap block with
// no terminator, so that any read past the source shows under the sanitizer.
TEST_F(CtrlCode, RandomTextsAtEveryCountStayInsideTheSource) {
    // '<' and '>' are repeated to make complete tokens likely; the rest mixes letters of names,
    // digits in both cases, line ends and high bytes.
    const std::string alphabet = "<<<<>>>STXDCL1234aef0FA\r\n\x82\xA0\xff";
    // The fixed seed repeats the same texts on each run, so a failure can be reproduced.
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> pick(0, alphabet.size() - 1);
    std::uniform_int_distribution<std::size_t> length(0, 24);
    for (int round = 0; round < 3000; ++round) {
        std::string text(length(rng), '\0');
        for (char& c : text) {
            c = alphabet[pick(rng)];
        }
        const auto block = std::make_unique<char[]>(text.size());
        std::memcpy(block.get(), text.data(), text.size());
        const std::string_view source(block.get(), text.size());
        SCOPED_TRACE(text);
        // Goes two past the length, so counts larger than the source are tried as well.
        for (int count = 0; count <= static_cast<int>(text.size()) + 2; ++count) {
            const std::string out = Convert(source, count);
            ASSERT_EQ(out, ReferenceConvert(text, count)) << "count " << count;
            // Holds because a token of four or five characters yields one byte and other
            // characters are copied one for one.
            ASSERT_LE(out.size(), static_cast<std::size_t>(count));
        }
        for (std::size_t from = 0; from <= text.size(); ++from) {
            // The result is ignored; the call is made for its reads, from each position including
            // the empty rest at the end.
            ParseCtrlCode(source.substr(from));
        }
    }
}

} // namespace
} // namespace ruvo
