// The communication thread end to end: real pseudo-terminal pairs (the test
// plays the devices), the real port table, recording display sinks.

#include "receive/CommThread.h"
#include "Eventually.h"
#include "MessageRecorder.h"
#include "PtyPair.h"
#include "RecordingSink.h"
#include "base/Cp932.h"
#include "port/ComPort.h"
#include "port/PortMap.h"
#include "receive/CommChannel.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace ruvo {
namespace {

using namespace std::chrono_literals;
using test::Eventually;
using test::PaneState;
using test::PtyPair;
using test::RecordingSink;
using test::SinkRegistration;

void ResetChannel(CCommChannel& channel) {
    channel.SetRun(0);
    channel.WaitCommThread();
    channel.SetRun(1);
    channel.SetRxMode(RX_NORMAL);
    channel.SetDispMode(DISP_TEXT);
    channel.SetDispStop(0);
    channel.ClearRxText();
    channel.ResetTestCount();
}

class CommThreadTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(m_a.Ok() && m_b.Ok() && m_c.Ok());
        GetPortMap().ClearEntries();
        GetPortMap().SetEntry(1, m_a.SlavePath());
        GetPortMap().SetEntry(2, m_b.SlavePath());
        GetPortMap().SetEntry(3, m_c.SlavePath());
        SetMainComNo(1);
        SetSubComNo(2);
        ASSERT_TRUE(GetComPort(1).Open(1));
        ASSERT_TRUE(GetComPort(2).Open(2));
        ResetChannel(GetMainChannel());
        ResetChannel(GetSubChannel());
    }

    void TearDown() override {
        ResetChannel(GetMainChannel());
        ResetChannel(GetSubChannel());
        for (WORD n = 1; n <= 4; ++n) {
            GetComPort(n).Close();
        }
        GetPortMap().ClearEntries();
        SetMainComNo(1);
        SetSubComNo(2);
    }

    test::MessageRecorder m_recorder;
    RecordingSink m_rxSink;
    RecordingSink m_txSink;
    SinkRegistration m_rxRegistration{DisplayPane::Receive, &m_rxSink};
    SinkRegistration m_txRegistration{DisplayPane::Send, &m_txSink};
    PtyPair m_a; // COM1, the main port
    PtyPair m_b; // COM2, the sub port
    PtyPair m_c; // COM3
};

// ---- normal reception ----

const std::string kSample("A\r\n\x00\xb1\x7f", 6);
const std::string kSampleForms[4] = {
    "41 0d 0a 00 b1 7f ",
    "A <CR> <LF> <NUL> \xb1 <DEL> ",
    "A\r\n\xa5\xb1\x7f",
    "A * * \xa5 \xb1 * ",
};

std::string DispModeName(const ::testing::TestParamInfo<WORD>& info) {
    const char* const names[] = {"Hex", "Char", "Text", "Text2"};
    return names[info.param];
}

class DisplayModes : public CommThreadTest, public ::testing::WithParamInterface<WORD> {};

TEST_P(DisplayModes, ReceivedBytesAreShownInTheModesForm) {
    CCommChannel& main = GetMainChannel();
    main.SetDispMode(GetParam());
    main.StartCommThread();
    ASSERT_TRUE(m_a.WriteMaster(kSample));
    ASSERT_TRUE(m_rxSink.WaitForText(kSampleForms[GetParam()]));
    EXPECT_EQ(m_rxSink.State().limit, COMM_TEXT_LIMIT);
    EXPECT_EQ(m_rxSink.State().replaces, 0);
    EXPECT_EQ(main.GetRxData(), kSample);
    EXPECT_EQ(main.GetRxDataCopy(), kSample);
    for (WORD mode = DISP_HEX; mode <= DISP_TEXT2; ++mode) {
        EXPECT_EQ(main.GetDispText(mode), kSampleForms[mode]);
    }
    EXPECT_EQ(m_txSink.State().appends.size(), 0u);
}

