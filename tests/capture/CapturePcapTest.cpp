// Captures made through CComPort on real lines (pseudo-terminal pairs and
// `loop`), read back by the real tshark and as a person reads the log: the
// bytes of each direction in order, times that never go back, the control
// lines as set and read, line monitor mode's two directions, rotation, and
// a file that opens while the capture still writes it.

#include "CaptureFixture.h"
#include "CaptureReadBack.h"
#include "PtyPair.h"

#include "base/Cp932.h"
#include "capture/CaptureRecord.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <thread>
#include <tuple>

namespace ruvo::test {
namespace {

using namespace std::chrono_literals;

// Each test opens one or two ports through the fixture, starts m_capture, moves known bytes across
// the line, and compares what the pcap and log files hold with what was sent. Exchange checks that
// the bytes really arrived at both ends, so a later mismatch points at the capture and not at the
// line. The files are read after Stop, except in the test that looks at them during a running
// capture. Data is compared joined by direction, because one transfer may be recorded in several
// pieces.
class CapturePcapTest : public CaptureFixture {
protected:
    // The far end writes far while the port reads it, then the port writes
    // near and the far end reads it.
    void Exchange(PtyPair& pty, CComPort& port, const std::string& far, const std::string& near) {
        // The writing side runs in its own thread because a terminal's buffer is limited: a long
        // payload could block the writer until the other end reads. Feeding and reading in turn on
        // one thread could then hang.
        std::thread feed([&] { EXPECT_TRUE(pty.WriteMaster(far)); });
        EXPECT_EQ(ReadPort(port, far.size()), far);
        feed.join();
        // With an empty near, the exchange is one-way and no reply is written or awaited.
        if (!near.empty()) {
            std::string got;
            std::thread drain([&] { got = pty.ReadMaster(near.size()); });
            EXPECT_TRUE(port.WriteBlock(near.data(), near.size()));
            drain.join();
            // The drain thread fills got, so it may be compared only after the join.
            EXPECT_EQ(got, near);
        }
    }

    // The file and reason of a failed start go into the test output here. The result is also
    // returned, because a fatal gtest assertion cannot stand in a function that returns a value;
    // callers wrap the call in ASSERT_TRUE to stop the test.
    bool Start(const CaptureSettings& settings) {
        CaptureFailure failure;
        const bool started = m_capture.Start(settings, nullptr, failure);
        EXPECT_TRUE(started) << failure.file << ": " << failure.reason;
        return started;
    }

    // The running value begins at fromUs, so the first packet is held to the lower bound too.
    // Equal times pass. As the times may not fall, checking just the final one against toUs bounds
    // them all. With no packets, this checks only that fromUs is not after toUs.
    static void ExpectTimesInOrder(const std::vector<PcapPacket>& packets, std::int64_t fromUs,
                                   std::int64_t toUs) {
        std::int64_t last = fromUs;
        for (const PcapPacket& packet : packets) {
            EXPECT_GE(packet.timeUs, last);
            last = packet.timeUs;
        }
        EXPECT_LE(last, toUs);
    }

    // The data records of a log, by direction.
    static std::string LogData(const std::vector<LogEntry>& entries, const std::string& word,
                               const std::string& port = "") {
        // Entries are joined in log order. An empty port accepts the entries of every port, which
        // lets a test prove that no other port logged data under the same word.
        std::string data;
        for (const LogEntry& entry : entries) {
            if (entry.word == word && (port.empty() || entry.port == port)) {
                data += entry.bytes;
            }
        }
        return data;
    }
};

std::string Join(const std::vector<std::string>& parts) {
    std::string all;
    for (const std::string& part : parts) {
        all += part;
    }
    return all;
}

TEST_F(CapturePcapTest, PseudoTerminalKeepsBothDirectionsInOrder) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ASSERT_TRUE(OpenPort(3, pty.SlavePath()));
    SetMainComNo(3);
    // Taken before Start, so that even the START packet must lie after it. Nanoseconds are cut
    // down to microseconds, the unit of the packet times: 1999 ns becomes 1.
    const std::int64_t startUs = CaptureNowNs() / 1000;
    ASSERT_TRUE(Start(Settings()));

