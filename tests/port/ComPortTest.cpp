// CComPort on real pseudo-terminal pairs: the fixed failure texts, opening and
// exclusivity, time-outs, the per-transfer block count, hang-up, line memory.

#include "MessageRecorder.h"
#include "PtyPair.h"

#include "base/Cp932.h"
#include "port/ComPort.h"
#include "port/PortConfigDialog.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <grp.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace ruvo {
namespace {

using test::MessageRecorder;
using test::PtyPair;

// Opens a real pseudo-terminal pair for each test and enters its slave path in the shared port map
// as COM 3, so that a fresh CComPort can open it by number while the test plays the far end of the
// line through the master. Failure texts go to the recorder instead of a user, and tests compare
// them in UTF-8. The port map and the table of ports outlive a test, so teardown closes the ports
// first and then clears the map entries.
class ComPortTest : public ::testing::Test {
protected:
    static constexpr WORD kPort = 3;

    // Clearing the found devices first keeps an adapter plugged into the test machine from
    // answering to a number. OpenOfNonTtyFileFails needs this, as it expects COM7 to have no
    // device.
    void SetUp() override {
        ASSERT_TRUE(m_pty.Ok());
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(kPort, m_pty.SlavePath());
    }
    void TearDown() override {
        m_port.Close();
        GetComPort(kPort).Close();
        GetPortMap().ClearEntries();
    }

    std::vector<std::string> Texts() const { return m_recorder.TextsUtf8(); }

    // Members are destroyed in reverse order, so the port goes first and the recorder last. A
    // message put up while the port is being destroyed still finds its recorder.
    MessageRecorder m_recorder;
    PtyPair m_pty{PtyPair::Line::AsOpened};
    CComPort m_port;
};

// The number is written without padding: 5 gives the same text that the OpenMissing row of
// ClosedPortFailureTable spells out.
std::string OpenErrorText(int n) {
    return "　COM  " + std::to_string(n) + "  オープンエラー　！！　";
}

// The rows share one port that never opens. Those that call Open stand last because Open stores
// the number it was given even when it fails.
TEST_F(ComPortTest, ClosedPortFailureTable) {
    struct Case {
        const char* name;
        std::function<BOOL(CComPort&)> call;
        BOOL result;
        const char* text; // nullptr: no message
    };
    // The lambdas hold these by reference. The one-argument block calls take the thread's count,
    // 1024 by default, which is far more than these 8 bytes, so the closed port has to refuse
    // before it touches the buffer.
    BYTE byte = 0;
    char block[8] = {};
    const std::vector<Case> cases = {
        {"SetState", [](CComPort& p) { return p.SetState(); }, 0, "　Set State　！！　"},
        {"SetTimeouts", [](CComPort& p) { return p.SetTimeouts(); }, 0, "　Set Time Out　！！　"},
        {"WriteBlock", [&](CComPort& p) { return p.WriteBlock(block); }, 0,
         "　Write Block Error　！！　"},
        {"WriteBlockN", [&](CComPort& p) { return p.WriteBlock(block, 3); }, 0,
         "　Write Block Error　！！　"},
        {"ReadBlock", [&](CComPort& p) { return p.ReadBlock(block); }, 0,
         "　Read Block Error　！！　"},
        {"ReadBlockN", [&](CComPort& p) { return p.ReadBlock(block, 3); }, 0,
         "　Read Block Error　！！　"},
        {"ConfigDialog", [](CComPort& p) { return p.ConfigDialog(); }, 0,
         "　Com Config Error　！！　"},
        {"WriteByte", [&](CComPort& p) { return p.WriteByte(&byte); }, 0, nullptr},
        {"ReadByte", [&](CComPort& p) { return p.ReadByte(&byte); }, 0, nullptr},
        {"Purge", [](CComPort& p) { return p.Purge(); }, 1, nullptr},
        {"Close", [](CComPort& p) { return p.Close(); }, 1, nullptr},
        {"Open0", [](CComPort& p) { return p.Open(0); }, 0, "　Com Port No が不正です　！！　"},
        {"OpenMissing", [](CComPort& p) { return p.Open(5); }, 0,
         "　COM  5  オープンエラー　！！　"},
    };
    // The lambdas run only inside the loop, so setting this entry after the table is built is
    // still in time for OpenMissing.
    GetPortMap().SetEntry(5, "/nonexistent/ttyRuvo5");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        m_recorder.Clear();
        EXPECT_EQ(c.call(m_port), c.result);
        if (c.text == nullptr) {
            EXPECT_EQ(m_recorder.Count(), 0u);
        } else {
            // This must be an ASSERT, because the next line indexes the first request and would
            // read past the end of an empty list.
            ASSERT_EQ(Texts(), std::vector<std::string>{c.text});
            const MessageRequest request = m_recorder.Requests()[0];
            EXPECT_EQ(request.caption, Cp932(u8"　ＣＯＭ　ＥＲＲＯＲ　"));
            EXPECT_EQ(request.icon, MsgIcon::Stop);
            EXPECT_TRUE(request.systemModal);
            EXPECT_EQ(request.buttons, MsgButtons::Ok);
        }
        EXPECT_FALSE(m_port.IsOpen());
    }
    // Asking for the count also stores it as the calling thread's block size. On a closed port it
    // is 0, so the default of 1024 is gone on the next line.
    EXPECT_EQ(m_port.GetInQueueCount(), 0);
    EXPECT_EQ(m_port.GetBlockSize(), 0);
}

