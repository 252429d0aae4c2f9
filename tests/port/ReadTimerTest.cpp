// The read time-out rules, on a synthetic clock.

#include "port/ReadTimer.h"

#include <gtest/gtest.h>

namespace ruvo {
namespace {

using std::chrono::milliseconds;
using Clock = ReadTimer::Clock;

TEST(ReadTimer, StoredDefaults) {
    const COMMTIMEOUTS t; // 100 between bytes, 10 per byte + 10
    const Clock::time_point t0{};
    const ReadTimer one(t, 1, t0);
    // One byte allows 10 * 1 + 10 = 20 ms in total. A result of 0 means the read is over, whether
    // time ran out or the bytes are complete.
    EXPECT_EQ(one.NextWaitMs(0, t0), 20);
    EXPECT_EQ(one.NextWaitMs(0, t0 + milliseconds(19)), 1);
    EXPECT_EQ(one.NextWaitMs(0, t0 + milliseconds(20)), 0);
    EXPECT_EQ(one.NextWaitMs(1, t0), 0); // complete

    ReadTimer four(t, 4, t0);
    EXPECT_EQ(four.NextWaitMs(0, t0), 50);
    four.OnBytes(t0 + milliseconds(5));
    // The interval would run until 5 + 100 = 105 ms, but the total of 10 * 4 + 10 ends at 50, so
    // 45 are left.
    EXPECT_EQ(four.NextWaitMs(2, t0 + milliseconds(5)), 45); // total is nearer
    EXPECT_EQ(four.NextWaitMs(2, t0 + milliseconds(50)), 0);
}

TEST(ReadTimer, IntervalBetweenBytes) {
    const COMMTIMEOUTS t{100, 10, 10, 0, 0};
    const Clock::time_point t0{};
    ReadTimer timer(t, 1000, t0);              // total 10010 ms
    EXPECT_EQ(timer.NextWaitMs(0, t0), 10010); // no interval before the first byte
    timer.OnBytes(t0 + milliseconds(500));
    // The interval counts from the last arrival: 500 + 100 - 530 leaves 70 ms, far less than the
    // total does.
    EXPECT_EQ(timer.NextWaitMs(10, t0 + milliseconds(530)), 70);
    EXPECT_EQ(timer.NextWaitMs(10, t0 + milliseconds(600)), 0);
}

TEST(ReadTimer, SpecialForms) {
    const Clock::time_point t0{};
    const ReadTimer none(COMMTIMEOUTS{0, 0, 0, 0, 0}, 8, t0);
    // -1 stands for no limit at all.
    EXPECT_EQ(none.NextWaitMs(0, t0 + milliseconds(100000)), -1);
    EXPECT_EQ(none.NextWaitMs(7, t0), -1);

    ReadTimer intervalOnly(COMMTIMEOUTS{30, 0, 0, 0, 0}, 8, t0);
    EXPECT_EQ(intervalOnly.NextWaitMs(0, t0 + milliseconds(5000)), -1);
    intervalOnly.OnBytes(t0 + milliseconds(5000));
    EXPECT_EQ(intervalOnly.NextWaitMs(1, t0 + milliseconds(5010)), 20);

    const ReadTimer immediate(COMMTIMEOUTS{MAXDWORD, 0, 0, 0, 0}, 8, t0);
    EXPECT_EQ(immediate.NextWaitMs(0, t0), 0);

    // With this combination the first byte ends the read, even though eight were asked for;
    // without one it waits up to 250 ms.
    const ReadTimer first(COMMTIMEOUTS{MAXDWORD, MAXDWORD, 250, 0, 0}, 8, t0);
    EXPECT_EQ(first.NextWaitMs(0, t0), 250);
    EXPECT_EQ(first.NextWaitMs(1, t0), 0);

    // A multiplier that overflows 32 bits in multiplier * n.
    const ReadTimer huge(COMMTIMEOUTS{0, 0x80000000u, 0, 0, 0}, 4, t0);
    // In 32 bits 0x80000000 * 4 would wrap to 0 and end the read at once.
    EXPECT_GT(huge.NextWaitMs(0, t0), 1000000);
}

} // namespace
} // namespace ruvo
