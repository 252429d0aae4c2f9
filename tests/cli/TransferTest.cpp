// ruvo-cli moving files to itself over the line simulator: files of the
// sizes that matter to the frames (empty, one whole frame, one byte more,
// a mebibyte and three) and a CP932 name arrive whole with their times in
// one run of each side; a line pulled in the middle ends both with exit 1
// and the system's reason; Ctrl+C on either side ends it cleanly: exit 1,
// the receive folder as it was, the lines left as they were found.

#include "CliProcess.h"
#include "Eventually.h"
#include "LineSimulator.h"
#include "TestFiles.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <set>
#include <string>
#include <sys/stat.h>
#include <termios.h>
#include <unistd.h>
#include <vector>

namespace ruvo::test {
namespace {

// The line settings of a device as a port finds them and must leave them.
struct LineState {
    bool ok = false;
    termios t{};
    bool operator==(const LineState& o) const {
        return ok && o.ok && t.c_iflag == o.t.c_iflag && t.c_oflag == o.t.c_oflag &&
               t.c_cflag == o.t.c_cflag && t.c_lflag == o.t.c_lflag &&
               cfgetospeed(&t) == cfgetospeed(&o.t);
    }
};

LineState LineOf(const std::string& device) {
    LineState state;
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    state.ok = fd >= 0 && ::tcgetattr(fd, &state.t) == 0;
    if (fd >= 0) {
        ::close(fd);
    }
    return state;
}

// Gives a device settings no port of the program would choose: 4800 baud,
// seven data bits, even parity.
void SetUnusualLine(const std::string& device) {
    const int fd = ::open(device.c_str(), O_RDWR | O_NOCTTY | O_NONBLOCK);
    termios t{};
    if (fd >= 0 && ::tcgetattr(fd, &t) == 0) {
        cfsetspeed(&t, B4800);
        t.c_cflag = (t.c_cflag & ~CSIZE) | CS7 | PARENB;
        ::tcsetattr(fd, TCSANOW, &t);
    }
    if (fd >= 0) {
        ::close(fd);
    }
}

class CliTransfer : public ::testing::Test {
protected:
    void StartLine(tools::LineConfig config = {}) {
        m_line = std::make_unique<tools::LineSimulator>(config);
        ASSERT_TRUE(m_line->Open()) << m_line->Error();
        m_line->Start();
    }
    std::string File(const std::string& name, std::size_t size, unsigned seed) {
        const std::string path = m_files / name;
        EXPECT_TRUE(WriteFile(path, PatternBytes(size, seed)));
        EXPECT_TRUE(SetTimes(path, 1600000000 + seed, 1600000500 + seed));
        return path;
    }
    std::string Folder(const std::string& name) {
        const std::string folder = m_files / name;
        EXPECT_EQ(::mkdir(folder.c_str(), 0755), 0);
        return folder;
    }
    // A receiver waiting for files into folder on side A.
    std::unique_ptr<CliProcess> Receiver(const std::string& folder, int count) {
        auto receiver = std::make_unique<CliProcess>(std::vector<std::string>{
            "transfer", "recv", m_line->PathA(), folder, "--count", std::to_string(count)});
        EXPECT_TRUE(receiver->WaitForError(": waiting for files")) << receiver->Error();
        return receiver;
    }