    // Strings with a zero byte need their explicit length: built from the bare literal, the first
    // would end at its leading \x00 and be empty. Its nine bytes are three control bytes, the five
    // letters and a closing \x03.
    const std::vector<std::string> far = {
        std::string("\x00\xff\x02hello\x03", 9), Cp932(u8"日本語のﾃｷｽﾄ\r\n"),
        std::string(3000, '\0') + "\xff\xfe", PatternBytes(5000, 7)};
    const std::vector<std::string> near = {"ok\r\n", std::string("\xff\x00\x80", 3),
                                           Cp932(u8"返信です"), PatternBytes(2000, 8)};
    CComPort& port = GetComPort(3);
    for (std::size_t i = 0; i < far.size(); ++i) {
        Exchange(pty, port, far[i], near[i]);
    }
    m_capture.Stop();
    const std::int64_t stopUs = CaptureNowNs() / 1000;

    const std::vector<std::string> pcaps = CaptureFiles(m_dir.Path(), "pcap");
    ASSERT_EQ(pcaps.size(), 1u);
    const TsharkRead read = ReadWithTshark(pcaps[0]);
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(DataOf(read.packets, kRtacDataRx), Join(far));
    EXPECT_EQ(DataOf(read.packets, kRtacDataTx), Join(near));
    ExpectTimesInOrder(read.packets, startUs, stopUs);
    // Each exchange's reception comes before its reply.
    std::vector<int> turns;
    // Neighbouring data packets of the same direction count as one turn, so RX RX TX gives RX TX.
    // Four exchanges must leave eight alternating turns, however the bytes were split into
    // packets.
    for (const PcapPacket& packet : read.packets) {
        const bool data = packet.eventType == kRtacDataRx || packet.eventType == kRtacDataTx;
        if (data && (turns.empty() || turns.back() != packet.eventType)) {
            turns.push_back(packet.eventType);
        }
    }
    const std::vector<int> expectedTurns = {kRtacDataRx, kRtacDataTx, kRtacDataRx, kRtacDataTx,
                                            kRtacDataRx, kRtacDataTx, kRtacDataRx, kRtacDataTx};
    EXPECT_EQ(turns, expectedTurns);
    // Guards front() and back(), which are undefined on an empty vector.
    ASSERT_GE(read.packets.size(), 2u);
    EXPECT_EQ(read.packets.front().eventType, kRtacStatusChange);
    EXPECT_TRUE(
        read.packets.front().data.starts_with("COM3 START " + pty.SlavePath() + " Baud= 9600"))
        << read.packets.front().data;
    EXPECT_EQ(read.packets.back().eventType, kRtacComplete);

