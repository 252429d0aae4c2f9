// The byte <-> character map of the edit view, on its own: which bytes each
// widget character covers, soft breaks that cover none, and how replacements
// (appends, trims at the front, edits inside) move the characters after them.

#include "edit/ByteCharMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>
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

TEST(ByteCharMap, MixedEditsAgreeWithAMapBuiltAnew) {
    // Trims at the front (whole characters, or a pair cut to its trail byte)
    // between appends and edits inside: every step must read like a plain
    // list of starts edited the slow way.
    std::mt19937 random(7);
    ByteCharMap map;
    std::string bytes;
    std::vector<int> starts; // byte position of every character
    const auto replace = [&](int c0, int c1, const std::string& piece,
                             const std::vector<std::int32_t>& pieceStarts) {
        const int count = static_cast<int>(starts.size());
        const int b0 = c0 < count ? starts[c0] : static_cast<int>(bytes.size());
        const int b1 = c1 < count ? starts[c1] : static_cast<int>(bytes.size());
        const int delta = static_cast<int>(piece.size()) - (b1 - b0);
        std::vector<int> next(starts.begin(), starts.begin() + c0);
        for (std::int32_t s : pieceStarts) {
            next.push_back(b0 + s);
        }
        for (int c = c1; c < count; ++c) {
            next.push_back(starts[c] + delta);
        }
        bytes.replace(b0, b1 - b0, piece);
        starts = next;
        map.Replace(c0, c1, piece, pieceStarts);
    };
    for (int step = 0; step < 3000; ++step) {
        const int count = static_cast<int>(starts.size());
        const int kind = static_cast<int>(random() % 4);
        if (kind == 0 || count < 10) {
            replace(count, count, "ab\r\n", {0, 1, 2});
        } else if (kind == 1) {
            replace(0, 1 + static_cast<int>(random() % 5), "", {});
        } else if (kind == 2) {
            replace(0, 1, "x", {0});
        } else {
            const int c0 = static_cast<int>(random() % count);
            const int c1 = std::min(count, c0 + static_cast<int>(random() % 3));
            replace(c0, c1, "QR", {0, 0, 1}); // a soft break, then two characters
        }
        ASSERT_EQ(map.Bytes(), bytes) << "step " << step;
        ASSERT_EQ(Starts(map), starts) << "step " << step;
    }
    for (int b = 0; b < static_cast<int>(bytes.size()); b += 7) {
        const auto it = std::upper_bound(starts.begin(), starts.end(), b);
        EXPECT_EQ(map.CharFromByte(b), static_cast<int>(it - starts.begin()) - 1) << b;
    }
}
