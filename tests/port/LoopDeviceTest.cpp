// The "loop" plug: bytes come back, RTS drives CTS, DTR drives DSR and DCD,
// and a reader can wait for data without spinning.

#include "MessageRecorder.h"

#include "port/ComPort.h"
#include "port/LoopDevice.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace ruvo {
namespace {

// Fixture that maps COM9 to a loop plug and opens it. The map is shared by the whole program, so
// TearDown clears the entries again; otherwise a later test would still find COM9 mapped to the
// plug.
class LoopTest : public ::testing::Test {
protected:
    static constexpr WORD kPort = 9;

    void SetUp() override {
        // An empty list of found devices keeps adapters plugged into the test machine out of the
        // map.
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(kPort, "loop");
        ASSERT_TRUE(m_port.Open(kPort));
    }
    void TearDown() override {
        m_port.Close();
        GetPortMap().ClearEntries();
    }

    // Declared before the port, so it is built first and destroyed last: it still exists while the
    // port is being destroyed.
    test::MessageRecorder m_recorder;
    CComPort m_port;
};

TEST_F(LoopTest, WrittenBytesComeBack) {
    // The explicit length is needed because the literal begins with a zero byte, which would
    // otherwise end the string at once. Two control bytes, five letters, CR, LF and 0xff make 10.
    const std::string out("\x00\x02hello\r\n\xff", 10);
    EXPECT_FALSE(m_port.WaitForData(0));
    ASSERT_TRUE(m_port.WriteBlock(out.data(), out.size()));
    ASSERT_TRUE(m_port.WaitForData(0));
    EXPECT_EQ(m_port.GetInQueueCount(), out.size());
    EXPECT_EQ(m_port.GetComStat().cbInQue, out.size());
    std::string in(out.size(), '\0');
    ASSERT_TRUE(m_port.ReadBlock(in.data()));
    EXPECT_EQ(in, out);
    BYTE b = 0;
    EXPECT_FALSE(m_port.ReadByte(&b)); // empty again: time-out
    const BYTE one = 0x7e;
    ASSERT_TRUE(m_port.WriteByte(&one));
    EXPECT_TRUE(m_port.ReadByte(&b));
    EXPECT_EQ(b, 0x7e);
}

TEST_F(LoopTest, WaitForDataWakesOnArrival) {
    std::thread writer([this] {
        const char byte = 'w';
        m_port.WriteBlock(&byte, 1);
    });
    // The byte may arrive before or during the wait, and both give true. Ten seconds is only the
    // upper bound for a slow machine.
    EXPECT_TRUE(m_port.WaitForData(10000));
    writer.join();
    EXPECT_EQ(m_port.GetInQueueCount(), 1);
}

TEST_F(LoopTest, ModemLinesFollowTheWiring) {
    // After Open: DTR up by the DCB (DSR, DCD on), RTS down (CTS off).
    m_port.ReadModemStatus();
    EXPECT_EQ(m_port.GetCts(), 0);
    EXPECT_EQ(m_port.GetDsr(), 1);
    EXPECT_EQ(m_port.GetRlsd(), 1);
    EXPECT_EQ(m_port.GetRing(), 0);
    // Changes are measured against the poll before. CTS was 0 and stays 0, so it has not changed,
    // while DSR and DCD went from 0 to 1 on this first poll.
    EXPECT_FALSE(m_port.CtsChanged());
    EXPECT_TRUE(m_port.DsrChanged());
    EXPECT_TRUE(m_port.RlsdChanged());

    EXPECT_TRUE(m_port.SetRts(1));
    m_port.ReadModemStatus();
    EXPECT_EQ(m_port.GetCts(), 1);
    EXPECT_TRUE(m_port.CtsChanged());
    EXPECT_FALSE(m_port.DsrChanged());
    // A second poll with nothing touched in between: the level stays 1 and the change mark goes
    // away.
    m_port.ReadModemStatus();
    EXPECT_EQ(m_port.GetCts(), 1);
    EXPECT_FALSE(m_port.CtsChanged());

    // DTR feeds two inputs, so this one call takes both DSR and DCD down.
    EXPECT_TRUE(m_port.SetDtr(0));
    EXPECT_EQ(m_port.GetDtr(), 0);
    m_port.ReadModemStatus();
    EXPECT_EQ(m_port.GetDsr(), 0);
    EXPECT_EQ(m_port.GetRlsd(), 0);
    EXPECT_TRUE(m_port.DsrChanged());

    // SetRts with a value other than 1 drops the line.
    EXPECT_TRUE(m_port.SetRts(2));
    // GetRts gives back the value passed in, 2, although the line itself is down. The level has to
    // be read at the other end of the wire, from CTS.
    EXPECT_EQ(m_port.GetRts(), 2);
    m_port.ReadModemStatus();
    EXPECT_EQ(m_port.GetCts(), 0);
}

TEST_F(LoopTest, LinesFollowTheControlModes) {
    DCB& dcb = m_port.GetDcb();
    // Editing the DCB does nothing to the lines until SetState applies it. Handshake mode then
    // raises RTS, seen as CTS 1, and the disabled DTR pulls DSR to 0.
    dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    dcb.fDtrControl = DTR_CONTROL_DISABLE;
    ASSERT_TRUE(m_port.SetState());
    m_port.ReadModemStatus();
    EXPECT_EQ(m_port.GetCts(), 1);
    EXPECT_EQ(m_port.GetDsr(), 0);
}

TEST_F(LoopTest, LinesKeepTheirLastPollAcrossClose) {
    EXPECT_TRUE(m_port.ReadModemStatus());
    ASSERT_EQ(m_port.GetDsr(), 1);
    m_port.Close();
    // The getter returns what the last poll stored, so closing alone does not alter it. The next
    // poll clears the line and counts that as a change from 1 to 0.
    EXPECT_EQ(m_port.GetDsr(), 1);
    EXPECT_FALSE(m_port.ReadModemStatus()); // closed: every line reads 0
    EXPECT_EQ(m_port.GetDsr(), 0);
    EXPECT_TRUE(m_port.DsrChanged());
}

TEST_F(LoopTest, CtsFlowHoldsTheWriterUntilRtsRises) {
    DCB& dcb = m_port.GetDcb();
    dcb.fOutxCtsFlow = 1; // RTS disabled: CTS stays down
    ASSERT_TRUE(m_port.SetState());
    std::atomic<bool> written{false};
    std::thread writer([&] {
        const char bytes[] = "held";
        EXPECT_TRUE(m_port.WriteBlock(bytes, 4));
        written = true;
    });
    EXPECT_FALSE(m_port.WaitForData(20));
    EXPECT_FALSE(written);
    // Raising RTS raises CTS through the plug and lets the held write go on. It has to come before
    // the join, which would otherwise wait for a writer that is still held.
    EXPECT_TRUE(m_port.SetRts(1));
    writer.join();
    EXPECT_TRUE(written);
    EXPECT_EQ(m_port.GetInQueueCount(), 4);
}

TEST_F(LoopTest, CloseReleasesAHeldWriter) {
    m_port.GetDcb().fOutxCtsFlow = 1;
    ASSERT_TRUE(m_port.SetState());
    // Starts at -1, which is neither of the two results checked for, so a value that was never
    // stored cannot pass as a failed write.
    std::atomic<int> result{-1};
    std::thread writer([&] {
        const char bytes[] = "x";
        result = m_port.WriteBlock(bytes, 1);
    });
    EXPECT_TRUE(m_port.Close());
    writer.join();
    EXPECT_EQ(result, 0);
}

// A write larger than the plug's buffer waits for the reader like a write to
// a cable: every byte arrives, in order, and the write reports all of them.
TEST_F(LoopTest, LargeWriteWaitsForTheReaderAndLosesNothing) {
    // More than four buffers full, so the writer has to wait for the reader several times before
    // it can finish.
    std::vector<char> out(4 * LoopDevice::kBufferSize + 777);
    for (size_t i = 0; i < out.size(); ++i) {
        // i * 7 alone repeats after 256 bytes, so a lost or swapped stretch of that length would
        // go unnoticed. The added i / 251 shifts the pattern: byte 0 is 0, while byte 256 is 1792
        // + 1, which is 1 as a char.
        out[i] = static_cast<char>(i * 7 + i / 251);
    }
    std::atomic<int> result{-1};
    std::atomic<size_t> written{0};
    std::thread writer([&] {
        size_t done = 0;
        result = m_port.WriteBlock(out.data(), out.size(), &done);
        written = done;
    });
    std::vector<char> in;
    std::vector<char> block(60000);
    size_t got = 0;
    while (in.size() < out.size() && m_port.WaitForData(60000) &&
           m_port.ReadBlock(block.data(), block.size(), &got)) {
        // A read may bring less than a full block, so just the first got bytes are taken; the rest
        // of block is left from earlier reads.
        in.insert(in.end(), block.begin(), block.begin() + static_cast<std::ptrdiff_t>(got));
    }
    if (in.size() < out.size()) {
        m_port.Close(); // releases a writer that still waits
    }
    writer.join();
    EXPECT_EQ(in.size(), out.size());
    EXPECT_EQ(result, 1);
    EXPECT_EQ(written, out.size());
    EXPECT_TRUE(in == out);
    EXPECT_EQ(m_port.GetErrors(), 0u);
}

TEST_F(LoopTest, WriteWithoutTimeOutWaitsUntilThereIsRoom) {
    std::vector<char> big(LoopDevice::kBufferSize + 10, 'z');
    std::atomic<int> result{-1};
    std::thread writer([&] { result = m_port.WriteBlock(big.data(), big.size()); });
    // The last ten bytes go in only once ten have been taken out.
    std::vector<char> first(10);
    size_t got = 0;
    size_t part = 0;
    // A read may return fewer bytes than asked for, so each one continues at offset got until ten
    // bytes are out.
    while (got < first.size() && m_port.WaitForData(60000) &&
           m_port.ReadBlock(first.data() + got, first.size() - got, &part)) {
        got += part;
    }
    if (got < first.size()) {
        // Without the ten bytes taken out the writer would stay blocked and the join below would
        // not return; closing the port ends its write.
        m_port.Close();
    }
    writer.join();
    EXPECT_EQ(got, first.size());
    EXPECT_EQ(result, 1);
    // Ten bytes more than the buffer went in and ten came out, so it is exactly full. The 16-bit
    // count stops at 0xFFFF, while cbInQue shows the real number.
    EXPECT_EQ(m_port.GetInQueueCount(), 0xFFFF);
    EXPECT_EQ(m_port.GetComStat().cbInQue, LoopDevice::kBufferSize);
}

TEST_F(LoopTest, WriteTimeOutEndsAWriteToAFullBufferWithWhatWentIn) {
    m_port.GetTimeouts().WriteTotalTimeoutConstant = 30;
    ASSERT_TRUE(m_port.SetTimeouts());
    std::vector<char> big(LoopDevice::kBufferSize + 10, 'z');
    size_t done = 0;
    // The call fails, yet done still tells how much was accepted: a full buffer, without the last
    // ten bytes.
    EXPECT_FALSE(m_port.WriteBlock(big.data(), big.size(), &done));
    EXPECT_EQ(done, LoopDevice::kBufferSize);
    EXPECT_EQ(m_port.LastError().err, ETIMEDOUT);
    EXPECT_EQ(m_port.GetInQueueCount(), 0xFFFF); // the 16-bit count saturates
    EXPECT_EQ(m_port.GetComStat().cbInQue, LoopDevice::kBufferSize);
    // Running out of time is not a line error: the ten bytes were never taken in, so no overrun is
    // flagged.
    EXPECT_EQ(m_port.GetErrors(), 0u);
    EXPECT_FALSE(m_port.WriteByte(reinterpret_cast<const BYTE*>("y"))); // still full
    // Purge throws the waiting bytes away, which makes room for the write that failed just before.
    EXPECT_TRUE(m_port.Purge());
    EXPECT_EQ(m_port.GetInQueueCount(), 0);
    EXPECT_TRUE(m_port.WriteByte(reinterpret_cast<const BYTE*>("y")));
}

TEST_F(LoopTest, CloseFailsAWriteThatWaitsForRoom) {
    std::vector<char> big(LoopDevice::kBufferSize + 1, 'z');
    std::atomic<int> result{-1};
    std::thread writer([&] { result = m_port.WriteBlock(big.data(), big.size()); });
    EXPECT_TRUE(m_port.WaitForData(60000)); // the buffer is full, one byte waits
    EXPECT_TRUE(m_port.Close());
    writer.join();
    EXPECT_EQ(result, 0);
}

TEST_F(LoopTest, OnePlugPerNumber) {
    CComPort other;
    EXPECT_FALSE(other.Open(kPort));
    // The refused second open has been reported exactly once.
    EXPECT_EQ(m_recorder.Count(), 1u);
    GetPortMap().SetEntry(kPort + 1, "loop");
    EXPECT_TRUE(other.Open(kPort + 1)); // another number: a plug of its own
    const char byte = 'q';
    ASSERT_TRUE(other.WriteBlock(&byte, 1));
    EXPECT_EQ(m_port.GetInQueueCount(), 0);
    EXPECT_EQ(other.GetInQueueCount(), 1);
    other.Close();
}

TEST_F(LoopTest, SetStateChecksTheDcb) {
    m_port.GetDcb().ByteSize = 9;
    EXPECT_FALSE(m_port.SetState());
    EXPECT_EQ(m_port.LastError().kind, PortErrorKind::CallerError);
    // The refused DCB did no lasting harm: once the size is back in range the same port accepts
    // it, here with mark parity as well.
    m_port.GetDcb().ByteSize = 7;
    m_port.GetDcb().Parity = MARKPARITY;
    EXPECT_TRUE(m_port.SetState());
}

} // namespace
} // namespace ruvo