INSTANTIATE_TEST_SUITE_P(AllModes, DisplayModes,
                         ::testing::Values(DISP_HEX, DISP_CHAR, DISP_TEXT, DISP_TEXT2),
                         DispModeName);

TEST_F(CommThreadTest, AStarterNeverRunsASecondThreadOnTheChannel) {
    CCommChannel& main = GetMainChannel();
    CCommChannel& sub = GetSubChannel();
    // Starts without a stop in between, of every kind: the thread running is
    // replaced, never joined by a second one.
    main.StartCommThread();
    main.StartCommThread();
    EXPECT_EQ(main.m_pCommThread.RunningCount(), 1u);
    main.StartLineMonitorMain();
    EXPECT_EQ(main.m_pCommThread.RunningCount(), 1u);
    sub.StartLineMonitorSub();
    sub.StartLineMonitorSub();
    EXPECT_EQ(sub.m_pCommThread.RunningCount(), 1u);
    // The one left is the newest: it forwards the sub port's data to the main
    // port and shows it in the receive pane.
    ASSERT_TRUE(m_b.WriteMaster("fwd"));
    ASSERT_TRUE(m_rxSink.WaitForText("fwd"));
    EXPECT_EQ(m_a.ReadMaster(3), "fwd");
}

TEST_F(CommThreadTest, ModeSwitchReplacesTheTextWithTheWholeHistory) {
    CCommChannel& main = GetMainChannel();
    main.SetDispMode(DISP_TEXT2);
    main.StartCommThread();
    ASSERT_TRUE(m_a.WriteMaster("AB"));
    ASSERT_TRUE(m_rxSink.WaitForText("A B "));
    ASSERT_TRUE(m_a.WriteMaster("C"));
    ASSERT_TRUE(m_rxSink.WaitForText("A B C "));
    main.SetDispMode(DISP_HEX);
    ASSERT_TRUE(m_rxSink.WaitForText("41 42 43 "));
    EXPECT_EQ(m_rxSink.State().replaces, 1);
    EXPECT_EQ(m_rxSink.State().start, 0u);
    ASSERT_TRUE(m_a.WriteMaster("D"));
    ASSERT_TRUE(m_rxSink.WaitForText("41 42 43 44 "));
    main.SetDispMode(DISP_CHAR);
    ASSERT_TRUE(m_rxSink.WaitForText("A B C D "));
}

TEST_F(CommThreadTest, MoreThanOneBufferWaitingIsSplitOverPasses) {
    // The loop plug holds any amount, so 25000 bytes can wait at once.
    GetPortMap().SetEntry(4, PORT_LOOP);
    ASSERT_TRUE(GetComPort(4).Open(4));
    SetMainComNo(4);
    CCommChannel& main = GetMainChannel();
    main.SetRxMode(9); // an unknown mode reads nothing
    main.StartCommThread();
    std::string data;
    for (int i = 0; i < 25000; ++i) {
        data += static_cast<char>('0' + i % 10);
    }
    ASSERT_TRUE(GetComPort(4).WriteBlock(data.data(), data.size()));
    main.SetRxMode(RX_NORMAL);
    ASSERT_TRUE(m_rxSink.WaitForText(data));
    const std::vector<std::string> appends = m_rxSink.State().appends;
    ASSERT_EQ(appends.size(), 3u);
    EXPECT_EQ(appends[0].size(), 10000u);
    EXPECT_EQ(appends[1].size(), 10000u);
    EXPECT_EQ(appends[2].size(), 5000u);
    EXPECT_EQ(main.GetRxData(), data);
}

