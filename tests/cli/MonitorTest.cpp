// ruvo-cli monitor between two pseudo-terminal pairs, whose far ends play
// the two devices: every byte passed on in order both ways, and the same
// bytes in its capture as the real tshark reads it, in its log file and in
// the log on standard output; ruvo-cli capture of one port, rotated, its
// files complete when it is interrupted. Both leave the lines as found.

#include "CaptureReadBack.h"
#include "CliProcess.h"
#include "Eventually.h"
#include "PtyPair.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <string>
#include <termios.h>
#include <thread>
#include <vector>

namespace ruvo::test {
namespace {

// Bytes of every value, a CP932 text among them, in the pieces one device
// writes.
std::vector<std::string> Messages(unsigned seed) {
    std::vector<std::string> messages = {std::string("\0\xff\x02STX\x03", 7), "\x82\xa0\x82\xa2",
                                         "\r\n"};
    for (int i = 0; i < 16; ++i) {
        messages.push_back(PatternBytes(4096 + static_cast<std::size_t>(i), seed + i));
    }
    return messages;
}

std::string Joined(const std::vector<std::string>& pieces) {
    std::string all;
    for (const std::string& piece : pieces) {
        all += piece;
    }
    return all;
}

// What the log says of one direction, in order.
std::string LogData(const std::vector<LogEntry>& entries, const std::string& word,
                    const std::string& port) {
    std::string data;
    for (const LogEntry& entry : entries) {
        if (entry.word == word) {
            EXPECT_EQ(entry.port, port);
            data += entry.bytes;
        }
    }
    return data;
}

std::vector<LogEntry> Log(const std::string& path) {
    bool ok = false;
    std::vector<LogEntry> entries = ReadLog(path, &ok);
    EXPECT_TRUE(ok) << path;
    return entries;
}

termios LineOf(const PtyPair& pty) {
    termios t{};
    ::tcgetattr(pty.Slave(), &t);
    return t;
}

bool SameLine(const termios& a, const termios& b) {
    return a.c_iflag == b.c_iflag && a.c_oflag == b.c_oflag && a.c_cflag == b.c_cflag &&
           a.c_lflag == b.c_lflag && cfgetospeed(&a) == cfgetospeed(&b);
}

void SetUnusualLine(const PtyPair& pty) {
    termios t = LineOf(pty);
    cfsetspeed(&t, B4800);
    ::tcsetattr(pty.Slave(), TCSANOW, &t);
}

TEST(CliMonitor, PassesEveryByteOnInOrderBothWaysAndCapturesThem) {
    PtyPair a;
    PtyPair b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    SetUnusualLine(a);
    SetUnusualLine(b);
    const termios beforeA = LineOf(a);
    const termios beforeB = LineOf(b);
    // The devices by the COM numbers of the settings file, as the desktop
    // program names them.
    ScratchDir dir;
    ASSERT_TRUE(WriteFile(dir / "Ruvo.ini",
                          "[Port Map]\nCOM3=" + a.SlavePath() + "\nCOM4=" + b.SlavePath() + "\n"));
    CliProcess::Options options;
    options.dir = dir.Path();
    CliProcess monitor(
        {"monitor", "3", "COM4", "--pcap", dir / "line.pcap", "--log", dir / "line.log"}, options);
    ASSERT_TRUE(monitor.WaitForError("capturing into " + dir / "line.log")) << monitor.Error();
    const std::vector<std::string> fromA = Messages(1);
    const std::vector<std::string> fromB = Messages(100);
    std::string arrivedAtB;
    std::string arrivedAtA;
    std::thread readB([&] { arrivedAtB = b.ReadMaster(Joined(fromA).size()); });
    std::thread readA([&] { arrivedAtA = a.ReadMaster(Joined(fromB).size()); });
    for (std::size_t i = 0; i < fromA.size(); ++i) {
        ASSERT_TRUE(a.WriteMaster(fromA[i]));
        ASSERT_TRUE(b.WriteMaster(fromB[i]));
    }
    readA.join();
    readB.join();
    EXPECT_TRUE(arrivedAtB == Joined(fromA));
    EXPECT_TRUE(arrivedAtA == Joined(fromB));

    monitor.Signal(SIGINT);
    ASSERT_EQ(monitor.Wait(), 0) << monitor.Error();
    EXPECT_TRUE(SameLine(LineOf(a), beforeA));
    EXPECT_TRUE(SameLine(LineOf(b), beforeB));

    // The main port's device is PORT_A: what it sent is RX, what B sent TX.
    const TsharkRead read = ReadWithTshark(dir / "line.pcap");
    ASSERT_TRUE(read.ok);
    EXPECT_TRUE(DataOf(read.packets, kRtacDataRx) == Joined(fromA));
    EXPECT_TRUE(DataOf(read.packets, kRtacDataTx) == Joined(fromB));
    ASSERT_FALSE(read.packets.empty());
    EXPECT_EQ(read.packets.back().eventType, kRtacComplete);
    for (std::size_t i = 1; i < read.packets.size(); ++i) {
        EXPECT_LE(read.packets[i - 1].timeUs, read.packets[i].timeUs);
    }
    // The log file and standard output: the same log, A's port RX and B's TX.
    ASSERT_TRUE(WriteFile(dir / "stdout.log", monitor.Output()));
    for (const std::string& log : {dir / "line.log", dir / "stdout.log"}) {
        SCOPED_TRACE(log);
        const std::vector<LogEntry> entries = Log(log);
        EXPECT_TRUE(LogData(entries, "RX", "COM3") == Joined(fromA));
        EXPECT_TRUE(LogData(entries, "TX", "COM4") == Joined(fromB));
        ASSERT_FALSE(entries.empty());
        EXPECT_EQ(entries.front().word, "START");
        EXPECT_EQ(entries.back().word, "STOP");
    }
}

TEST(CliMonitor, QuietPassesOnAndShowsNothing) {
    PtyPair a;
    PtyPair b;
    ASSERT_TRUE(a.Ok() && b.Ok());
    CliProcess monitor({"monitor", a.SlavePath(), b.SlavePath(), "--quiet"});
    ASSERT_TRUE(monitor.WaitForError("monitoring")) << monitor.Error();
    ASSERT_TRUE(a.WriteMaster("ping"));
    EXPECT_EQ(b.ReadMaster(4), "ping");
    ASSERT_TRUE(b.WriteMaster("pong"));
    EXPECT_EQ(a.ReadMaster(4), "pong");
    monitor.Signal(SIGTERM);
    EXPECT_EQ(monitor.Wait(), 0) << monitor.Error();
    EXPECT_EQ(monitor.Output(), "");
}

// Interrupted in the middle of a rotated capture: every file complete (tshark
// reads it, the last one ends with CAPTURE_COMPLETE, the last log with STOP),
// together holding every byte once.
TEST(CliCapture, InterruptedCaptureLeavesItsRotatedFilesComplete) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    SetUnusualLine(line);
    const termios before = LineOf(line);
    ScratchDir dir;
    ASSERT_TRUE(WriteFile(dir / "Ruvo.ini", "[Port Map]\nCOM5=" + line.SlavePath() + "\n"));
    CliProcess::Options options;
    options.dir = dir.Path();
    CliProcess capture({"capture", "COM5", "--folder", dir.Path(), "--rotate", "8k"}, options);
    ASSERT_TRUE(capture.WaitForError(": capturing into")) << capture.Error();
    const std::string sent = Joined(Messages(7));
    ASSERT_TRUE(line.WriteMaster(sent));
    // Everything has been read once the log files tell all of it (the
    // capture writes them out about once a second).
    const auto logged = [&] {
        std::string bytes;
        for (const std::string& log : CaptureFiles(dir.Path(), "log")) {
            bool ok = false;
            bytes += LogData(ReadLog(log, &ok), "RX", "COM5");
        }
        return bytes;
    };
    ASSERT_TRUE(Eventually([&] { return logged().size() == sent.size(); }));
    capture.Signal(SIGINT);
    ASSERT_EQ(capture.Wait(), 0) << capture.Error();
    EXPECT_TRUE(SameLine(LineOf(line), before));

    const std::vector<std::string> pcaps = CaptureFiles(dir.Path(), "pcap");
    ASSERT_GT(pcaps.size(), 2u);
    std::string captured;
    for (std::size_t i = 0; i < pcaps.size(); ++i) {
        SCOPED_TRACE(pcaps[i]);
        const TsharkRead read = ReadWithTshark(pcaps[i]);
        ASSERT_TRUE(read.ok);
        captured += DataOf(read.packets, kRtacDataRx);
        if (i + 1 == pcaps.size()) {
            EXPECT_EQ(read.packets.back().eventType, kRtacComplete);
        }
    }
    EXPECT_TRUE(captured == sent);
    EXPECT_TRUE(logged() == sent);
    const std::vector<std::string> logs = CaptureFiles(dir.Path(), "log");
    for (const std::string& log : logs) {
        Log(log); // every line reads as a record
    }
    EXPECT_EQ(Log(logs.back()).back().word, "STOP");
}

} // namespace
} // namespace ruvo::test