// A new port carries number 1. Open stores the number before it judges it, so a refused Open(0)
// leaves 0 behind and not the earlier 1.
TEST_F(ComPortTest, OpenRecordsNumberFirstAndZeroIsRefused) {
    EXPECT_EQ(m_port.GetPortNo(), 1);
    EXPECT_FALSE(m_port.Open(0));
    EXPECT_EQ(m_port.GetPortNo(), 0);
    EXPECT_EQ(m_port.LastError().kind, PortErrorKind::CallerError);
}

TEST_F(ComPortTest, OpenMissingDeviceKeepsReason) {
    GetPortMap().SetEntry(5, "/nonexistent/ttyRuvo5");
    EXPECT_FALSE(m_port.Open(5));
    EXPECT_EQ(Texts(), std::vector<std::string>{OpenErrorText(5)});
    // Kept as a copy because the ReadByte below replaces what LastError returns, while the open's
    // own reason is still to be compared with this message.
    const PortError error = m_port.LastError();
    EXPECT_EQ(error.kind, PortErrorKind::OsError);
    EXPECT_EQ(error.err, ENOENT);
    EXPECT_NE(error.message.find("/nonexistent/ttyRuvo5"), std::string::npos);
    // A thread that reads the closed port meanwhile changes LastError, not
    // the open's own reason; the next open that goes well clears it.
    BYTE byte = 0;
    EXPECT_FALSE(m_port.ReadByte(&byte));
    EXPECT_EQ(m_port.LastError().kind, PortErrorKind::CallerError);
    EXPECT_EQ(m_port.LastOpenError().err, ENOENT);
    EXPECT_EQ(m_port.LastOpenError().message, error.message);
    // A read of the closed port just before an open that goes well is no
    // reason of that open.
    GetPortMap().SetEntry(5, "loop");
    EXPECT_FALSE(m_port.ReadByte(&byte));
    ASSERT_TRUE(m_port.Open(5));
    EXPECT_FALSE(m_port.LastOpenError().IsError());
}

// Two different causes lead to the same text: COM7 has no device at all, while /dev/null exists
// but is not a terminal.
TEST_F(ComPortTest, OpenOfNonTtyFileFails) {
    EXPECT_FALSE(m_port.Open(7)); // COM7 has no device
    EXPECT_EQ(Texts(), std::vector<std::string>{OpenErrorText(7)});
    m_recorder.Clear();
    GetPortMap().SetEntry(8, "/dev/null");
    EXPECT_FALSE(m_port.Open(8));
    EXPECT_EQ(Texts(), std::vector<std::string>{OpenErrorText(8)});
    EXPECT_FALSE(m_port.IsOpen());
}

// Opening an open port returns false but puts up no message and leaves the first open untouched.
// The byte that reaches the master shows that the handle still works.
TEST_F(ComPortTest, SecondOpenOfSameObjectFailsQuietly) {
    ASSERT_TRUE(m_port.Open(kPort));
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_EQ(m_port.DevicePath(), m_pty.SlavePath());
    EXPECT_FALSE(m_port.Open(kPort));
    EXPECT_EQ(m_recorder.Count(), 0u);
    EXPECT_TRUE(m_port.IsOpen());
    const BYTE b = 0x5a;
    EXPECT_TRUE(m_port.WriteByte(&b));
    EXPECT_EQ(m_pty.ReadMaster(1), "\x5a");
}