TEST_F(CommThreadTest, MainPortChangeIsFollowedAtTheNextPass) {
    ASSERT_TRUE(GetComPort(3).Open(3));
    CCommChannel& main = GetMainChannel();
    main.StartCommThread();
    ASSERT_TRUE(m_a.WriteMaster("one"));
    ASSERT_TRUE(m_rxSink.WaitForText("one"));
    SetMainComNo(3);
    ASSERT_TRUE(m_c.WriteMaster("two"));
    ASSERT_TRUE(m_rxSink.WaitForText("onetwo"));
    ASSERT_TRUE(m_a.WriteMaster("old"));
    ASSERT_TRUE(m_c.WriteMaster("!"));
    ASSERT_TRUE(m_rxSink.WaitForText("onetwo!"));
    EXPECT_EQ(main.GetRxData(), "onetwo!");
}

// The thread sleeps without a time-out while nothing arrives; each change it
// must follow wakes it. Every case leaves the idle thread in a state that only
// the change can end, so a missing wake-up shows as a wait that times out.
TEST_F(CommThreadTest, AnIdleThreadFollowsEveryChangeAtOnce) {
    CCommChannel& main = GetMainChannel();
    ASSERT_TRUE(GetComPort(1).Close());
    main.StartCommThread(); // sleeps on a closed port: nothing but a wake-up ends that
    ASSERT_TRUE(GetComPort(1).Open(1));
    ASSERT_TRUE(m_a.WriteMaster("a"));
    ASSERT_TRUE(m_rxSink.WaitForText("a"));

    main.SetDispMode(DISP_HEX);
    ASSERT_TRUE(m_rxSink.WaitForText("61 "));

    main.SetRxMode(9); // sleeps on the wake-up alone
    main.SetRxMode(RX_NORMAL);
    ASSERT_TRUE(m_a.WriteMaster("b"));
    ASSERT_TRUE(m_rxSink.WaitForText("61 62 "));

    // The loop plug waits on a descriptor of its own beside the wake-up.
    GetPortMap().SetEntry(4, PORT_LOOP);
    ASSERT_TRUE(GetComPort(4).Open(4));
    SetMainComNo(4);
    const BYTE c = 'c';
    ASSERT_TRUE(GetComPort(4).WriteBlock(&c, 1));
    ASSERT_TRUE(m_rxSink.WaitForText("61 62 63 "));
    main.SetDispMode(DISP_TEXT);
    ASSERT_TRUE(m_rxSink.WaitForText("abc"));

    // A stop reaches a thread asleep on a loop plug, and one asleep on a
    // port that closed under it.
    main.SetRun(0);
    main.WaitCommThread();
    main.SetRun(1);
    main.StartCommThread();
    ASSERT_TRUE(GetComPort(4).Close());
    ASSERT_TRUE(GetComPort(4).Open(4));
    ASSERT_TRUE(GetComPort(4).WriteBlock(&c, 1));
    ASSERT_TRUE(m_rxSink.WaitForText("abcc"));
    ASSERT_TRUE(GetComPort(4).Close());
    main.SetRun(0);
    main.WaitCommThread();
    EXPECT_FALSE(main.m_pCommThread.IsRunning());
}

TEST_F(CommThreadTest, DataGatheredForThePaneNeverHoldsUpAChangeOrAStop) {
    // The pane says an update would wait an hour: after a shown block the
    // thread leaves what comes at the port until a change wakes it.
    m_rxSink.SetGatherMs(3600 * 1000);
    CCommChannel& main = GetMainChannel();
    main.StartCommThread();
    ASSERT_TRUE(m_a.WriteMaster("a"));
    ASSERT_TRUE(m_rxSink.WaitForText("a"));
    ASSERT_TRUE(m_a.WriteMaster("b"));
    main.SetDispMode(DISP_HEX); // followed at once, and what waited is read
    ASSERT_TRUE(m_rxSink.WaitForText("61 62 "));
    main.SetRun(0); // a stop ends the gathering at once
    main.WaitCommThread();
    EXPECT_FALSE(main.m_pCommThread.IsRunning());
}