    const std::vector<std::string> logs = CaptureFiles(m_dir.Path(), "log");
    ASSERT_EQ(logs.size(), 1u);
    bool ok = false;
    const std::vector<LogEntry> entries = ReadLog(logs[0], &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(LogData(entries, "RX", "COM3"), Join(far));
    EXPECT_EQ(LogData(entries, "TX", "COM3"), Join(near));
    ASSERT_FALSE(entries.empty());
    EXPECT_EQ(entries.front().word, "START");
    EXPECT_EQ(entries.back().word, "STOP");
}

TEST_F(CapturePcapTest, LoopKeepsTheControlLinesAsSetAndRead) {
    ASSERT_TRUE(OpenPort(5, "loop"));
    SetMainComNo(5);
    CComPort& port = GetComPort(5);
    // Both outputs are lowered and the inputs read before the capture starts. The first recorded
    // change is then the RTS of step one and not a leftover state.
    port.SetRts(0);
    port.SetDtr(0);
    port.ReadModemStatus();
    ASSERT_TRUE(Start(Settings()));

    struct Step {
        BOOL rts, dtr;
        std::string bytes;
    };
    // Each step after the first changes one output and keeps the other, so every step yields two
    // status changes: the output when set, then the inputs wired to it when read. Setting a line
    // to the value it already has must record nothing.
    const std::vector<Step> steps = {{1, 0, "rts up"},
                                     {1, 1, std::string("both\x00\xff", 6)},
                                     {0, 1, "dtr only"},
                                     {0, 0, "none"}};
    for (const Step& step : steps) {
        port.SetRts(step.rts);
        port.SetDtr(step.dtr);
        // Must come before the write: the inputs recorded with the data are those last read, so
        // without this call the packets would still carry the CTS, DSR and DCD of the step before.
        port.ReadModemStatus(); // the plug wires RTS to CTS, DTR to DSR and DCD
        ASSERT_TRUE(port.WriteBlock(step.bytes.data(), step.bytes.size()));
        ASSERT_EQ(ReadPort(port, step.bytes.size()), step.bytes);
    }
    m_capture.Stop();

    const std::vector<std::string> pcaps = CaptureFiles(m_dir.Path(), "pcap");
    ASSERT_EQ(pcaps.size(), 1u);
    const TsharkRead read = ReadWithTshark(pcaps[0]);
    ASSERT_TRUE(read.ok);
    // Every data packet carries the lines of its step.
    std::size_t step = 0;
    std::string rx;
    for (const PcapPacket& packet : read.packets) {
        // One WriteBlock is expected as exactly one packet, so the sent packets count the steps.
        // Received bytes may arrive in pieces and are only joined.
        if (packet.eventType == kRtacDataTx) {
            ASSERT_LT(step, steps.size());
            EXPECT_EQ(packet.data, steps[step].bytes);
            ++step;
        }
        if (packet.eventType == kRtacDataTx || packet.eventType == kRtacDataRx) {
            // Keeps step - 1 from wrapping below zero, and fails if a reception is recorded before
            // the first write.
            ASSERT_GT(step, 0u);
            const Step& now = steps[step - 1];
            EXPECT_EQ(packet.rts, now.rts);
            EXPECT_EQ(packet.cts, now.rts);
            EXPECT_EQ(packet.dtr, now.dtr);
            EXPECT_EQ(packet.dsr, now.dtr);
            EXPECT_EQ(packet.dcd, now.dtr);
        }
        if (packet.eventType == kRtacDataRx) {
            rx += packet.data;
        }
    }
    EXPECT_EQ(step, steps.size());
    EXPECT_EQ(rx, Join({steps[0].bytes, steps[1].bytes, steps[2].bytes, steps[3].bytes}));

    // One status change per change, in the order the lines changed
    // (rts, cts, dtr, dsr, dcd): a set line first, what the plug wired to it
    // when the lines are read.
    using Lines = std::tuple<int, int, int, int, int>;
    // Traced from all lines low: step one sets RTS {1,0,0,0,0} and the read brings CTS
    // {1,1,0,0,0}; step two sets DTR {1,1,1,0,0} and the read brings DSR and DCD together
    // {1,1,1,1,1}. Steps three and four lower RTS and then DTR in the same way, which makes eight
    // entries.
    const std::vector<Lines> expected = {{1, 0, 0, 0, 0}, {1, 1, 0, 0, 0}, {1, 1, 1, 0, 0},
                                         {1, 1, 1, 1, 1}, {0, 1, 1, 1, 1}, {0, 0, 1, 1, 1},
                                         {0, 0, 0, 1, 1}, {0, 0, 0, 0, 0}};
    std::vector<Lines> changes;
    for (const PcapPacket& packet : read.packets) {
        // Empty data marks a pure line change. Port events such as START share this event type but
        // carry text.
        if (packet.eventType == kRtacStatusChange && packet.data.empty()) {
            changes.emplace_back(packet.rts, packet.cts, packet.dtr, packet.dsr, packet.dcd);
        }
    }
    EXPECT_EQ(changes, expected);

    bool ok = false;
    const std::vector<LogEntry> entries = ReadLog(CaptureFiles(m_dir.Path(), "log").at(0), &ok);
    EXPECT_TRUE(ok);
    std::vector<std::string> lines;
    for (const LogEntry& entry : entries) {
        if (entry.word == "LINES") {
            lines.push_back(entry.rest);
        }
    }
    // Fatal, because the indexes below rely on it. Entries 1 and 3 are the states after the reads
    // of steps one and two.
    ASSERT_EQ(lines.size(), expected.size());
    EXPECT_EQ(lines[1], "CTS=1 DSR=0 RI=0 DCD=0 RTS=1 DTR=0");
    EXPECT_EQ(lines[3], "CTS=1 DSR=1 RI=0 DCD=1 RTS=1 DTR=1");
}

// Every byte crosses two ports here, read on one and written on the other, yet may be recorded
// only once. What COM3 reads stands as RX and what COM4 reads as TX; the forwarding writes must
// add nothing.
TEST_F(CapturePcapTest, LineMonitorKeepsBothDirectionsOnce) {
    PtyPair a;
    PtyPair b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    ASSERT_TRUE(OpenPort(3, a.SlavePath()));
    ASSERT_TRUE(OpenPort(4, b.SlavePath()));
    SetMainComNo(3);
    SetSubComNo(4);
    m_capture.SetLineMonitor(true);
    ASSERT_TRUE(Start(Settings()));

    CComPort& main = GetComPort(3);
    CComPort& sub = GetComPort(4);
    const std::vector<std::string> fromA = {std::string("\x05\x00\xff", 3), Cp932(u8"要求ﾃﾞｰﾀ"),
                                            PatternBytes(3000, 3)};
    const std::vector<std::string> fromB = {"\x06", Cp932(u8"応答します\r\n"),
                                            PatternBytes(2500, 4)};
    // The test forwards as the line monitor's threads do: what one port
    // reads, the other writes.
    auto forward = [](PtyPair& from, CComPort& in, CComPort& out, PtyPair& to,
                      const std::string& bytes) {
        std::thread feed([&] { EXPECT_TRUE(from.WriteMaster(bytes)); });
        const std::string got = ReadPort(in, bytes.size());
        feed.join();
        EXPECT_EQ(got, bytes);
        std::string arrived;
        std::thread drain([&] { arrived = to.ReadMaster(got.size()); });
        // Passes on what was actually read, not the expected bytes, so the check at the far side
        // covers the whole path.
        EXPECT_TRUE(out.WriteBlock(got.data(), got.size()));
        drain.join();
        EXPECT_EQ(arrived, bytes);
    };
    for (std::size_t i = 0; i < fromA.size(); ++i) {
        forward(a, main, sub, b, fromA[i]);
        forward(b, sub, main, a, fromB[i]);
    }
    m_capture.Stop();

    const TsharkRead read = ReadWithTshark(CaptureFiles(m_dir.Path(), "pcap").at(0));
    ASSERT_TRUE(read.ok);
    EXPECT_EQ(DataOf(read.packets, kRtacDataRx), Join(fromA));
    EXPECT_EQ(DataOf(read.packets, kRtacDataTx), Join(fromB));
    ExpectTimesInOrder(read.packets, 0, CaptureNowNs() / 1000);
    std::vector<std::string> starts;
    for (const PcapPacket& packet : read.packets) {
        // Keeps the port name before the word, so "COM3 START ..." gives "COM3". Both ports must
        // announce themselves once, the main one first.
        if (packet.data.find(" START ") != std::string::npos) {
            starts.push_back(packet.data.substr(0, packet.data.find(" START ")));
        }
    }
    EXPECT_EQ(starts, (std::vector<std::string>{"COM3", "COM4"}));

    bool ok = false;
    const std::vector<LogEntry> entries = ReadLog(CaptureFiles(m_dir.Path(), "log").at(0), &ok);
    EXPECT_TRUE(ok);
    EXPECT_EQ(LogData(entries, "RX", "COM3"), Join(fromA));
    EXPECT_EQ(LogData(entries, "TX", "COM4"), Join(fromB));
    // The same comparison without a port filter: had the forwarding writes been recorded too,
    // their bytes would make this longer than the payloads.
    EXPECT_EQ(LogData(entries, "RX") + LogData(entries, "TX"), Join(fromA) + Join(fromB));
}

TEST_F(CapturePcapTest, RotatedFilesTogetherHoldEveryByteOnce) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ASSERT_TRUE(OpenPort(3, pty.SlavePath()));
    SetMainComNo(3);
    CaptureSettings settings = Settings();
    // Small enough to force several rotations: the loop sends 6780 bytes in and 3600 out, 10380 in
    // all before any packet headers or log text.
    settings.rotateBytes = 4096;
    ASSERT_TRUE(Start(settings));
    std::string far, near;
    CComPort& port = GetComPort(3);
    for (unsigned i = 0; i < 40; ++i) {
        const std::string in = PatternBytes(150 + i, i);
        const std::string out = PatternBytes(90, 1000 + i);
        Exchange(pty, port, in, out);
        far += in;
        near += out;
    }
    m_capture.Stop();

