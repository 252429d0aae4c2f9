// CP932 as the program needs it: the code page's own mappings (not plain
// Shift_JIS: 0x5C stays a backslash, the wave dash is U+FF5E), the NEC and IBM
// extensions, half-width katakana, zero bytes, and what undecodable bytes and
// unrepresentable characters become, without losing the text around them.

#include "base/Cp932.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>

namespace ruvo {
namespace {

const std::string kReplacement = "\xEF\xBF\xBD"; // U+FFFD

struct DecodeCase {
    const char* name;
    std::string cp932;
    std::string utf8;
    friend void PrintTo(const DecodeCase& c, std::ostream* os) { *os << c.name; }
};

class Cp932Decode : public ::testing::TestWithParam<DecodeCase> {};

TEST_P(Cp932Decode, GivesTheCodePagesText) {
    EXPECT_EQ(Cp932ToUtf8(GetParam().cp932), GetParam().utf8);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp932Decode,
    ::testing::Values(DecodeCase{"Ascii", "AZaz09 ~", "AZaz09 ~"},
                      DecodeCase{"BackslashIsNoYenSign", "C:\\x", "C:\\x"},
                      DecodeCase{"ZeroBytesAndControlsPass", std::string("a\0b\r\n\x1b\x7f", 7),
                                 std::string("a\0b\r\n\x1b\x7f", 7)},
                      DecodeCase{"HalfWidthKatakana", "\xB6\xC5\xDF\xA1",
                                 "\uFF76\uFF85\uFF9F\uFF61"},
                      DecodeCase{"TrailByteThatLooksLikeABackslash", "\x95\x5C\x8E\xA6", "表示"},
                      DecodeCase{"WaveDashAndMinusAsWindowsHasThem", "\x81\x60\x81\x7C\x81\x5F",
                                 "\uFF5E\uFF0D\uFF3C"},
                      DecodeCase{"NecSpecialCharacters", "\x87\x40\x87\x54", "①Ⅰ"},
                      DecodeCase{"IbmExtension", "\xFA\x40\xFB\x40", "ⅰ涖"},
                      DecodeCase{"NecSelectedIbmExtension", "\xED\x40", "纊"},
                      DecodeCase{"UserDefinedAreaIsPrivateUse", "\xF0\x40", "\uE000"},
                      // A byte no character starts with, and lead bytes without their trail:
                      // one U+FFFD each, and what follows is read afresh.
                      DecodeCase{"BytesThatStartNoCharacter", "\x80|\xA0|\xFD|\xFE|\xFF",
                                 kReplacement + "|" + kReplacement + "|" + kReplacement + "|" +
                                     kReplacement + "|" + kReplacement},
                      DecodeCase{"LoneLeadByteAtTheEnd", "ab\x82", "ab" + kReplacement},
                      DecodeCase{"LeadByteBeforeAnAsciiByteKeepsIt",
                                 "\x82"
                                 "A\x82\x20",
                                 kReplacement + "A" + kReplacement + " "},
                      DecodeCase{"LeadByteBeforeDelete", "\x82\x7F", kReplacement + "\x7F"},
                      DecodeCase{"LeadByteBeforeAZeroByte", std::string("\x82\0x", 3),
                                 kReplacement + std::string("\0x", 2)},
                      DecodeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct EncodeCase {
    const char* name;
    std::string utf8;
    std::string cp932;
    friend void PrintTo(const EncodeCase& c, std::ostream* os) { *os << c.name; }
};

class Cp932Encode : public ::testing::TestWithParam<EncodeCase> {};

TEST_P(Cp932Encode, GivesTheCodePagesBytes) {
    EXPECT_EQ(Utf8ToCp932(GetParam().utf8), GetParam().cp932);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Cp932Encode,
    ::testing::Values(
        EncodeCase{"AsciiAndZeroBytes", std::string("C:\\a\0~", 6), std::string("C:\\a\0~", 6)},
        EncodeCase{"DoubleByteAndHalfWidth", "表示ｶﾅ", "\x95\x5C\x8E\xA6\xB6\xC5"},
        // What an input method on Linux types for these takes the one code
        // CP932 has for both forms.
        EncodeCase{"WaveDashOfEitherForm", "\u301C\uFF5E", "\x81\x60\x81\x60"},
        EncodeCase{"MinusOfEitherForm", "\u2212\uFF0D", "\x81\x7C\x81\x7C"},
        EncodeCase{"NecSpecialCharacter", "①", "\x87\x40"},
        // No CP932 form: one '?' per character, four-byte ones included.
        EncodeCase{"CharactersWithoutACodeBecomeOneQuestionMarkEach", "a€b😀c", "a?b?c"},
        EncodeCase{"LoneContinuationByte",
                   "a\x80"
                   "b",
                   "a?b"},
        EncodeCase{"TruncatedSequenceAtTheEnd", "ab\xE8\xA1", "ab?"},
        // A Latin-1 name taken for UTF-8: the lead byte without its
        // continuation bytes is one '?', and the text after it stays.
        EncodeCase{"LeadByteWithoutContinuationKeepsWhatFollows", "caf\xE9.txt", "caf?.txt"},
        EncodeCase{"SequenceCutShortKeepsWhatFollows", "\xF0\x9F.x", "?.x"},
        EncodeCase{"Empty", "", ""}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Cp932Literal, IsTheEncodedSourceText) {
    EXPECT_EQ(Cp932(u8"なし"), "\x82\xC8\x82\xB5");
}

// Every character CP932 has survives the way to UTF-8 and back, and so do its
// bytes, except where the NEC and IBM extensions give one character two codes:
// there the text comes back, under the code Windows writes for it.
TEST(Cp932RoundTrip, EveryDoubleByteCharacter) {
    auto duplicated = [](unsigned code) {
        return (code >= 0x8790 && code <= 0x879C) || (code >= 0xED40 && code <= 0xEEFC) ||
               (code >= 0xFA4A && code <= 0xFA5B);
    };
    int characters = 0;
    for (unsigned lead = 0x81; lead <= 0xFC; ++lead) {
        if (lead >= 0xA0 && lead <= 0xDF) {
            continue;
        }
        for (unsigned trail = 0x40; trail <= 0xFC; ++trail) {
            const std::string bytes{static_cast<char>(lead), static_cast<char>(trail)};
            const std::string text = Cp932ToUtf8(bytes);
            if (text.find(kReplacement) != std::string::npos) {
                continue;
            }
            ++characters;
            const std::string back = Utf8ToCp932(text);
            const unsigned code = lead << 8 | trail;
            EXPECT_EQ(Cp932ToUtf8(back), text) << std::hex << code;
            if (!duplicated(code)) {
                EXPECT_EQ(back, bytes) << std::hex << code;
            }
        }
    }
    // JIS X 0208, the NEC and IBM extensions and the user-defined area.
    EXPECT_EQ(characters, 9604);
}

TEST(Cp932RoundTrip, EverySingleByte) {
    for (unsigned byte = 0; byte <= 0xFF; ++byte) {
        const std::string bytes(1, static_cast<char>(byte));
        const std::string text = Cp932ToUtf8(bytes);
        if (byte < 0x80 || (byte >= 0xA1 && byte <= 0xDF)) {
            EXPECT_EQ(Utf8ToCp932(text), bytes) << byte;
        } else {
            EXPECT_EQ(text, kReplacement) << byte; // no character or a lead alone
        }
    }
}

// Texts far longer than one conversion step, with bad bytes spread through
// them, come out whole: nothing lost or repeated at the steps' seams.
TEST(Cp932LongText, ConvertsWholeWithBadBytesAnywhere) {
    std::string cp932;
    std::string utf8;
    std::string cleanCp932;
    std::string cleanUtf8;
    for (int i = 0; i < 3000; ++i) {
        cleanCp932 += "\x95\x5C"
                      "A\xB6";
        cleanUtf8 += "表Aｶ";
        cp932 += "\x95\x5C"
                 "A\xB6";
        utf8 += "表Aｶ";
        if (i % 97 == 0) {
            cp932 += '\x80';
            utf8 += kReplacement;
        }
    }
    EXPECT_EQ(Cp932ToUtf8(cp932), utf8);
    EXPECT_EQ(Utf8ToCp932(cleanUtf8), cleanCp932);
}

} // namespace
} // namespace ruvo
