// The text log as a person reads it: the layout of a data record (hex, text,
// wrapping, CP932 characters) and of every other record, the gap rule that
// joins and splits blocks into records, and rotation. Records are written
// straight into a CaptureLog with chosen times; the file is read back.

#include "TestFiles.h"

#include "base/Cp932.h"
#include "capture/CaptureLog.h"
#include "capture/LogGapRule.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace ruvo::test {
namespace {

constexpr std::int64_t kMs = 1000000;

// 2027-01-02 20:03:56.811330 in UTC.
std::int64_t BaseTime() {
    std::tm tm{};
    tm.tm_year = 2027 - 1900;
    tm.tm_mon = 0;
    tm.tm_mday = 2;
    tm.tm_hour = 20;
    tm.tm_min = 3;
    tm.tm_sec = 56;
    return static_cast<std::int64_t>(::timegm(&tm)) * 1000000000 + 811330000;
}

std::vector<std::string> FileLines(const std::string& path) {
    std::ifstream in(path);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) {
        lines.push_back(line);
    }
    return lines;
}

CaptureRecord Data(std::int64_t timeNs, const std::string& bytes,
                   CaptureDirection direction = CaptureDirection::Rx, WORD port = 3) {
    CaptureRecord record;
    record.kind = CaptureKind::Data;
    record.timeNs = timeNs;
    record.portNo = port;
    record.direction = direction;
    record.bytes = bytes;
    return record;
}

class CaptureLogTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The log writes local time; these tests read it in UTC.
        const char* tz = std::getenv("TZ");
        m_oldTz = tz != nullptr ? tz : "";
        m_hadTz = tz != nullptr;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        ASSERT_FALSE(m_dir.Path().empty());
    }
    void TearDown() override {
        if (m_hadTz) {
            ::setenv("TZ", m_oldTz.c_str(), 1);
        } else {
            ::unsetenv("TZ");
        }
        ::tzset();
    }

    // Writes the records into a new log (gap: the user's, 0 for the
    // default), closes it and returns its lines.
    std::vector<std::string> Log(const std::vector<CaptureRecord>& records,
                                 std::int64_t userGapNs = 0) {
        CaptureLog log(CaptureFileNames(m_dir.Path(), "COM3"), 1u << 20, userGapNs);
        CaptureFailure failure;
        EXPECT_TRUE(log.Open(BaseTime(), failure)) << failure.reason;
        for (const CaptureRecord& record : records) {
            EXPECT_TRUE(log.Write(record, failure)) << failure.reason;
        }
        EXPECT_TRUE(log.Close(failure)) << failure.reason;
        const std::string path = log.CurrentPath();
        std::vector<std::string> lines = FileLines(path);
        std::filesystem::remove(path);
        return lines;
    }

    ScratchDir m_dir;
    std::string m_oldTz;
    bool m_hadTz = false;
};

TEST_F(CaptureLogTest, DataRecordLayout) {
    const std::vector<std::string> lines =
        Log({Data(BaseTime(), std::string("\x02hello\x03\r\n\x00\x7f\xff", 12))});
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "2027-01-02 20:03:56.811330 COM3 RX 12 "
                        "|02 68 65 6c 6c 6f 03 0d 0a 00 7f ff| .hello......");
}

TEST_F(CaptureLogTest, LongRecordWrapsAtSixteenBytesUnderItsFirstBar) {
    std::string bytes = "0123456789abcdefGHIJKLMNOPQRSTUVwxyz";
    const std::vector<std::string> lines =
        Log({Data(BaseTime() + 5 * kMs, bytes, CaptureDirection::Tx, 12)});
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "2027-01-02 20:03:56.816330 COM12 TX 36 "
                        "|30 31 32 33 34 35 36 37 38 39 61 62 63 64 65 66| 0123456789abcdef");
    EXPECT_EQ(lines[1], "                                       "
                        "|47 48 49 4a 4b 4c 4d 4e 4f 50 51 52 53 54 55 56| GHIJKLMNOPQRSTUV");
    EXPECT_EQ(lines[2], "                                       "
                        "|77 78 79 7a                                    | wxyz");
}

TEST_F(CaptureLogTest, Cp932TextShowsAsItsCharacters) {
    // 15 bytes of ASCII put the first byte of 漢 last on the first line.
    const std::string bytes = "abcdefghijklmno" + Cp932(u8"漢字ｶﾅ") + "\x81";
    const std::vector<std::string> lines = Log({Data(BaseTime(), bytes)});
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_TRUE(lines[0].ends_with("| abcdefghijklmno漢")) << lines[0];
    // The second byte of 漢 opens the second line's hex but not its text; a
    // lead byte with nothing after it is a dot.
    EXPECT_TRUE(lines[1].ends_with("|bf 8e 9a b6 c5 81                              | 字ｶﾅ."))
        << lines[1];
}