    const std::vector<std::string> pcaps = CaptureFiles(m_dir.Path(), "pcap");
    ASSERT_GE(pcaps.size(), 4u);
    std::vector<PcapPacket> all;
    for (const std::string& path : pcaps) {
        // The limit covers the whole file, headers included, so a file must be closed before the
        // record that would overrun it.
        EXPECT_LE(std::filesystem::file_size(path), settings.rotateBytes) << path;
        const TsharkRead read = ReadWithTshark(path);
        EXPECT_TRUE(read.ok) << path;
        EXPECT_FALSE(read.packets.empty()) << path;
        // The parts are joined in the order CaptureFiles lists them, so this also needs that order
        // to be the order of writing. A record lost, repeated or moved at a rotation would break
        // the comparisons below.
        all.insert(all.end(), read.packets.begin(), read.packets.end());
    }
    EXPECT_EQ(DataOf(all, kRtacDataRx), far);
    EXPECT_EQ(DataOf(all, kRtacDataTx), near);
    ExpectTimesInOrder(all, 0, CaptureNowNs() / 1000);

    const std::vector<std::string> logs = CaptureFiles(m_dir.Path(), "log");
    ASSERT_GE(logs.size(), 4u);
    std::vector<LogEntry> entries;
    for (const std::string& path : logs) {
        EXPECT_LE(std::filesystem::file_size(path), settings.rotateBytes) << path;
        bool ok = false;
        const std::vector<LogEntry> part = ReadLog(path, &ok);
        EXPECT_TRUE(ok) << path;
        entries.insert(entries.end(), part.begin(), part.end());
    }
    EXPECT_EQ(LogData(entries, "RX"), far);
    EXPECT_EQ(LogData(entries, "TX"), near);
}

TEST_F(CapturePcapTest, FilesOpenWhileTheCaptureRuns) {
    PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    ASSERT_TRUE(OpenPort(3, pty.SlavePath()));
    SetMainComNo(3);
    ASSERT_TRUE(Start(Settings()));
    const std::string far = PatternBytes(700, 11);
    const std::string near = "reply";
    Exchange(pty, GetComPort(3), far, near);

    // Within about a second the files hold it all, and they open whole at
    // every look meanwhile.
    const std::string pcap = CaptureFiles(m_dir.Path(), "pcap").at(0);
    const std::string log = CaptureFiles(m_dir.Path(), "log").at(0);
    bool pcapDone = false;
    bool logDone = false;
    // A generous limit for slow machines; the loop normally leaves as soon as both files are
    // complete.
    const auto end = std::chrono::steady_clock::now() + 20s;
    while (!(pcapDone && logDone) && std::chrono::steady_clock::now() < end) {
        const TsharkRead read = ReadWithTshark(pcap);
        // Checked on every pass: a file whose last packet was only half written would fail here
        // even if a later look found it whole.
        ASSERT_TRUE(read.ok);
        pcapDone =
            DataOf(read.packets, kRtacDataRx) == far && DataOf(read.packets, kRtacDataTx) == near;
        bool ok = false;
        const std::vector<LogEntry> entries = ReadLog(log, &ok);
        ASSERT_TRUE(ok);
        logDone = LogData(entries, "RX") == far && LogData(entries, "TX") == near;
        std::this_thread::sleep_for(50ms);
    }
    EXPECT_TRUE(pcapDone);
    EXPECT_TRUE(logDone);
    // Shows that the data reached the files during the capture and not through the final writing
    // of a stop.
    EXPECT_TRUE(m_capture.IsRunning());
}

TEST_F(CapturePcapTest, PortEventsAreRecordedInOrder) {
    // The port's device is a link, so that it can be pulled and come back.
    const std::string link = m_dir / "device";
    auto first = std::make_unique<PtyPair>();
    ASSERT_TRUE(first->Ok());
    std::filesystem::create_symlink(first->SlavePath(), link);
    GetPortMap().SetEntry(7, link);
    SetMainComNo(7);
    ASSERT_TRUE(Start(Settings())); // the port is closed yet
    CComPort& port = GetComPort(7);
    ASSERT_TRUE(port.Open(7));
    // The test opens the port itself, to have the opening fall within the capture, and so enters
    // it in the fixture's list by hand.
    m_opened.push_back(7);
    port.GetDcb().BaudRate = 19200;
    ASSERT_TRUE(port.SetState());
    // Closing the master hangs up the line. The link goes too, so that the port finds no device
    // under its path until the second pair is linked there.
    first->CloseMaster();
    std::filesystem::remove(link);
    // The loss is noticed by a read, so this call is needed although it yields no bytes.
    EXPECT_EQ(ReadPort(port, 1, 1s), ""); // notices the loss
    PtyPair second;
    ASSERT_TRUE(second.Ok());
    std::filesystem::create_symlink(second.SlavePath(), link);
    ASSERT_TRUE(second.WriteMaster("back"));
    EXPECT_EQ(ReadPort(port, 4), "back"); // once the port has found it again
    ASSERT_TRUE(port.Close());
    m_capture.Stop();

    // Only beginnings are compared: the remaining settings and the system's reason for the loss
    // follow and are left open.
    const std::vector<std::string> expected = {
        "COM7 START closed",          "COM7 OPEN " + link + " Baud= 9600,",
        "COM7 SETTINGS Baud= 19200,", "COM7 DEVICE-LOST " + link + ": ",
        "COM7 DEVICE-BACK " + link,   "COM7 CLOSE " + link,
    };
    const TsharkRead read = ReadWithTshark(CaptureFiles(m_dir.Path(), "pcap").at(0));
    ASSERT_TRUE(read.ok);
    std::vector<std::string> events;
    for (const PcapPacket& packet : read.packets) {
        // The reverse of the filter for line changes: only status packets with text are port
        // events.
        if (packet.eventType == kRtacStatusChange && !packet.data.empty()) {
            events.push_back(packet.data);
        }
    }
    ASSERT_EQ(events.size(), expected.size()) << ReadFile(CaptureFiles(m_dir.Path(), "log").at(0));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_TRUE(events[i].starts_with(expected[i])) << events[i];
    }
    EXPECT_EQ(DataOf(read.packets, kRtacDataRx), "back");