TEST_F(CommThreadTest, ForwardedDataIsNeverGathered) {
    // In line monitor mode every block goes on at once, whatever the pane says.
    m_rxSink.SetGatherMs(3600 * 1000);
    m_txSink.SetGatherMs(3600 * 1000);
    GetMainChannel().StartLineMonitorMain();
    GetSubChannel().StartLineMonitorSub();
    for (const char* text : {"one", "two", "three"}) {
        const std::string block(text);
        ASSERT_TRUE(m_a.WriteMaster(block));
        EXPECT_EQ(m_b.ReadMaster(block.size()), block);
        ASSERT_TRUE(m_b.WriteMaster(block));
        EXPECT_EQ(m_a.ReadMaster(block.size()), block);
    }
    ASSERT_TRUE(m_txSink.WaitForText("onetwothree"));
    ASSERT_TRUE(m_rxSink.WaitForText("onetwothree"));
}

// ---- line monitor ----

TEST_F(CommThreadTest, LineMonitorForwardsBothWaysAlsoWithTheDisplayStopped) {
    CCommChannel& main = GetMainChannel();
    CCommChannel& sub = GetSubChannel();
    main.StartLineMonitorMain();
    sub.StartLineMonitorSub();

    ASSERT_TRUE(m_a.WriteMaster("hello"));
    EXPECT_EQ(m_b.ReadMaster(5), "hello");
    ASSERT_TRUE(m_b.WriteMaster("world"));
    EXPECT_EQ(m_a.ReadMaster(5), "world");
    ASSERT_TRUE(m_txSink.WaitForText("hello")); // main port data: the send pane
    ASSERT_TRUE(m_rxSink.WaitForText("world")); // sub port data: the receive pane

    main.SetDispStop(1);
    sub.SetDispStop(1);
    ASSERT_TRUE(m_a.WriteMaster("more"));
    EXPECT_EQ(m_b.ReadMaster(4), "more");
    ASSERT_TRUE(m_b.WriteMaster("back"));
    EXPECT_EQ(m_a.ReadMaster(4), "back");
    // A later block forwarded means the passes of those blocks are over.
    ASSERT_TRUE(m_a.WriteMaster("x"));
    EXPECT_EQ(m_b.ReadMaster(1), "x");
    ASSERT_TRUE(m_b.WriteMaster("y"));
    EXPECT_EQ(m_a.ReadMaster(1), "y");

    EXPECT_EQ(main.GetRxData(), "hello");
    EXPECT_EQ(main.GetRxDataCopy(), "hello");
    EXPECT_EQ(main.GetDispText(DISP_HEX), "68 65 6c 6c 6f ");
    EXPECT_EQ(sub.GetRxData(), "world");
    EXPECT_EQ(sub.GetRxDataCopy(), "world");
    EXPECT_EQ(m_txSink.State().text, "hello");
    EXPECT_EQ(m_txSink.State().appends.size(), 1u);
    EXPECT_EQ(m_rxSink.State().text, "world");
    EXPECT_EQ(m_rxSink.State().appends.size(), 1u);
    EXPECT_EQ(m_recorder.Count(), 0u);
}

// A message box service whose boxes stay up until the test dismisses them.
class HeldMessageBoxes : public MessageBoxService {
public:
    HeldMessageBoxes() : m_previous(GetMessageBoxService()) { SetMessageBoxService(this); }
    ~HeldMessageBoxes() override {
        Dismiss(1 << 30);
        SetMessageBoxService(m_previous);
    }

    MsgResult Show(const MessageRequest& request) override {
        std::unique_lock lock(m_mutex);
        m_requests.push_back(request);
        const std::size_t mine = m_requests.size();
        m_changed.notify_all();
        m_changed.wait(lock, [&] { return m_dismissed >= mine; });
        return MsgResult::Ok;
    }
    bool WaitShown(std::size_t count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_requests.size() >= count; });
    }
    void Dismiss(std::size_t count) {
        std::lock_guard lock(m_mutex);
        m_dismissed = count;
        m_changed.notify_all();
    }
    std::vector<MessageRequest> Requests() {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }

