// Finding a text in a pane's CP932 bytes: texts, kana and kanji, bytes
// written as hexadecimal, a match across a line break, none at all, and the
// way round the end of the text, both directions.

#include "edit/ByteFind.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ruvo {
namespace {

using Match = ByteFind::Match;

// "ア" is 83 41: its second byte is an 'A'.
const std::string kA = "\x83\x41";
// "日本語" and "ﾃﾞｰﾀ" in CP932.
const std::string kNihongo = "\x93\xfa\x96\x7b\x8c\xea";
const std::string kDeta = "\xc3\xde\xb0\xc0";

struct FindCase {
    const char* name;
    std::string text;
    std::string pattern;
    bool matchCase;
    std::size_t from;
    bool forward;
    std::optional<Match> expected;
    // Where the pane's characters start (empty: CP932 from the first byte).
    std::vector<bool> starts = {};
};

class ByteFindTable : public ::testing::TestWithParam<FindCase> {};

TEST_P(ByteFindTable, FindsWhatThePaneShows) {
    const FindCase& c = GetParam();
    ByteFind::CharStart starts;
    if (!c.starts.empty())
        starts = [&c](std::size_t pos) { return bool(c.starts.at(pos)); };
    EXPECT_EQ(ByteFind(c.pattern, c.matchCase).Find(c.text, c.from, c.forward, starts), c.expected);
}

const std::vector<FindCase> kCases = {
    {"Text", "hello world", "world", true, 0, true, Match{6, 11}},
    {"CaseFolded", "Hello WORLD", "world", false, 0, true, Match{6, 11}},
    {"CaseKept", "Hello WORLD", "world", true, 0, true, std::nullopt},
    {"HalfWidthKana", "\xb1\xb2\xb3\xb4\xb5", "\xb3\xb4", false, 0, true, Match{2, 4}},
    {"Kanji", kDeta + "=" + kNihongo, "\x96\x7b\x8c\xea", true, 0, true, Match{7, 11}},
    {"KanjiUnderCaseFolding", kDeta + kNihongo, kNihongo, false, 0, true, Match{4, 10}},
    {"NeverFromASecondByte", kA + "BxAB", "AB", true, 0, true, Match{4, 6}},
    {"SecondByteIsNotFolded", kA, "\x83\x61", false, 0, true, std::nullopt},
    {"HexBytes", std::string("ab\x00\xff\r\ncd", 8), std::string("\x00\xff\x0d", 3), true, 0, true,
     Match{2, 5}},
    {"AcrossALineBreak", "first line\r\nsecond", "line\r\nsec", false, 0, true, Match{6, 15}},
    {"NoMatch", "first line\r\nsecond", "third", false, 0, true, std::nullopt},
    {"PatternLongerThanText", "ab", "abc", false, 0, true, std::nullopt},
    {"EmptyPattern", "ab", "", false, 0, true, std::nullopt},
    {"ForwardFromTheSelectionsEnd", "ab ab ab", "ab", true, 2, true, Match{3, 5}},
    {"ForwardWrapsRound", "abc abc", "abc", true, 5, true, Match{0, 3, true}},
    {"OnlyMatchIsFoundAgainRoundTheEnd", "xabx", "ab", true, 3, true, Match{1, 3, true}},
    {"BackwardFromTheSelectionsStart", "ab ab ab", "ab", true, 6, false, Match{3, 5}},
    {"BackwardWrapsRound", "abc abc", "abc", true, 0, false, Match{4, 7, true}},
    {"BackwardFromBeyondTheEnd", "abc abc", "abc", true, 99, false, Match{4, 7}},
    {"LeadByteTakesItsCharacterWhole", "x" + kA, "\x83", true, 0, true, Match{1, 3}},
    // A pane that decoded "\x83" and "AB" as pieces of their own shows the
    // lead byte alone: its 'A' is a character then.
    {"ThePanesCharacters",
     "\x83"
     "AB",
     "AB",
     true,
     0,
     true,
     Match{1, 3},
     {true, true, true}},
    {"CP932WithoutThePane",
     "\x83"
     "AB",
     "AB", true, 0, true, std::nullopt},
};

INSTANTIATE_TEST_SUITE_P(Cases, ByteFindTable, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

struct HexCase {
    const char* text;
    std::optional<std::string> bytes;
};

TEST(ByteFindHex, ReadsPairsOfDigits) {
    const std::vector<HexCase> cases = {
        {"0D 0A", std::string("\r\n")},
        {"0d0a", std::string("\r\n")},
        {" de ad,be\tef ", std::string("\xde\xad\xbe\xef")},
        {"00 ff", std::string("\x00\xff", 2)},
        {"0", std::nullopt},
        {"4 1", std::nullopt},
        {"0g", std::nullopt},
        {"0x41", std::nullopt},
        {"", std::nullopt},
        {" , ", std::nullopt},
    };
    for (const HexCase& c : cases)
        EXPECT_EQ(ByteFind::ParseHex(c.text), c.bytes) << '"' << c.text << '"';
}

TEST(ByteFindStarts, FollowCp932FromTheFirstByte) {
    // A, then 83 41 (one character), then a lone lead byte before a byte that
    // cannot follow it, then a lead byte at the end.
    const std::string text = "A" + kA + "\x83\x0d" + "\x93";
    EXPECT_EQ(ByteFind::Cp932Starts(text),
              (std::vector<bool>{true, true, false, true, true, true}));
}

} // namespace
} // namespace ruvo
