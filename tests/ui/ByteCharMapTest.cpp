// The byte <-> character map of the edit view, on its own: which bytes each
// widget character covers, soft breaks that cover none, and how replacements
// (appends, trims at the front, edits inside) move the characters after them.

#include "ui/ByteCharMap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using ruvo::ByteCharMap;

namespace {

// The first byte of every character, as the map reports it.
std::vector<int> Starts(const ByteCharMap& map) {
    std::vector<int> starts;
    for (int c = 0; c < map.CharCount(); ++c) {
        starts.push_back(map.CharByte(c));
    }
    return starts;
}

ByteCharMap Made(const std::string& bytes, const std::vector<std::int32_t>& starts) {
    ByteCharMap map;
    map.Replace(0, 0, bytes, starts);
    return map;
}

} // namespace

TEST(ByteCharMap, EveryByteFindsItsCharacter) {
    // a, あ (two bytes), CR LF (two bytes, one break), b.
    const ByteCharMap map = Made("a\x82\xa0\r\nb", {0, 1, 3, 5});
    struct Case {
        int byte;
        int character;
    };
    const Case cases[] = {{-3, 0}, {0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}, {5, 3}, {6, 4}, {99, 4}};
    for (const Case& c : cases) {
        EXPECT_EQ(map.CharFromByte(c.byte), c.character) << "byte " << c.byte;
    }
    EXPECT_EQ(map.CharBytes(1), "\x82\xa0");
    EXPECT_EQ(map.CharBytes(2), "\r\n");
    EXPECT_EQ(map.CharBytes(4), "");
    EXPECT_EQ(map.CharBytes(-1), "");
    EXPECT_EQ(map.ByteFromChar(-1), 0);
    EXPECT_EQ(map.ByteFromChar(3), 5);
    EXPECT_EQ(map.ByteFromChar(99), 6);
    EXPECT_TRUE(map.IsHardBreak(2));
    EXPECT_FALSE(map.IsHardBreak(1));
    EXPECT_FALSE(map.IsSoftBreak(2));
}

TEST(ByteCharMap, SoftBreaksCoverNoByte) {
    // "ab cd" wrapped before c, and a soft break in front of everything.
    const ByteCharMap map = Made("ab cd", {0, 0, 1, 2, 3, 3, 4});
    EXPECT_TRUE(map.IsSoftBreak(0));
    EXPECT_TRUE(map.IsSoftBreak(4));
    EXPECT_FALSE(map.IsSoftBreak(5));
    EXPECT_EQ(map.CharBytes(4), "");
    // A byte belongs to its character, never to the soft break before it.
    EXPECT_EQ(map.CharFromByte(0), 1);
    EXPECT_EQ(map.CharFromByte(3), 5);
    EXPECT_EQ(map.CharFromByte(4), 6);
    struct Case {
        int character;
        int lineStart;
    };
    const Case cases[] = {{0, 0}, {1, 1}, {3, 1}, {4, 1}, {5, 5}, {6, 5}, {7, 5}, {99, 5}};
    for (const Case& c : cases) {
        EXPECT_EQ(map.LineStart(c.character), c.lineStart) << "character " << c.character;
    }
}

TEST(ByteCharMap, LinesEndAtHardBreaks) {
    const ByteCharMap map = Made("a\r\nb\ncd\re", {0, 1, 3, 4, 5, 6, 7, 8});
    const int lineStarts[] = {0, 0, 2, 2, 4, 4, 4, 7};
    for (int c = 0; c < 8; ++c) {
        EXPECT_EQ(map.LineStart(c), lineStarts[c]) << "character " << c;
    }
}

TEST(ByteCharMap, ReplacementsMoveTheCharactersAfterThem) {
    struct Step {
        const char* what;
        int c0, c1;
        std::string bytes;
        std::vector<std::int32_t> starts;
        std::string wantBytes;
        std::vector<int> wantStarts;
    };
    const Step steps[] = {
        {"append to empty", 0, 0, "ab", {0, 1}, "ab", {0, 1}},
        {"append a pair and a break", 2, 2, "\x82\xa0\r\n", {0, 2}, "ab\x82\xa0\r\n", {0, 1, 2, 4}},
        {"append after the break",
         4,
         4,
         "xyz",
         {0, 1, 2},
         "ab\x82\xa0\r\nxyz",
         {0, 1, 2, 4, 6, 7, 8}},
        {"trim the front", 0, 2, "", {}, "\x82\xa0\r\nxyz", {0, 2, 4, 5, 6}},
        {"cut a pair at the front, its trail byte alone",
         0,
         1,
         "\xa0",
         {0},
         "\xa0\r\nxyz",
         {0, 1, 3, 4, 5}},
        {"widen inside", 3, 4, "YYY", {0, 1, 2}, "\xa0\r\nxYYYz", {0, 1, 3, 4, 5, 6, 7}},
        {"narrow inside", 2, 5, "-", {0}, "\xa0\r\n-Yz", {0, 1, 3, 4, 5}},
        {"insert a soft break", 3, 3, "", {0}, "\xa0\r\n-Yz", {0, 1, 3, 4, 4, 5}},
        {"replace everything", 0, 6, "q", {0}, "q", {0}},
        {"clamped range", -4, 99, "", {}, "", {}},
    };
    ByteCharMap map;
    for (const Step& s : steps) {
        map.Replace(s.c0, s.c1, s.bytes, s.starts);
        EXPECT_EQ(map.Bytes(), s.wantBytes) << s.what;
        EXPECT_EQ(map.Size(), static_cast<int>(s.wantBytes.size())) << s.what;
        EXPECT_EQ(Starts(map), s.wantStarts) << s.what;
    }
}

TEST(ByteCharMap, ManyTrimsAtTheFrontKeepPositionsExact) {
    // The front trims of a pane at its limit move every start at once; the
    // positions must stay those of a map built anew.
    ByteCharMap map;
    for (int i = 0; i < 2000; ++i) {
        map.Replace(map.CharCount(), map.CharCount(), "\x82\xa0z", {0, 2});
        if (map.CharCount() > 50) {
            map.Replace(0, 2, "", {});
        }
    }
    ASSERT_EQ(map.CharCount(), 50);
    for (int c = 0; c < map.CharCount(); ++c) {
        EXPECT_EQ(map.CharByte(c), c / 2 * 3 + (c % 2) * 2);
    }
    EXPECT_EQ(map.CharFromByte(4), 2);
}

TEST(ByteCharMap, NewStartsDivideTheSameBytes) {
    ByteCharMap map = Made("abcd", {0, 1, 2, 3});
    map.Replace(0, 1, "", {});
    map.SetStarts({0, 1, 1, 2});
    EXPECT_EQ(map.Bytes(), "bcd");
    EXPECT_EQ(Starts(map), (std::vector<int>{0, 1, 1, 2}));
    EXPECT_TRUE(map.IsSoftBreak(1));
    EXPECT_EQ(map.CharFromByte(1), 2);
}