TEST_F(ComPortTest, OpenIsExclusiveAgainstOtherObjectsAndProcesses) {
    ASSERT_TRUE(m_port.Open(kPort));
    CComPort other;
    EXPECT_FALSE(other.Open(kPort));
    EXPECT_EQ(Texts(), std::vector<std::string>{OpenErrorText(kPort)});
    EXPECT_EQ(other.LastError().err, EBUSY);

    // Another program (even root, which TIOCEXCL does not stop) cannot lock it.
    const int fd = ::open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    // Without root rights the open itself may already be refused, which is exclusion enough. Only
    // when it succeeds is there a descriptor on which to try the lock.
    if (fd >= 0) {
        // A flock lock belongs to the open file description, not to the process, so this second
        // descriptor conflicts with the port's lock just as one in another program would.
        EXPECT_NE(::flock(fd, LOCK_EX | LOCK_NB), 0);
        ::close(fd);
    }
    // After Close the device is free again.
    EXPECT_TRUE(m_port.Close());
    m_recorder.Clear();
    EXPECT_TRUE(other.Open(kPort));
    EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(ComPortTest, OpenFailsWhileAnotherProgramHoldsTheDevice) {
    const int fd = ::open(m_pty.SlavePath().c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    ASSERT_GE(fd, 0);
    // Taking the lock on a separate descriptor plays the other program. Open has to respect a lock
    // it did not take itself and fail with the usual text.
    ASSERT_EQ(::flock(fd, LOCK_EX | LOCK_NB), 0);
    EXPECT_FALSE(m_port.Open(kPort));
    EXPECT_EQ(Texts(), std::vector<std::string>{OpenErrorText(kPort)});
    ::close(fd);
}

TEST_F(ComPortTest, DestroyingAnOpenPortClosesIt) {
    {
        // Leaving the block runs the destructor with the port still open. If it kept the device,
        // the open below would fail and leave a message.
        CComPort scoped;
        ASSERT_TRUE(scoped.Open(kPort));
    }
    EXPECT_TRUE(m_port.Open(kPort));
    EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(ComPortTest, BytesPassBothWays) {
    ASSERT_TRUE(m_port.Open(kPort));
    // The length is passed because the text starts with a zero byte: 7 control or high bytes and 5
    // of " text" make 12. CR, LF, 0x11 and 0x13 are among those a terminal may translate or act
    // on, so they show that the line is raw.
    const std::string out("\x00\x01\r\n\xff\x11\x13 text", 12);
    m_port.SetBlockSize(static_cast<WORD>(out.size()));
    EXPECT_TRUE(m_port.WriteBlock(out.data()));
    EXPECT_EQ(m_pty.ReadMaster(out.size()), out);

    const std::string in("\r\n\x03\x00\x7f\x80", 6);
    ASSERT_TRUE(m_pty.WriteMaster(in));
    ASSERT_TRUE(m_port.WaitForData(5000));
    // The count may lag a byte behind the first arrival; read what is there.
    std::string got;
    // If a byte is lost, WaitForData gives up after 5 seconds and the comparison below fails,
    // instead of the loop running forever.
    while (got.size() < in.size() && m_port.WaitForData(5000)) {
        // The call also sets this thread's block size to n, and the ReadBlock without a count
        // below relies on that. The chunk must therefore be exactly n bytes long.
        const WORD n = m_port.GetInQueueCount();
        EXPECT_EQ(m_port.GetBlockSize(), n);
        std::string chunk(n, '\0');
        ASSERT_TRUE(m_port.ReadBlock(chunk.data()));
        got += chunk;
    }
    EXPECT_EQ(got, in);
    EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(ComPortTest, ReadsEndByTheStoredTimeouts) {
    ASSERT_TRUE(m_port.Open(kPort));
    BYTE b = 0;
    // The default time-outs are a constant of 10 ms plus 10 ms per byte asked for, so one byte
    // waits 10 + 1 * 10 = 20 ms.
    EXPECT_FALSE(m_port.ReadByte(&b)); // idle line: gives up (after about 20 ms)

    ASSERT_TRUE(m_pty.WriteMaster("ab"));
    ASSERT_TRUE(m_port.WaitForData(5000));
    char block[4] = {};
    size_t done = 0;
    // Four asked, two come: the read ends by time-out and still succeeds.
    EXPECT_TRUE(m_port.ReadBlock(block, 4, &done));
    // Both bytes were written at once, but allow the second to come late.
    if (done == 1) {
        // The second read asks for 3 bytes, since one of the four places is already filled, and
        // writes behind that first byte.
        size_t more = 0;
        EXPECT_TRUE(m_port.ReadBlock(block + 1, 3, &more));
        done += more;
    }
    EXPECT_EQ(done, 2u);
    EXPECT_EQ(std::string(block, 2), "ab");
    EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(ComPortTest, PurgeDiscardsReceivedBytes) {
    ASSERT_TRUE(m_port.Open(kPort));
    ASSERT_TRUE(m_pty.WriteMaster("stale"));
    ASSERT_TRUE(m_port.WaitForData(5000));
    EXPECT_TRUE(m_port.Purge());
    EXPECT_EQ(m_port.GetInQueueCount(), 0);
    ASSERT_TRUE(m_pty.WriteMaster("x"));
    BYTE b = 0;
    ASSERT_TRUE(m_port.WaitForData(5000));
    EXPECT_TRUE(m_port.ReadByte(&b));
    EXPECT_EQ(b, 'x');
}

// The count of a block transfer belongs to the thread that set it.
TEST_F(ComPortTest, BlockCountsOfTwoThreadsNeverMix) {
    // Both writers share one port but set different counts. Were the count shared, one thread's 5
    // could be applied to the other's block of 3.
    ASSERT_TRUE(m_port.Open(kPort));
    constexpr int kRounds = 1500;
    const std::string small(3, 'a');
    const std::string large(5, 'b');
    // 1500 rounds of 3 + 5 bytes make 12000 bytes.
    const size_t total = kRounds * (small.size() + large.size());

    std::string received;
    // The master has to be drained while the writers run. A pseudo-terminal buffers only a limited
    // amount, and with write time-outs of 0 the writers could wait on a full line without end.
    std::thread farEnd([&] { received = m_pty.ReadMaster(total, std::chrono::seconds(30)); });
    auto writer = [&](const std::string& block) {
        for (int i = 0; i < kRounds; ++i) {
            m_port.SetBlockSize(static_cast<WORD>(block.size()));
            // Yielding between setting the count and using it gives the other thread its best
            // chance to set its own count in between.
            std::this_thread::yield();
            EXPECT_TRUE(m_port.WriteBlock(block.data()));
        }
    };
    std::thread t1(writer, small);
    std::thread t2(writer, large);
    t1.join();
    t2.join();
    farEnd.join();
    ASSERT_EQ(received.size(), total);
    // Exactly the expected total was read above, so surplus bytes would show only here.
    EXPECT_TRUE(m_pty.MasterQuiet(std::chrono::milliseconds(100)));
    // Whole blocks: runs of 'a' are multiples of 3, runs of 'b' of 5.
    size_t i = 0;
    // Blocks of one letter may follow each other, so a run can hold several: "aaa", "bbbbb",
    // "aaa", "aaa" gives runs of 3, 5 and 6. A torn block would leave a run such as 2.
    while (i < received.size()) {
        size_t j = i;
        while (j < received.size() && received[j] == received[i]) {
            ++j;
        }
        EXPECT_EQ((j - i) % (received[i] == 'a' ? 3 : 5), 0u) << "at " << i;
        i = j;
    }
    EXPECT_EQ(std::count(received.begin(), received.end(), 'a'), kRounds * 3);
}

TEST_F(ComPortTest, HangUpFailsReadsAndWritesWithoutSpinning) {
    ASSERT_TRUE(m_port.Open(kPort));
    m_pty.CloseMaster();
    BYTE b = 0x41;
    EXPECT_FALSE(m_port.ReadByte(&b));
    EXPECT_FALSE(m_port.WriteByte(&b));
    EXPECT_EQ(m_port.LastError().err, EIO);
    char block[16] = {};
    EXPECT_FALSE(m_port.WriteBlock(block, sizeof block));
    EXPECT_FALSE(m_port.ReadBlock(block, sizeof block));
    // The system reports a hung-up terminal as ready to read. WaitForData must still answer false,
    // or a caller that reads whenever it returns true would loop on data that never comes.
    for (int i = 0; i < 20; ++i) {
        EXPECT_FALSE(m_port.WaitForData(10));
        EXPECT_EQ(m_port.GetInQueueCount(), 0);
    }
    // A hang-up does not close the port by itself. It stays open, with its calls failing, until
    // Close is called.
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_TRUE(m_port.Close());
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(ComPortTest, HangUpEndsABlockedRead) {
    ASSERT_TRUE(m_port.Open(kPort));
    // GetTimeouts returns the stored record by reference, and SetTimeouts then puts it into
    // effect. With all five values 0 the read has no time limit, so only the hang-up can end it.
    m_port.GetTimeouts() = COMMTIMEOUTS{0, 0, 0, 0, 0}; // wait without bound
    ASSERT_TRUE(m_port.SetTimeouts());
    // Starts at -1 so that a failed read, 0, cannot be confused with a result that was never
    // written.
    std::atomic<int> result{-1};
    std::thread reader([&] {
        char block[8];
        result = m_port.ReadBlock(block, sizeof block);
    });
    // Whether or not the reader is already inside the read, it must fail.
    m_pty.CloseMaster();
    reader.join();
    EXPECT_EQ(result, 0);
}

TEST_F(ComPortTest, CloseEndsABlockedRead) {
    ASSERT_TRUE(m_port.Open(kPort));
    m_port.GetTimeouts() = COMMTIMEOUTS{0, 0, 0, 0, 0};
    ASSERT_TRUE(m_port.SetTimeouts());
    std::atomic<int> result{-1};
    // Tells only that the thread is about to read, so Close may come just before the read or in
    // the middle of it. Both must give 0. A read that starts after Close puts up the closed-port
    // text, so an empty recorder cannot be expected here.
    std::atomic<bool> started{false};
    std::thread reader([&] {
        char block[8];
        started = true;
        result = m_port.ReadBlock(block, sizeof block);
    });
    while (!started) {
        std::this_thread::yield();
    }
    EXPECT_TRUE(m_port.Close());
    reader.join();
    EXPECT_EQ(result, 0);
    EXPECT_FALSE(m_port.IsOpen());
}

TEST_F(ComPortTest, ModemLinesOfAPseudoTerminalReadZeroAndRequestsAreKept) {
    ASSERT_TRUE(m_port.Open(kPort));
    EXPECT_EQ(m_port.GetRts(), 0);
    EXPECT_EQ(m_port.GetDtr(), 0); // DTR is up by the DCB, the request is not
    // GetRts and GetDtr return what was last requested, not the state of the line. The call fails
    // because a pseudo-terminal has no such line, yet the request is kept and reads back as 1.
    EXPECT_FALSE(m_port.SetRts(1));
    EXPECT_EQ(m_port.GetRts(), 1);
    EXPECT_EQ(m_port.LastError().kind, PortErrorKind::Unsupported);
    EXPECT_FALSE(m_port.SetDtr(1));
    EXPECT_EQ(m_port.GetDtr(), 1);
    EXPECT_FALSE(m_port.ReadModemStatus()); // no lines, and there never will be
    // Joining the four with | gives 0 only if every one of them is 0.
    EXPECT_EQ(m_port.GetCts() | m_port.GetDsr() | m_port.GetRing() | m_port.GetRlsd(), 0);
    EXPECT_FALSE(m_port.CtsChanged());
    EXPECT_EQ(m_recorder.Count(), 0u);
}

// A request on a closed port fails as well but is stored, and raising and then lowering RTS shows
// that the latest one wins.
TEST_F(ComPortTest, ClosedPortRemembersLineRequests) {
    EXPECT_FALSE(m_port.SetRts(1));
    EXPECT_EQ(m_port.GetRts(), 1);
    EXPECT_FALSE(m_port.SetDtr(1));
    EXPECT_EQ(m_port.GetDtr(), 1);
    EXPECT_FALSE(m_port.SetRts(0));
    EXPECT_EQ(m_port.GetRts(), 0);
    m_port.ReadModemStatus();
    EXPECT_EQ(m_port.GetCts(), 0);
    EXPECT_EQ(m_recorder.Count(), 0u);
}

TEST_F(ComPortTest, ClosedPortWaitForDataReturnsFalse) {
    EXPECT_FALSE(m_port.WaitForData(5));
    EXPECT_FALSE(m_port.WaitForData(0));
}

TEST_F(ComPortTest, DefaultRecords) {
    const COMMCONFIG& config = m_port.GetCommConfig();
    EXPECT_EQ(config.dwSize, 52u);
    EXPECT_EQ(config.wVersion, 0x100);
    const DCB& dcb = config.dcb;
    EXPECT_EQ(dcb.DCBlength, 28u);
    EXPECT_EQ(dcb.BaudRate, 9600u);
    DWORD flags = 0;
    static_assert(sizeof flags == 4);
    // Bit fields have no address, so the flag word is copied whole from byte 8, behind the 4-byte
    // DCBlength and the 4-byte BaudRate.
    std::memcpy(&flags, reinterpret_cast<const char*>(&dcb) + 8, 4);
    // 0x11 sets bit 0, fBinary, and bit 4, the low bit of fDtrControl, which is DTR enabled. Flow
    // control and parity checking are all off.
    EXPECT_EQ(flags, 0x11u);
    EXPECT_EQ(dcb.XonLim, 2048);
    EXPECT_EQ(dcb.XoffLim, 512);
    EXPECT_EQ(dcb.ByteSize, 8);
    EXPECT_EQ(dcb.Parity, 0);
    // A code, not a count: 0 means one stop bit, 1 means one and a half and 2 means two, as the
    // ParamText table shows.
    EXPECT_EQ(dcb.StopBits, 0);
    EXPECT_EQ(dcb.XonChar, 0x11);
    EXPECT_EQ(dcb.XoffChar, 0x13);
    const COMMTIMEOUTS& t = m_port.GetTimeouts();
    EXPECT_EQ(t.ReadIntervalTimeout, 100u);
    EXPECT_EQ(t.ReadTotalTimeoutMultiplier, 10u);
    EXPECT_EQ(t.ReadTotalTimeoutConstant, 10u);
    EXPECT_EQ(t.WriteTotalTimeoutMultiplier, 0u);
    EXPECT_EQ(t.WriteTotalTimeoutConstant, 0u);
    EXPECT_EQ(m_port.GetBlockSize(), 1024);
}

// The count is kept per thread and per port: neither a new thread on this port nor another port on
// this thread sees the 7.
TEST_F(ComPortTest, BlockSizeBelongsToTheCallingThread) {
    m_port.SetBlockSize(7);
    WORD seen = 0;
    std::thread([&] { seen = m_port.GetBlockSize(); }).join();
    EXPECT_EQ(seen, 1024);
    EXPECT_EQ(m_port.GetBlockSize(), 7);
    CComPort other;
    EXPECT_EQ(other.GetBlockSize(), 1024);
}

TEST_F(ComPortTest, CopySettingsTakesRecordsButNotHandleOrNumber) {
    CComPort from;
    from.GetDcb().BaudRate = 19200;
    from.GetDcb().Parity = EVENPARITY;
    from.GetTimeouts().ReadIntervalTimeout = 7;
    ASSERT_TRUE(m_port.Open(kPort));
    m_port.CopySettings(from);
    EXPECT_TRUE(m_port.IsOpen());
    EXPECT_FALSE(from.IsOpen());
    // The source port still has its default number 1, so a number copied along with the settings
    // would show up as 1 instead of 3.
    EXPECT_EQ(m_port.GetPortNo(), kPort);
    EXPECT_EQ(m_port.GetDcb().BaudRate, 19200u);
    EXPECT_EQ(m_port.GetDcb().Parity, EVENPARITY);
    EXPECT_EQ(m_port.GetTimeouts().ReadIntervalTimeout, 7u);
    EXPECT_EQ(m_port.GetCommConfig().dwSize, 52u);
}

TEST_F(ComPortTest, FlowKindTable) {
    struct Case {
        DWORD rts;
        DWORD outX;
        DWORD inX;
        DWORD cts;
        WORD kind;
    };
    // RTS handshake gives 2 even when X is set as well. Without it, X counts as 1 only if both
    // fOutX and fInX are set; one direction alone, or CTS alone, gives 0.
    const Case cases[] = {
        {RTS_CONTROL_DISABLE, 0, 0, 0, 0},   {RTS_CONTROL_HANDSHAKE, 1, 1, 0, 2},
        {RTS_CONTROL_HANDSHAKE, 0, 0, 1, 2}, {RTS_CONTROL_ENABLE, 1, 1, 0, 1},
        {RTS_CONTROL_DISABLE, 1, 0, 0, 0},   {RTS_CONTROL_DISABLE, 0, 1, 0, 0},
        {RTS_CONTROL_DISABLE, 0, 0, 1, 0},
    };
    for (const Case& c : cases) {
        DCB& dcb = m_port.GetDcb();
        dcb.fRtsControl = c.rts;
        dcb.fOutX = c.outX;
        dcb.fInX = c.inX;
        dcb.fOutxCtsFlow = c.cts;
        EXPECT_EQ(m_port.GetFlowKind(), c.kind) << c.rts << c.outX << c.inX << c.cts;
    }
}

TEST_F(ComPortTest, ParamText) {
    // A closed port yields this fixed text whatever its settings are, so the port is opened before
    // the table runs.
    EXPECT_STREQ(m_port.GetParamText(), " Invalid Com Port !!");
    ASSERT_TRUE(m_port.Open(kPort));
    EXPECT_EQ(Cp932ToUtf8(m_port.GetParamText()),
              " Baud= 9600,  Data= 8,  Parity= なし,  Stop= 1,  Flow= なし");
    struct Case {
        DWORD baud;
        BYTE size;
        BYTE parity;
        BYTE stop;
        DWORD rts;
        DWORD x;
        const char* text;
    };
    // In the second row RTS handshake, 2, wins over X. In the last row the unknown parity 5 and
    // stop code 3 print as "?", while the data size 9 is printed as it stands.
    const Case cases[] = {
        {115200, 7, 1, 2, 0, 1, " Baud= 115200,  Data= 7,  Parity= 奇数,  Stop= 2,  Flow= X"},
        {300, 5, 2, 1, 2, 1, " Baud= 300,  Data= 5,  Parity= 偶数,  Stop= 1.5,  Flow= ﾊｰﾄﾞ"},
        {9600, 8, 3, 0, 0, 0, " Baud= 9600,  Data= 8,  Parity= ﾏｰｸ,  Stop= 1,  Flow= なし"},
        {9600, 8, 4, 0, 0, 0, " Baud= 9600,  Data= 8,  Parity= ｽﾍﾟｰｽ,  Stop= 1,  Flow= なし"},
        {9600, 9, 5, 3, 0, 0, " Baud= 9600,  Data= 9,  Parity= ?,  Stop= ?,  Flow= なし"},
    };
    for (const Case& c : cases) {
        // The text is built from the stored record, so edits show at once without SetState, even
        // values a device would refuse.
        DCB& dcb = m_port.GetDcb();
        dcb.BaudRate = c.baud;
        dcb.ByteSize = c.size;
        dcb.Parity = c.parity;
        dcb.StopBits = c.stop;
        dcb.fRtsControl = c.rts;
        dcb.fOutX = dcb.fInX = c.x;
        EXPECT_EQ(Cp932ToUtf8(m_port.GetParamText()), c.text);
    }
}

// The installed dialog as the port layer sees it: it records the port it was
// asked for, edits the DCB and answers what the test sets.
struct ConfigDialogStandIn : PortConfigDialog {
    // The baud rate is changed before the answer is given, so a refused dialog has edited the
    // record too and the test can see whether that edit remains.
    bool Edit(WORD portNo, DCB& dcb) override {
        askedFor = portNo;
        dcb.BaudRate = 4800;
        return answer;
    }
    WORD askedFor = 0;
    bool answer = false;
};

TEST_F(ComPortTest, ConfigDialogRunsTheInstalledDialogAndAppliesOnAccept) {
    ASSERT_TRUE(m_port.Open(kPort));
    // With the port open and no dialog installed the call fails silently, whereas on a closed port
    // it puts up a text.
    EXPECT_FALSE(m_port.ConfigDialog()); // no dialog installed
    EXPECT_EQ(m_recorder.Count(), 0u);

    ConfigDialogStandIn dialog;
    SetPortConfigDialog(&dialog);
    // A refused dialog makes the call return false, but nothing restores the record: the 4800
    // written by Edit stays in the port.
    EXPECT_FALSE(m_port.ConfigDialog());
    EXPECT_EQ(dialog.askedFor, kPort);
    EXPECT_EQ(m_port.GetDcb().BaudRate, 4800u); // as the dialog left it
    dialog.answer = true;
    m_port.GetDcb().fOutxDsrFlow = 1; // rejected by SetState: still accepted
    // The result tells whether the dialog was accepted, not whether the device took the settings.
    // A caller has to look at LastError for that.
    EXPECT_TRUE(m_port.ConfigDialog());
    EXPECT_EQ(m_port.LastError().kind, PortErrorKind::Unsupported);
    // The dialog is a local object and the port layer holds a pointer to it, so it is uninstalled
    // before the object goes out of scope.
    SetPortConfigDialog(nullptr);
    EXPECT_EQ(m_recorder.Count(), 0u);
}

// Rejected settings do not undo an open. It returns true without a message, and both error records
// say Unsupported, so a non-empty LastOpenError does not mean that the port is closed.
TEST_F(ComPortTest, OpenSucceedsWhenTheDeviceRejectsTheSettings) {
    m_port.GetDcb().Parity = EVENPARITY; // a pseudo-terminal has no parity
    EXPECT_TRUE(m_port.Open(kPort));
    EXPECT_EQ(m_recorder.Count(), 0u);
    EXPECT_EQ(m_port.LastError().kind, PortErrorKind::Unsupported);
    EXPECT_EQ(m_port.LastOpenError().kind, PortErrorKind::Unsupported);
    EXPECT_FALSE(m_port.SetState());
}

// Lookups outside 1..24 never leave the table; they reach a port that cannot open.
TEST_F(ComPortTest, OutOfRangeNumbersReachANeverOpenPort) {
    CComPort& first = GetComPort(1);
    CComPort& last = GetComPort(24);
    for (WORD n : {WORD(0), WORD(25), WORD(65535)}) {
        CComPort& port = GetComPort(n);
        EXPECT_EQ(&port, &GetComPort(0));
        // The built-in < on pointers into unrelated objects has no specified result, while
        // std::less gives a total order. The port must lie before entry 1 or behind entry 24.
        const std::less<const CComPort*> before;
        EXPECT_TRUE(before(&port, &first) || before(&last, &port));
        EXPECT_FALSE(port.IsOpen());
    }
    CComPort& outside = GetComPort(25);
    EXPECT_FALSE(outside.Open(kPort)); // even a number that has a device
    EXPECT_EQ(Texts(), std::vector<std::string>{OpenErrorText(kPort)});
    m_recorder.Clear();
    EXPECT_FALSE(outside.Open(0));
    EXPECT_EQ(Texts(), std::vector<std::string>{"　Com Port No が不正です　！！　"});
    m_recorder.Clear();
    // Here the port is a normal one and only the number is out of range, so the message is the
    // open error for 25 and not the one for an invalid number.
    EXPECT_FALSE(GetComPort(4).Open(25)); // a table port asked for 25: no device
    EXPECT_EQ(Texts(), std::vector<std::string>{OpenErrorText(25)});
}

TEST(ComPortTable, EntriesAndGlobals) {
    for (WORD n = 1; n <= 24; ++n) {
        // The 24 ports lie next to each other in one array, so port n is n - 1 places behind port
        // 1.
        EXPECT_EQ(&GetComPort(n), &GetComPort(1) + (n - 1));
        EXPECT_FALSE(GetComPort(n).IsOpen());
    }
    EXPECT_EQ(GetMainComNo(), 1);
    EXPECT_EQ(GetSubComNo(), 2);
    std::atomic<WORD>& main = GetMainComNoPtr();
    SetMainComNo(7);
    EXPECT_EQ(main.load(), 7);
    SetSubComNo(9);
    EXPECT_EQ(GetSubComNoPtr().load(), 9);
    // These numbers belong to the whole process, so the defaults are put back for tests that run
    // later.
    SetMainComNo(1);
    SetSubComNo(2);
}

TEST(ComPortTable, PortName) {
    EXPECT_EQ(ComPortName(0), nullptr);
    EXPECT_STREQ(ComPortName(1), "COM1");
    // The pointer is kept across the next call on purpose. Code that needs a name for longer has
    // to copy it first.
    const char* name = ComPortName(24);
    EXPECT_STREQ(name, "COM24");
    ComPortName(65535);
    EXPECT_STREQ(name, "COM65535"); // one buffer, overwritten by the next call
}

TEST(ComPortTable, ErrorKinds) {
    // ENOTTY is the system's answer when a device does not know a request, so it counts as a
    // missing ability and not as a failure of the device.
    EXPECT_EQ(PortErrorKindOf(ENOTTY), PortErrorKind::Unsupported);
    EXPECT_EQ(PortErrorKindOf(EIO), PortErrorKind::OsError);
    EXPECT_EQ(PortErrorKindOf(EACCES), PortErrorKind::OsError);
    const PortError e = MakeOsError(ENOENT, "/dev/ttyUSB9");
    EXPECT_EQ(e.message, "/dev/ttyUSB9: No such file or directory");
}

struct GroupCase {
    const char* name;
    mode_t mode;
    bool rootGroup; // else the device group (dialout where there is one)
    bool joinHelps;
};

// GoogleTest finds this by argument type and prints the case name in its output; without it the
// struct would appear as raw bytes.
void PrintTo(const GroupCase& c, std::ostream* os) {
    *os << c.name;
}

class PermissionGroups : public ::testing::TestWithParam<GroupCase> {};

// A temporary file takes the place of a device node, since only its owner, group and mode matter
// here.
TEST_P(PermissionGroups, AreNamedOnlyWhereJoiningHelps) {
    const struct group* dialout = ::getgrnam("dialout");
    const gid_t deviceGroup = dialout ? dialout->gr_gid : 20;
    char path[] = "/tmp/ruvo-perm-XXXXXX";
    const int fd = ::mkstemp(path);
    ASSERT_GE(fd, 0);
    ::close(fd);
    const gid_t gid = GetParam().rootGroup ? 0 : deviceGroup;
    // Without root rights a file can be given only to a group the user belongs to, so the case is
    // skipped where that fails, after the file is removed.
    if (::chown(path, ::getuid(), gid) != 0) {
        ::unlink(path);
        GTEST_SKIP() << "cannot give a file to group " << gid;
    }
    // mkstemp creates the file with mode 0600, so the mode of the case has to be set explicitly.
    ASSERT_EQ(::chmod(path, GetParam().mode), 0);
    std::string expected;
    if (GetParam().joinHelps) {
        // A group id without an entry in the group database is expected as its number in text
        // form.
        const struct group* g = ::getgrgid(gid);
        expected = g ? g->gr_name : std::to_string(gid);
    }
    EXPECT_EQ(PermissionGroup(path), expected);
    ::unlink(path);
}

// A group is named only if it may both read and write and others may not already: 0660 qualifies,
// 0640 and 0666 do not. Root's group is never suggested, even with 0660.
INSTANTIATE_TEST_SUITE_P(Table, PermissionGroups,
                         ::testing::Values(GroupCase{"GroupMayReadAndWrite", 0660, false, true},
                                           GroupCase{"GroupMayReadOnly", 0640, false, false},
                                           GroupCase{"GroupMayNot", 0600, false, false},
                                           GroupCase{"OthersMayAlready", 0666, false, false},
                                           GroupCase{"RootsGroupOnly", 0660, true, false},
                                           GroupCase{"RootAlone", 0600, true, false}),
                         [](const ::testing::TestParamInfo<GroupCase>& info) {
                             // The case name becomes part of the test's name, so it must be unique
                             // in the table and use only letters, digits and underscores.
                             return std::string(info.param.name);
                         });

TEST(ComPortTable, NoGroupForAPathThatIsNotThere) {
    EXPECT_EQ(PermissionGroup("/nonexistent/ttyUSB0"), "");
}

} // namespace
} // namespace ruvo