TEST_F(CaptureLogTest, OtherRecordsLayout) {
    const std::int64_t t = BaseTime();
    auto event = [&](CapturePortEvent kind, const std::string& text) {
        CaptureRecord record;
        record.kind = CaptureKind::Event;
        record.event = kind;
        record.timeNs = t;
        record.portNo = 3;
        record.bytes = text;
        return record;
    };
    CaptureRecord lines;
    lines.kind = CaptureKind::Lines;
    lines.timeNs = t;
    lines.portNo = 3;
    lines.lines = CAPTURE_CTS | CAPTURE_DCD | CAPTURE_RTS;
    CaptureRecord lost;
    lost.kind = CaptureKind::Lost;
    lost.timeNs = t;
    lost.portNo = 4;
    lost.lostBytes = 4096;
    lost.lostRecords = 3;
    CaptureRecord stop;
    stop.kind = CaptureKind::Stop;
    stop.timeNs = t;
    stop.portNo = 3;
    const std::string settings =
        Cp932(u8"Baud= 9600,  Data= 8,  Parity= なし,  Stop= 1,  Flow= なし");
    const std::vector<std::string> got =
        Log({event(CapturePortEvent::Start, "/dev/pts/4 " + settings),
             event(CapturePortEvent::Open, "/dev/ttyUSB0 " + settings),
             event(CapturePortEvent::Settings, settings),
             event(CapturePortEvent::Close, "/dev/ttyUSB0"),
             event(CapturePortEvent::DeviceLost, "/dev/ttyUSB0: Input/output error"),
             event(CapturePortEvent::DeviceBack, "/dev/ttyUSB0"), lines, lost, stop});
    const std::string at = "2027-01-02 20:03:56.811330 ";
    const std::string utf8Settings = "Baud= 9600,  Data= 8,  Parity= なし,  Stop= 1,  Flow= なし";
    const std::vector<std::string> expected = {
        at + "COM3 START /dev/pts/4 " + utf8Settings,
        at + "COM3 OPEN /dev/ttyUSB0 " + utf8Settings,
        at + "COM3 SETTINGS " + utf8Settings,
        at + "COM3 CLOSE /dev/ttyUSB0",
        at + "COM3 DEVICE-LOST /dev/ttyUSB0: Input/output error",
        at + "COM3 DEVICE-BACK /dev/ttyUSB0",
        at + "COM3 LINES CTS=1 DSR=0 RI=0 DCD=1 RTS=1 DTR=0",
        at + "COM4 LOST 4096 bytes in 3 records not captured",
        at + "COM3 STOP"};
    EXPECT_EQ(got, expected);
}

// A block of the case: its time after the block before (ms, fractions
// allowed), direction and size. An event record in between: size 0.
struct Block {
    double afterMs;
    std::size_t size;
    CaptureDirection direction = CaptureDirection::Rx;
};

struct GapCase {
    const char* name;
    DWORD baud;       // the line settings' baud rate (8N1)
    double userGapMs; // 0: the default
    std::vector<Block> blocks;
    std::vector<std::size_t> records; // the lengths of the data records written
};

class LogGapTest : public CaptureLogTest, public ::testing::WithParamInterface<GapCase> {};

// At 9600 8N1 a character takes 1.0417 ms, the default gap 3.65 ms. Each
// block's bytes take their characters' time before its read: 5 bytes read
// 5.2 ms + x after the block before leave the line quiet for x.
const GapCase kGapCases[] = {
    {"QuietShorterThanTheGapJoins", 9600, 0, {{0, 5}, {5.21 + 3.0, 5}}, {10}},
    {"QuietLongerThanTheGapSplits", 9600, 0, {{0, 5}, {5.21 + 4.5, 5}}, {5, 5}},
    {"ThreeBlocksOfAFrameAndAPause", 9600, 0, {{0, 4}, {4.2, 4}, {4.2, 4}, {20, 3}}, {12, 3}},
    {"SlowLineHasALongerGap", 1200, 0, {{0, 2}, {16.7 + 25, 2}, {16.7 + 35, 2}}, {4, 2}},
    {"FastLineGapIsAtLeastOneMillisecond", 921600, 0, {{0, 1}, {0.9, 1}, {2.2, 1}}, {2, 1}},
    {"UserGapJoins", 9600, 10, {{0, 5}, {5.21 + 9, 5}}, {10}},
    {"UserGapSplits", 9600, 10, {{0, 5}, {5.21 + 11, 5}}, {5, 5}},
    {"OtherDirectionEndsARecord",
     9600,
     0,
     {{0, 3}, {0.1, 3, CaptureDirection::Tx}, {0.1, 3}},
     {3, 3, 3}},
    {"AnEventBetweenEndsARecord", 9600, 0, {{0, 3}, {0.1, 0}, {0.1, 3}}, {3, 3}},
    {"LongStreamGoesOnInANewRecord", 9600, 0, {{0, 600}, {0, 600}, {0, 600}}, {1024, 776}},
};

