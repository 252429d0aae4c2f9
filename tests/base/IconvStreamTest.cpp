// Text that arrives in pieces (reads of a port) converted as it comes: a
// character split between two pieces comes out whole, so wherever the pieces
// are cut the result is the conversion of the whole text.

#include "base/IconvStream.h"
#include "base/Cp932.h"

#include <gtest/gtest.h>

#include <string>

namespace ruvo {
namespace {

// Double-byte characters, one whose trail byte looks like a backslash,
// half-width katakana, bytes that start no character and a lone lead byte
// before ASCII and at the end.
const std::string kCorpus = "A\x82\xA0\x95\x5C\xB1\x80\xA0\x82"
                            "B\x81\x60\xFF\x82";

std::string Pieces(std::string_view first, std::string_view second) {
    IconvStream stream("UTF-8", "CP932", "\xEF\xBF\xBD");
    std::string out;
    stream.Append(first, out);
    stream.Append(second, out);
    stream.Finish(out);
    return out;
}

TEST(IconvStream, EveryCutGivesTheConversionOfTheWholeText) {
    const std::string whole = Cp932ToUtf8(kCorpus);
    for (std::size_t cut = 0; cut <= kCorpus.size(); ++cut) {
        EXPECT_EQ(
            Pieces(std::string_view(kCorpus).substr(0, cut), std::string_view(kCorpus).substr(cut)),
            whole)
            << "cut at " << cut;
    }
}

TEST(IconvStream, HoldsACutCharacterUntilItsSecondByteComes) {
    IconvStream stream("UTF-8", "CP932", "?");
    std::string out;
    stream.Append("ab\x82", out);
    EXPECT_EQ(out, "ab");
    EXPECT_TRUE(stream.Holds());
    stream.Append("\xA0", out);
    EXPECT_EQ(out, "ab\u3042");
    EXPECT_FALSE(stream.Holds());
    // A stream that ends on a cut character gives the replacement for it.
    stream.Append("\x82", out);
    stream.Finish(out);
    EXPECT_EQ(out, "ab\u3042?");
}

} // namespace
} // namespace ruvo