    ScratchDir m_files;
    std::unique_ptr<tools::LineSimulator> m_line;
};

TEST_F(CliTransfer, FilesOfEverySizeArriveWholeWithTheirTimes) {
    StartLine();
    struct Sent {
        std::string name;
        std::size_t size;
    };
    const std::vector<Sent> files = {{"empty.bin", 0},
                                     {"frame.bin", 2048},
                                     {"frame-and-one.bin", 2049},
                                     {"mebibyte.bin", (1u << 20) + 3},
                                     {"データ.txt", 1000}};
    std::vector<std::string> args = {"transfer", "send", m_line->PathB()};
    for (std::size_t i = 0; i < files.size(); ++i) {
        args.push_back(File(files[i].name, files[i].size, static_cast<unsigned>(i)));
    }
    const std::string folder = Folder("in");
    auto receiver = Receiver(folder, static_cast<int>(files.size()));
    const CliResult sender = RunCli(args);
    EXPECT_EQ(sender.code, 0) << sender.error;
    EXPECT_EQ(receiver->Wait(), 0) << receiver->Error();
    std::set<std::string> names;
    for (std::size_t i = 0; i < files.size(); ++i) {
        SCOPED_TRACE(files[i].name);
        names.insert(files[i].name);
        const std::string arrived = folder + "/" + files[i].name;
        EXPECT_TRUE(ReadFile(arrived) == PatternBytes(files[i].size, static_cast<unsigned>(i)));
        struct stat st {};
        ASSERT_TRUE(StatNoFollow(arrived, st));
        EXPECT_EQ(st.st_mtim.tv_sec, 1600000000 + static_cast<long>(i));
        // One summary line a file on each side.
        EXPECT_NE(
            sender.error.find(files[i].name + ": " + std::to_string(files[i].size) + " bytes in "),
            std::string::npos)
            << sender.error;
        EXPECT_NE(receiver->Error().find(files[i].name + ": "), std::string::npos);
    }
    EXPECT_EQ(Entries(folder), names);
}

TEST_F(CliTransfer, ALinePulledInTheMiddleEndsBothSidesWithTheReason) {
    tools::LineConfig config;
    config.bToA.hangupAfter = 200000; // in the middle of the sender's data
    StartLine(config);
    const std::string source = File("big.bin", 1u << 20, 7);
    const std::string folder = Folder("in");
    auto receiver = Receiver(folder, 1);
    const CliResult sender = RunCli({"transfer", "send", m_line->PathB(), source});
    EXPECT_EQ(sender.code, 1);
    EXPECT_EQ(receiver->Wait(), 1);
    // Each side names its device and what the system said of it: a hang-up
    // seen by a wait ("device has gone away"), or a read or write that failed.
    const std::pair<std::string, std::string> sides[] = {{sender.error, m_line->PathB()},
                                                         {receiver->Error(), m_line->PathA()}};
    for (const auto& [said, device] : sides) {
        EXPECT_NE(said.find("回線が切断されました"), std::string::npos) << said;
        const std::size_t reason = said.find(": " + device + ": ");
        ASSERT_NE(reason, std::string::npos) << said;
        const std::string rest = said.substr(reason);
        EXPECT_TRUE(rest.find("device has gone away") != std::string::npos ||
                    rest.find(std::strerror(EIO)) != std::string::npos)
            << said;
    }
    EXPECT_TRUE(Entries(folder).empty());
}

// Ctrl+C on the receiving side in the middle of a file: exit 1, the earlier
// file of that name still there and nothing else, the line as it was found.
TEST_F(CliTransfer, InterruptedReceiveLeavesTheFolderAndTheLineAsTheyWere) {
    tools::LineConfig config;
    config.baud = 115200; // long enough to be interrupted in its middle
    StartLine(config);
    SetUnusualLine(m_line->PathA());
    const LineState before = LineOf(m_line->PathA());
    const std::string source = File("big.bin", 256 * 1024, 8);
    const std::string folder = Folder("in");
    ASSERT_TRUE(WriteFile(folder + "/big.bin", "earlier"));
    auto receiver = Receiver(folder, 1);
    CliProcess sender({"transfer", "send", m_line->PathB(), source});
    ASSERT_TRUE(Eventually([&] { return m_line->Carried(1) > 20000; }));
    receiver->Signal(SIGINT);
    EXPECT_EQ(receiver->Wait(), 1);
    EXPECT_NE(receiver->Error().find("interrupted: big.bin was not received"), std::string::npos)
        << receiver->Error();
    EXPECT_EQ(Entries(folder), std::set<std::string>{"big.bin"});
    EXPECT_EQ(ReadFile(folder + "/big.bin"), "earlier");
    EXPECT_TRUE(LineOf(m_line->PathA()) == before);
    // The sender, whose receiver went silent, gives up by itself.
    EXPECT_EQ(sender.Wait(), 1);
}

// Ctrl+C on the sending side: exit 1 at once; the receiver, whose sender went
// silent, ends by itself and keeps nothing.
TEST_F(CliTransfer, InterruptedSendEndsBothAndLeavesNothing) {
    tools::LineConfig config;
    config.baud = 115200;
    StartLine(config);
    SetUnusualLine(m_line->PathB());
    const LineState before = LineOf(m_line->PathB());
    const std::string source = File("big.bin", 256 * 1024, 9);
    const std::string folder = Folder("in");
    auto receiver = Receiver(folder, 1);
    CliProcess sender({"transfer", "send", m_line->PathB(), source});
    ASSERT_TRUE(Eventually([&] { return m_line->Carried(1) > 20000; }));
    sender.Signal(SIGINT);
    EXPECT_EQ(sender.Wait(), 1);
    EXPECT_NE(sender.Error().find("interrupted: " + source + " was not sent whole"),
              std::string::npos)
        << sender.Error();
    EXPECT_TRUE(LineOf(m_line->PathB()) == before);
    EXPECT_EQ(receiver->Wait(), 1);
    EXPECT_TRUE(Entries(folder).empty());
}

} // namespace
} // namespace ruvo::test
