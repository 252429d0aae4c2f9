// The test frame byte for byte and the limits of its two values.

#include "commtest/CommTestFrame.h"

#include <gtest/gtest.h>

#include <string>

namespace ruvo {
namespace {

// The four bytes between 05 and 02 are the size, lowest byte first. The initializer list keeps
// zero bytes, at which a C string would end.
std::string Header(char s0, char s1, char s2, char s3) {
    return std::string{'\x05', s0, s1, s2, s3, '\x02'};
}

// 256 is 0x0100, hence 00 01 00 00, and the length is 1 + 4 + 1 + 256 + 1 = 263.
TEST(CommTestFrame, DefaultFirstFrameIs263Bytes) {
    const std::string frame = BuildCommTestFrame(1, 256);
    EXPECT_EQ(frame, Header(0x00, 0x01, 0x00, 0x00) + std::string(256, '1') + '\x03');
    EXPECT_EQ(frame.size(), 263u);
}

TEST(CommTestFrame, SizeFieldIsLittleEndianAndDataFollowsTheNumber) {
    struct Case {
        DWORD number;
        DWORD size;
        std::string header;
        char digit;
    };
    // 300 is 0x012C and gives 2C 01; 2048 is 0x0800 and gives 00 08. The data is the number's last
    // decimal digit, so 10 gives '0' and the largest DWORD, 4294967295, gives '5'.
    const Case cases[] = {
        {1, 1, Header(0x01, 0, 0, 0), '1'},           {9, 17, Header(0x11, 0, 0, 0), '9'},
        {10, 2048, Header(0x00, 0x08, 0, 0), '0'},    {11, 300, Header(0x2C, 0x01, 0, 0), '1'},
        {4294967295u, 2, Header(0x02, 0, 0, 0), '5'},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(CommTestDigit(c.number), static_cast<BYTE>(c.digit));
        EXPECT_EQ(BuildCommTestFrame(c.number, c.size),
                  c.header + std::string(c.size, c.digit) + '\x03');
    }
}

// The builder does not judge the size: 0 gives a bare frame of 7 bytes, though CheckCommTestValues
// refuses that value.
TEST(CommTestFrame, AFrameOfAChosenByteKeepsTheFrameAroundIt) {
    EXPECT_EQ(BuildCommTestFrameOf(0xFF, 3), Header(0x03, 0, 0, 0) + "\xFF\xFF\xFF" + '\x03');
    EXPECT_EQ(BuildCommTestFrameOf('7', 0), Header(0, 0, 0, 0) + '\x03');
}

TEST(CommTestFrame, SizeIsJudgedBeforeInterval) {
    using V = CommTestValues;
    struct Case {
        DWORD size;
        DWORD interval;
        V expected;
    };
    // Both limits are inclusive, and a pair wrong in both values, such as 0 and 49, reports the
    // size.
    const Case cases[] = {
        {256, 500, V::Ok},
        {1, 50, V::Ok},
        {2048, 10000, V::Ok},
        {0, 500, V::DataSizeOutOfRange},
        {2049, 500, V::DataSizeOutOfRange},
        {256, 49, V::IntervalOutOfRange},
        {256, 10001, V::IntervalOutOfRange},
        {0, 49, V::DataSizeOutOfRange},
        {4294967295u, 4294967295u, V::DataSizeOutOfRange},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size) + " " + std::to_string(c.interval));
        EXPECT_EQ(CheckCommTestValues(c.size, c.interval), c.expected);
    }
}

} // namespace
} // namespace ruvo