private:
    MessageBoxService* m_previous;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<MessageRequest> m_requests;
    std::size_t m_dismissed = 0;
};

TEST_F(CommThreadTest, ForwardingToAClosedPortShowsAnErrorPerBlockAndStopStillWorks) {
    HeldMessageBoxes boxes;
    ASSERT_TRUE(GetComPort(2).Close());
    CCommChannel& main = GetMainChannel();
    main.StartLineMonitorMain();

    ASSERT_TRUE(m_a.WriteMaster("x"));
    ASSERT_TRUE(boxes.WaitShown(1));
    const MessageRequest box = boxes.Requests()[0];
    EXPECT_EQ(box.text, Cp932(u8"　Write Block Error　！！　"));
    EXPECT_EQ(box.caption, Cp932(u8"　ＣＯＭ　ＥＲＲＯＲ　"));
    EXPECT_EQ(box.icon, MsgIcon::Stop);
    EXPECT_TRUE(box.systemModal);

    // The next block, read after the first box is dismissed, raises its own.
    ASSERT_TRUE(m_a.WriteMaster("y"));
    boxes.Dismiss(1);
    ASSERT_TRUE(boxes.WaitShown(2));
    // Stop while the thread sits in the second box.
    main.SetRun(0);
    boxes.Dismiss(2);
    main.WaitCommThread();
    EXPECT_FALSE(main.m_pCommThread.IsRecorded());
    EXPECT_EQ(boxes.Requests().size(), 2u);
    // The display goes on after a failed forward.
    EXPECT_EQ(main.GetRxData(), "xy");
    EXPECT_EQ(m_txSink.State().text, "xy");
}

// Fills the line from the port to the far end of the pseudo-terminal at
// slavePath (through a descriptor of the test's own) until it takes no more.
class FullLine {
public:
    explicit FullLine(const std::string& slavePath)
        : m_fd(::open(slavePath.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK)) {}
    ~FullLine() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    bool Ok() const { return m_fd >= 0; }
    void Fill() {
        const std::string block(4096, 'f');
        while (::write(m_fd, block.data(), block.size()) > 0) {
        }
    }
    bool Writable() const {
        pollfd fd{m_fd, POLLOUT, 0};
        return ::poll(&fd, 1, 0) > 0 && (fd.revents & POLLOUT) != 0;
    }

private:
    int m_fd;
};

TEST_F(CommThreadTest, StopEndsAForwardingWriteThatTheOtherDeviceHoldsUp) {
    // The test's descriptor is opened before the port takes the line for itself.
    ASSERT_TRUE(GetComPort(2).Close());
    FullLine subLine(m_b.SlavePath());
    ASSERT_TRUE(subLine.Ok());
    ASSERT_TRUE(GetComPort(2).Open(2));
    CCommChannel& main = GetMainChannel();
    main.StartLineMonitorMain(); // purges the sub port, so it is filled after
    subLine.Fill();

    // The device on the sub port takes nothing: the forwarding write sticks.
    ASSERT_TRUE(m_a.WriteMaster(std::string(8192, 'a')));
    ASSERT_TRUE(Eventually([&] {
        subLine.Fill();
        return main.GetForwardHold().IsHolding() && !subLine.Writable();
    }));

    main.SetRun(0);
    std::promise<void> stopped;
    std::future<void> done = stopped.get_future();
    std::thread stopper([&] {
        main.WaitCommThread();
        stopped.set_value();
    });
    const bool ended = done.wait_for(20s) == std::future_status::ready;
    // Should it not end, the far end takes the data, so that the test ends.
    while (done.wait_for(0s) != std::future_status::ready) {
        m_b.ReadMaster(1 << 20, 100ms);
    }
    stopper.join();
    ASSERT_TRUE(ended) << "the stop waited for the held write";
    EXPECT_FALSE(main.m_pCommThread.IsRecorded());
    EXPECT_FALSE(main.GetForwardHold().IsHolding());
    // The held port was closed to end the write; the main port is untouched.
    EXPECT_FALSE(GetComPort(2).IsOpen());
    EXPECT_TRUE(GetComPort(1).IsOpen());
    // The block was shown although it could not be passed on.
    EXPECT_FALSE(main.GetRxData().empty());
}