TEST_P(LogGapTest, Records) {
    const GapCase& c = GetParam();
    DCB dcb;
    dcb.BaudRate = c.baud;
    CaptureRecord start;
    start.kind = CaptureKind::Event;
    start.event = CapturePortEvent::Start;
    start.portNo = 3;
    start.timeNs = BaseTime();
    start.charTimeNs = LogGapRule::CharTimeNs(dcb);
    std::vector<CaptureRecord> records = {start};
    std::int64_t t = BaseTime();
    for (const Block& block : c.blocks) {
        t += static_cast<std::int64_t>(block.afterMs * kMs);
        if (block.size == 0) {
            CaptureRecord lines;
            lines.kind = CaptureKind::Lines;
            lines.timeNs = t;
            lines.portNo = 3;
            records.push_back(lines);
        } else {
            records.push_back(Data(t, std::string(block.size, 'x'), block.direction));
        }
    }
    std::vector<std::size_t> lengths;
    for (const std::string& line : Log(records, static_cast<std::int64_t>(c.userGapMs * kMs))) {
        std::istringstream words(line);
        std::string date, clock, port, word;
        std::size_t length = 0;
        words >> date >> clock >> port >> word;
        if ((word == "RX" || word == "TX") && words >> length) {
            lengths.push_back(length);
        }
    }
    EXPECT_EQ(lengths, c.records);
}

INSTANTIATE_TEST_SUITE_P(Cases, LogGapTest, ::testing::ValuesIn(kGapCases),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(CaptureLogTest, OpenRecordIsWrittenOnceTheLineStaysQuiet) {
    CaptureLog log(CaptureFileNames(m_dir.Path(), "COM3"), 1u << 20, 0);
    CaptureFailure failure;
    const std::int64_t t = BaseTime();
    ASSERT_TRUE(log.Open(t, failure));
    ASSERT_TRUE(log.Write(Data(t, "abc"), failure));
    const std::int64_t gap = LogGapRule().GapNs();
    struct Look {
        std::int64_t nowNs;
        std::size_t lines;
    };
    // A reader that gathers a slow line reads it in spells, so the record
    // waits for the gap and the slack before it counts as ended.
    const Look looks[] = {{t + gap + 1, 0},
                          {t + gap + CaptureLog::kIdleSlackNs, 0},
                          {t + gap + CaptureLog::kIdleSlackNs + 1, 1}};
    for (const Look& look : looks) {
        ASSERT_TRUE(log.Idle(look.nowNs, failure));
        ASSERT_TRUE(log.Flush(failure));
        EXPECT_EQ(FileLines(log.CurrentPath()).size(), look.lines);
        EXPECT_EQ(log.Holds(), look.lines == 0);
    }
    ASSERT_TRUE(log.Close(failure));
}

TEST_F(CaptureLogTest, RotationKeepsEachRecordWholeInOneFile) {
    CaptureLog log(CaptureFileNames(m_dir.Path(), "COM3"), 1000, 0);
    CaptureFailure failure;
    const std::int64_t t = BaseTime();
    ASSERT_TRUE(log.Open(t, failure));
    std::string sent;
    for (int i = 0; i < 60; ++i) {
        const std::string bytes = PatternBytes(20 + i, i);
        sent += bytes;
        // 200 ms apart, far longer than their bytes take: each block is a
        // record of its own.
        ASSERT_TRUE(log.Write(Data(t + i * 200 * kMs, bytes), failure));
    }
    ASSERT_TRUE(log.Close(failure));
    std::vector<std::filesystem::path> files;
    for (const auto& item : std::filesystem::directory_iterator(m_dir.Path())) {
        files.push_back(item.path());
    }
    ASSERT_GE(files.size(), 5u);
    std::size_t records = 0;
    for (const auto& file : files) {
        EXPECT_LE(std::filesystem::file_size(file), 1000u) << file;
        const std::vector<std::string> lines = FileLines(file);
        ASSERT_FALSE(lines.empty());
        EXPECT_EQ(lines.front().substr(0, 4), "2027") << file << ": starts inside a record";
        for (const std::string& line : lines) {
            records += line.starts_with("2027") ? 1 : 0;
        }
    }
    EXPECT_EQ(records, 60u);
    EXPECT_EQ(log.BytesWritten(), [&] {
        std::uintmax_t total = 0;
        for (const auto& file : files) {
            total += std::filesystem::file_size(file);
        }
        return total;
    }());
}

// A name the user gave: a file already there is left alone, and the files a
// rotation starts take the same name with -2, -3, ... before its extension.
TEST_F(CaptureLogTest, GivenNameRotatesBesideItselfAndNeverReplacesAFile) {
    const std::string given = m_dir.Path() + "/traffic.txt";
    ASSERT_TRUE(WriteFile(given, "keep"));
    CaptureLog log(CaptureFileNames::Given(given), 300, 0);
    CaptureFailure failure;
    const std::int64_t t = BaseTime();
    ASSERT_TRUE(log.Open(t, failure));
    EXPECT_EQ(log.CurrentPath(), m_dir.Path() + "/traffic-2.txt");
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(log.Write(Data(t + i * 200 * kMs, PatternBytes(40, i)), failure));
    }
    ASSERT_TRUE(log.Close(failure));
    EXPECT_EQ(ReadFile(given), "keep");
    for (const char* name : {"traffic-2.txt", "traffic-3.txt", "traffic-4.txt"}) {
        EXPECT_TRUE(Exists(m_dir.Path() + "/" + name)) << name;
    }
}

} // namespace
} // namespace ruvo::test