    bool ok = false;
    std::vector<std::string> words;
    for (const LogEntry& entry : ReadLog(CaptureFiles(m_dir.Path(), "log").at(0), &ok)) {
        words.push_back(entry.word);
    }
    EXPECT_TRUE(ok);
    // The full list of log words, so any extra entry fails as well. RX must fall between the
    // return of the device and the close.
    EXPECT_EQ(words, (std::vector<std::string>{"START", "OPEN", "SETTINGS", "DEVICE-LOST",
                                               "DEVICE-BACK", "RX", "CLOSE", "STOP"}));
}

TEST_F(CapturePcapTest, OnlyOneCaptureRunsAtATime) {
    ASSERT_TRUE(Start(Settings()));
    Capture other;
    CaptureSettings settings = Settings();
    // A folder of its own keeps the running capture's files out of the emptiness check. It is
    // created beforehand because is_empty throws on a path that does not exist.
    settings.folder = m_dir / "other";
    std::filesystem::create_directory(settings.folder);
    CaptureFailure failure;
    EXPECT_FALSE(other.Start(settings, nullptr, failure));
    EXPECT_EQ(failure.reason, "another capture is running");
    EXPECT_TRUE(std::filesystem::is_empty(settings.folder)); // nothing left behind
    // The refused start must leave the first capture undisturbed.
    EXPECT_TRUE(m_capture.IsRunning());
}

} // namespace
} // namespace ruvo::test