// ---- test frames ----

std::string Frame(std::uint32_t size, const std::string& data) {
    std::string frame = "\x05";
    for (int i = 0; i < 4; ++i) {
        frame += static_cast<char>((size >> (8 * i)) & 0xFF);
    }
    return frame + "\x02" + data + "\x03";
}

std::string Verdict(long total, long ng, long size) {
    char line[128];
    std::snprintf(line, sizeof line, "Total= %9ld,    OK= %9ld,    NG= %9ld,   DataSize= %5ld\r\n",
                  total, total - ng, ng, size);
    return line;
}

struct FrameCase {
    const char* name;
    std::string before; // received normally before test reception begins
    std::string bytes;  // what arrives in test reception
    int verdicts;
    std::string shown;
    long total;
    long ng;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

const FrameCase kFrameCases[] = {
    {"Good", "", Frame(4, "5555"), 1, Verdict(1, 0, 4) + "5555", 1, 0},
    {"WrongSize", "", Frame(5, "5555"), 1, Verdict(1, 1, 4) + "5555", 1, 1},
    {"UnequalBytes", "", Frame(4, "5565"), 1, Verdict(1, 1, 4) + "5565", 1, 1},
    {"ZeroDataBytes", "", Frame(0, ""), 1, Verdict(1, 0, 0), 1, 0},
    {"BytesFF", "", Frame(3, "\xff\xff\xff"), 1, Verdict(1, 0, 3) + "\xff\xff\xff", 1, 0},
    {"EtxWithoutStx", "xyz", "\x03", 1, Verdict(1, 1, 3) + "xyz", 1, 1},
    {"TwoEtxInARow", "", Frame(2, "77") + "\x03", 2, Verdict(2, 0, 2) + "77", 2, 0},
    {"StrayBytesBeforeStx", "", "zz" + Frame(2, "11"), 1, Verdict(1, 0, 2) + "11", 1, 0},
    {"LargeFrame", "", Frame(256, std::string(256, '5')), 1,
     Verdict(1, 0, 256) + std::string(256, '5'), 1, 0},
};

class TestFrames : public CommThreadTest, public ::testing::WithParamInterface<FrameCase> {};

TEST_P(TestFrames, VerdictIsShown) {
    const FrameCase& c = GetParam();
    CCommChannel& main = GetMainChannel();
    main.AppendRxBlock(reinterpret_cast<const BYTE*>(c.before.data()), c.before.size());
    main.SetRxMode(RX_TEST);
    main.StartCommThread();
    ASSERT_TRUE(m_a.WriteMaster(c.bytes));
    ASSERT_TRUE(m_rxSink.WaitUntil([&c](const PaneState& state) {
        return state.replaces == c.verdicts && state.text == c.shown;
    })) << m_rxSink.State().text;
    EXPECT_EQ(main.GetTestTotal(), c.total);
    EXPECT_EQ(main.GetTestNG(), c.ng);
    // Test reception never fills the display forms.
    EXPECT_EQ(main.GetDispText(DISP_TEXT), c.before);
}

INSTANTIATE_TEST_SUITE_P(Cases, TestFrames, ::testing::ValuesIn(kFrameCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CommThreadTest, AVerdictBeyondThePaneLimitKeepsItsLineAndTheNewestData) {
    CCommChannel& main = GetMainChannel();
    main.SetRxMode(RX_TEST);
    main.StartCommThread();
    std::string data(COMM_TEXT_LIMIT + 20000, '5');
    data.back() = '6'; // the newest byte must be shown, and the frame is bad
    ASSERT_TRUE(m_a.WriteMaster(Frame(static_cast<std::uint32_t>(data.size()), data)));
    const std::string line = Verdict(1, 1, static_cast<long>(data.size()));
    const std::size_t shown = COMM_TEXT_LIMIT - line.size();
    ASSERT_TRUE(m_rxSink.WaitUntil([](const PaneState& state) { return state.replaces == 1; }));
    const PaneState state = m_rxSink.State();
    EXPECT_EQ(state.text.size(), COMM_TEXT_LIMIT);
    EXPECT_EQ(state.text.substr(0, line.size()), line);
    EXPECT_EQ(state.text.substr(line.size()), data.substr(data.size() - shown));
    // The pane's positions still name the data bytes shown after the line.
    EXPECT_EQ(state.start, data.size() - shown);
}

TEST_F(CommThreadTest, LeavingTestReceptionAppendsAfterTheVerdict) {
    ASSERT_TRUE(GetComPort(3).Open(3));
    CCommChannel& main = GetMainChannel();
    main.SetRxMode(RX_TEST);
    main.StartCommThread();
    ASSERT_TRUE(m_a.WriteMaster(Frame(1, "9")));
    ASSERT_TRUE(m_rxSink.WaitForText(Verdict(1, 0, 1) + "9"));
    // A pass that began before the mode change may still take a byte as frame
    // data. Moving the main port after the mode change rules that out: a pass
    // reads the port number before the mode, so whatever pass reads the new
    // port has seen normal reception.
    main.SetRxMode(RX_NORMAL);
    SetMainComNo(3);
    const std::string sent = "A";
    ASSERT_TRUE(m_c.WriteMaster(sent));
    ASSERT_TRUE(m_rxSink.WaitUntil([](const PaneState& state) { return !state.appends.empty(); }));
    EXPECT_EQ(m_rxSink.State().text, Verdict(1, 0, 1) + "9A");
    // The raw data still holds the frame's byte, the forms only the new one.
    EXPECT_EQ(main.GetRxData(), "9" + sent);
    EXPECT_EQ(main.GetDispText(DISP_TEXT), "A");
}

// ---- a device that goes away ----

double ProcessCpuSeconds() {
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

TEST_F(CommThreadTest, HungUpDeviceNeitherSpinsNorStopsTheThread) {
    CCommChannel& main = GetMainChannel();
    main.StartCommThread();
    ASSERT_TRUE(m_a.WriteMaster("ok"));
    ASSERT_TRUE(m_rxSink.WaitForText("ok"));
    m_a.CloseMaster();
    // Watch the idle thread for a while: a spinning pass burns a whole
    // processor, waiting passes cost next to nothing. Nothing in the thread
    // counts its waits, so the processor time over a window of at least half a
    // second is compared against half of that window: a bound a waiting thread
    // stays far below even on a loaded machine.
    const double cpuBefore = ProcessCpuSeconds();
    const auto wallBefore = std::chrono::steady_clock::now();
    std::mutex mutex;
    std::condition_variable never;
    std::unique_lock lock(mutex);
    never.wait_for(lock, 600ms, [] { return false; });
    const double wall =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - wallBefore).count();
    ASSERT_GE(wall, 0.5);
    EXPECT_LT(ProcessCpuSeconds() - cpuBefore, wall * 0.5);
    EXPECT_TRUE(main.m_pCommThread.IsRunning());
    // A device behind another number still works for the same thread.
    ASSERT_TRUE(GetComPort(3).Open(3));
    SetMainComNo(3);
    ASSERT_TRUE(m_c.WriteMaster("!"));
    ASSERT_TRUE(m_rxSink.WaitForText("ok!"));
    main.SetRun(0);
    main.WaitCommThread();
    EXPECT_EQ(m_recorder.Count(), 0u);
}

} // namespace
} // namespace ruvo
