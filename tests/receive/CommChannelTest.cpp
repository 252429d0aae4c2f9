// The receive channel's own behaviour: initial state, what clearing and
// resetting touch, the HEX selection, the thread records and their waits, and
// the chunked byte store under it.

#include "receive/CommChannel.h"
#include "base/Cp932.h"
#include "receive/CommThread.h"
#include "receive/RxBytes.h"
#include "receive/RxTexts.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

namespace ruvo {
namespace {

// Passes the string's own length, so a NUL inside the bytes is received like any other byte. The
// cast is needed because the channel takes BYTE pointers.
void Append(CCommChannel& channel, const std::string& bytes) {
    channel.AppendRxBlock(reinterpret_cast<const BYTE*>(bytes.data()), bytes.size());
}

TEST(CommChannel, FreshChannelState) {
    CCommChannel channel;
    EXPECT_EQ(channel.GetRun(), 1);
    EXPECT_EQ(channel.GetModemRun(), 0);
    EXPECT_EQ(channel.GetRxMode(), RX_NORMAL);
    EXPECT_EQ(channel.GetDispMode(), DISP_TEXT);
    EXPECT_EQ(channel.GetDispStop(), 0);
    EXPECT_EQ(channel.GetRxData(), "");
    EXPECT_EQ(channel.GetRxDataCopy(), "");
    EXPECT_EQ(channel.GetSelHex(), "");
    // Walking the modes with ++ relies on DISP_HEX to DISP_TEXT2 being consecutive values.
    for (WORD mode = DISP_HEX; mode <= DISP_TEXT2; ++mode) {
        EXPECT_EQ(channel.GetDispText(mode), "");
    }
    EXPECT_FALSE(channel.m_pCommThread.IsRecorded());
    EXPECT_FALSE(channel.m_pModemThread.IsRecorded());
    // Each accessor has to name one lasting object, since callers fetch the channel anew every
    // time, and the two channels must not share state.
    EXPECT_EQ(&GetMainChannel(), &GetMainChannel());
    EXPECT_NE(&GetMainChannel(), &GetSubChannel());
}

TEST(CommChannel, ClearAndResetTouchOnlyTheirOwnFields) {
    CCommChannel channel;
    channel.SetRxMode(RX_TEST);
    channel.SetDispMode(DISP_HEX);
    channel.SetDispStop(1);
    Append(channel, "AB");
    channel.SetSelHex("41 ");
    long total = 0;
    long ng = 0;
    channel.CountTestFrame(true, total, ng);
    channel.CountTestFrame(false, total, ng);
    EXPECT_EQ(total, 2);
    EXPECT_EQ(ng, 1);

    channel.ResetTestCount();
    EXPECT_EQ(channel.GetTestTotal(), 0);
    EXPECT_EQ(channel.GetTestNG(), 0);
    // The counters are zeroed alone: the received bytes, their forms and the selection survive.
    EXPECT_EQ(channel.GetRxData(), "AB");
    EXPECT_EQ(channel.GetDispText(DISP_HEX), "41 42 ");
    EXPECT_EQ(channel.GetSelHex(), "41 ");

    // True marks the frame as bad: after the reset this one call gives total 1 and NG 1, which the
    // checks after the clear expect to find untouched. The earlier pair, one call of each kind,
    // gives total 2 and NG 1 whichever way round the flag is read.
    channel.CountTestFrame(true, total, ng);
    channel.ClearRxText();
    EXPECT_EQ(channel.GetRxData(), "");
    EXPECT_EQ(channel.GetRxDataCopy(), "");
    EXPECT_EQ(channel.GetSelHex(), "");
    for (WORD mode = DISP_HEX; mode <= DISP_TEXT2; ++mode) {
        EXPECT_EQ(channel.GetDispText(mode), "");
        EXPECT_EQ(channel.GetDispTextLength(mode), 0u);
    }
    EXPECT_EQ(channel.GetTestTotal(), 1);
    EXPECT_EQ(channel.GetTestNG(), 1);
    EXPECT_EQ(channel.GetRxMode(), RX_TEST);
    EXPECT_EQ(channel.GetDispMode(), DISP_HEX);
    EXPECT_EQ(channel.GetDispStop(), 1);
}

TEST(CommChannel, CopyFollowsOnlyWhenRefreshed) {
    CCommChannel channel;
    Append(channel, "ab");
    // No separate refresh is called: a block and a test byte each bring the copy up to date
    // themselves.
    EXPECT_EQ(channel.GetRxDataCopy(), "ab");
    channel.AppendRxTestByte('c');
    EXPECT_EQ(channel.GetRxDataCopy(), "abc");
    EXPECT_EQ(channel.GetRxData(), "abc");
    // Test bytes reach the raw data only, never the forms.
    EXPECT_EQ(channel.GetDispText(DISP_TEXT), "ab");
    // The raw data becomes "abcd", but the forms skip the test byte 'c', so DISP_TEXT2 shows only
    // a, b and d.
    Append(channel, "d");
    EXPECT_EQ(channel.GetDispText(DISP_TEXT2), "a b d ");
    // The arguments are a start and a count. A count beyond the end is cut short, and a start
    // beyond the end gives an empty string.
    EXPECT_EQ(channel.GetRxDataRange(1, 2), "bc");
    EXPECT_EQ(channel.GetRxDataRange(3, 10), "d");
    EXPECT_EQ(channel.GetRxDataRange(9, 1), "");
}

TEST(CommChannel, SelHexFromReceivedBytes) {
    CCommChannel channel;
    // The explicit length of 7 keeps the NUL and the byte after it, which a plain literal would
    // lose.
    Append(channel, std::string("ABCDE\x00\xff", 7));
    // The arguments are byte indexes with the end excluded: 2 to 4 selects C and D. An end equal
    // to the size, 7 here, is still accepted; 8 is not.
    EXPECT_TRUE(channel.SetSelHexFromRxData(2, 4));
    EXPECT_EQ(channel.GetSelHex(), "43 44 ");
    EXPECT_TRUE(channel.SetSelHexFromRxData(5, 7));
    EXPECT_EQ(channel.GetSelHex(), "00 ff ");
    // Past the received data: refused, and the selection is already empty.
    EXPECT_FALSE(channel.SetSelHexFromRxData(3, 8));
    EXPECT_EQ(channel.GetSelHex(), "");
}

TEST(CommChannel, FormTailKeepsTheNewestWholeCells) {
    CCommChannel channel;
    Append(channel, std::string("A\r\x00", 3));
    // DISP_CHAR: "A " "<CR> " "<NUL> " (2 + 5 + 6 bytes).
    RxFormTail tail = channel.GetDispTextTail(DISP_CHAR, 12);
    // The tail returns received bytes, not form text. From the newest back, 6 + 5 = 11 fits in 12,
    // and the 2 of "A " would make 13. firstPos counts in the whole form, so it is the 2 bytes
    // left out.
    EXPECT_EQ(tail.bytes, std::string("\r\x00", 2));
    EXPECT_EQ(tail.firstPos, 2u);
    // With 10 only the 6-byte cell fits, as 11 is too much; a cell is never split. The tail then
    // starts at 2 + 5 = 7.
    tail = channel.GetDispTextTail(DISP_CHAR, 10);
    EXPECT_EQ(tail.bytes, std::string("\x00", 1));
    EXPECT_EQ(tail.firstPos, 7u);
    // HEX cells are 3 bytes each, so two fit in 8 and the tail starts after the first.
    tail = channel.GetDispTextTail(DISP_HEX, 8);
    EXPECT_EQ(tail.bytes, std::string("\r\x00", 2));
    EXPECT_EQ(tail.firstPos, 3u);
    // 7 is not a display mode, so the tail is empty however large the limit.
    tail = channel.GetDispTextTail(7, 100);
    EXPECT_EQ(tail.bytes, "");
}

TEST(CommChannel, TestFrameSeesTheWholeDataAcrossChunks) {
    CCommChannel channel;
    // Ten bytes more than one chunk, so the size and the equality check must span two chunks,
    // while the argument 4 limits only copyTail.
    std::string frame(RxBytes::kChunkSize + 10, '\x35');
    Append(channel, frame);
    RxTestFrame seen = channel.GetTestFrame(4);
    EXPECT_EQ(seen.dataSize, frame.size());
    EXPECT_TRUE(seen.sameBytes);
    EXPECT_EQ(seen.copyTail, "5555");
    channel.AppendRxTestByte('6');
    EXPECT_FALSE(channel.GetTestFrame(4).sameBytes);
}

TEST(CommChannel, ALongReceptionKeepsOnlyTheNewestBytesAndCountsThemAll) {
    CCommChannel channel;
    std::string block(10000, '\x35');
    const std::size_t blocks = 600; // 6 MB
    for (std::size_t i = 0; i < blocks; ++i) {
        // The last byte varies from block to block. The final block has i = 599 and ends in '9',
        // hence the "35 39 " selected below.
        block.back() = static_cast<char>('0' + i % 10);
        Append(channel, block);
    }
    const std::size_t total = blocks * block.size();
    EXPECT_EQ(channel.GetRxDataSize(), total);
    // Form lengths cover all 6,000,000 bytes received, at 3 per HEX cell and 2 per DISP_TEXT2
    // cell, although only the newest bytes are held.
    EXPECT_EQ(channel.GetDispTextLength(DISP_HEX), 3 * total);
    EXPECT_EQ(channel.GetDispTextLength(DISP_TEXT2), 2 * total);
    const std::string kept = channel.GetRxData();
    EXPECT_GE(kept.size(), COMM_TEXT_LIMIT);
    EXPECT_LE(kept.size(), COMM_TEXT_LIMIT + RxTexts::kRawSlack + 2 * RxBytes::kChunkSize);
    EXPECT_EQ(kept.substr(kept.size() - block.size()), block);
    EXPECT_EQ(channel.GetRxDataCopy(), kept);
    EXPECT_LE(channel.GetDispText(DISP_TEXT).size(), COMM_TEXT_LIMIT + 2 * RxBytes::kChunkSize);
    // The verdict's checks still see every byte since the clear.
    const RxTestFrame frame = channel.GetTestFrame(4);
    EXPECT_EQ(frame.dataSize, total);
    EXPECT_FALSE(frame.sameBytes);
    // A selection can reach the kept bytes, never the ones given up.
    EXPECT_TRUE(channel.SetSelHexFromRxData(total - 2, total));
    EXPECT_EQ(channel.GetSelHex(), "35 39 ");
    // Selection indexes count from the clear, not from the oldest kept byte; otherwise 0 to 2
    // would succeed here.
    EXPECT_FALSE(channel.SetSelHexFromRxData(0, 2));
    EXPECT_EQ(channel.GetSelHex(), "");
}

TEST(IsSameByteFrame, Cases) {
    // An empty or one-byte frame has nothing that differs, so it counts as equal.
    EXPECT_TRUE(IsSameByteFrame(""));
    EXPECT_TRUE(IsSameByteFrame("5"));
    EXPECT_TRUE(IsSameByteFrame("5555"));
    EXPECT_TRUE(IsSameByteFrame("\xff\xff\xff"));
    EXPECT_FALSE(IsSameByteFrame("5556"));
    EXPECT_FALSE(IsSameByteFrame("6555"));
    EXPECT_FALSE(IsSameByteFrame(std::string("\x00\xff", 2)));
}

TEST(RxBytes, RangesAcrossChunkBoundaries) {
    RxBytes bytes;
    std::string all;
    // The blocks total more than three chunks, which keeps the reads around the first and second
    // boundaries inside the data.
    for (int i = 0; i < 3 * static_cast<int>(RxBytes::kChunkSize) / 1000 + 5; ++i) {
        std::string block(1000, static_cast<char>(i));
        bytes.Append(reinterpret_cast<const std::uint8_t*>(block.data()), block.size());
        all += block;
    }
    ASSERT_EQ(bytes.Size(), all.size());
    const std::size_t edge = RxBytes::kChunkSize;
    // Takes three bytes before the boundary and four after it.
    EXPECT_EQ(bytes.Range(edge - 3, 7), all.substr(edge - 3, 7));
    EXPECT_EQ(bytes.Range(0, all.size()), all);
    EXPECT_EQ(bytes.At(2 * edge + 1), static_cast<std::uint8_t>(all[2 * edge + 1]));
    bytes.Clear();
    EXPECT_EQ(bytes.Size(), 0u);
    EXPECT_EQ(bytes.Range(0, 5), "");
}

// ---- thread records ----

TEST(CommChannelThreads, WaitWithoutThreadReturnsAtOnce) {
    CCommChannel channel;
    channel.WaitCommThread();
    channel.WaitModemThread();
    EXPECT_FALSE(channel.m_pCommThread.IsRecorded());
}

TEST(CommChannelThreads, WaitReturnsAfterTheThreadHasEnded) {
    CCommChannel channel;
    std::promise<void> release;
    std::shared_future<void> released = release.get_future().share();
    std::atomic<bool> ended{false};
    ASSERT_TRUE(channel.m_pCommThread.Start([released, &ended] {
        released.wait();
        ended = true;
    }));
    EXPECT_TRUE(channel.m_pCommThread.IsRecorded());
    // Another thread releases the body because this one blocks in the wait. The release may come
    // before or after the wait begins; both must work.
    std::thread releaser([&release] { release.set_value(); });
    channel.WaitCommThread();
    EXPECT_TRUE(ended);
    EXPECT_FALSE(channel.m_pCommThread.IsRecorded());
    channel.WaitCommThread(); // second wait: nothing recorded
    // A std::thread destroyed while still joinable terminates the program.
    releaser.join();
}

TEST(CommChannelThreads, ModemWaitIsIndependentOfTheCommThread) {
    CCommChannel channel;
    std::promise<void> releaseComm;
    std::shared_future<void> commReleased = releaseComm.get_future().share();
    ASSERT_TRUE(channel.m_pCommThread.Start([commReleased] { commReleased.wait(); }));
    std::atomic<bool> modemEnded{false};
    // Must precede the start: a fresh channel has 0 here, and the body would end at once.
    channel.SetModemRun(1);
    ASSERT_TRUE(channel.m_pModemThread.Start([&channel, &modemEnded] {
        while (channel.GetModemRun() == 1) {
            std::this_thread::yield();
        }
        modemEnded = true;
    }));
    channel.SetModemRun(0);
    channel.WaitModemThread();
    EXPECT_TRUE(modemEnded);
    EXPECT_FALSE(channel.m_pModemThread.IsRecorded());
    // The comm thread is still parked on its promise, so the modem wait neither waited for it nor
    // dropped its record.
    EXPECT_TRUE(channel.m_pCommThread.IsRecorded());
    // Without this release the next wait would never return.
    releaseComm.set_value();
    channel.WaitCommThread();
}

TEST(CommChannelThreads, AReplacedThreadIsWaitedForToo) {
    CCommChannel channel;
    channel.SetRun(1);
    std::atomic<int> ended{0};
    auto body = [&channel, &ended] {
        while (channel.GetRun() == 1) {
            std::this_thread::yield();
        }
        ++ended;
    };
    ASSERT_TRUE(channel.m_pCommThread.Start(body));
    // Run is still 1, so the first body cannot have ended: Start returns without waiting for it.
    ASSERT_TRUE(channel.m_pCommThread.Start(body)); // replaces the running one
    channel.SetRun(0);
    channel.WaitCommThread();
    // Both bodies count themselves on leaving, so 2 shows that the single wait covered the
    // replaced thread as well.
    EXPECT_EQ(ended, 2);
    EXPECT_FALSE(channel.m_pCommThread.IsRecorded());
}

} // namespace
} // namespace ruvo
