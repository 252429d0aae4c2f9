// The communication test between two ruvo-cli over the line simulator: the
// receiver's verdict lines are the receive pane's, it exits 0 only when every
// frame of those asked for came good, and says why not otherwise.

#include "CliProcess.h"
#include "LineSimulator.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <string>
#include <vector>

namespace ruvo::test {
namespace {

// The receive pane's verdict line after `total` frames, `bad` of them bad,
// the last of `size` data bytes.
std::string Verdict(long total, long bad, long size) {
    // The widths must match the program's line to the character, since tests compare whole
    // outputs. Verdict(3, 1, 64) shows OK as 3 - 1 = 2 and NG as 1.
    char line[160];
    std::snprintf(line, sizeof line, "Total= %9ld,    OK= %9ld,    NG= %9ld,   DataSize= %5ld\n",
                  total, total - bad, bad, size);
    return line;
}

class CliCommTest : public ::testing::Test {
protected:
    void StartLine(tools::LineConfig config = {}) {
        m_line = std::make_unique<tools::LineSimulator>(config);
        ASSERT_TRUE(m_line->Open()) << m_line->Error();
        m_line->Start();
    }
    // Returns only after the program has said that it is waiting; a sender started earlier could
    // lose its first frames. The pointer is needed because a CliProcess can be neither copied nor
    // moved.
    std::unique_ptr<CliProcess> Receiver(std::vector<std::string> options) {
        std::vector<std::string> args = {"test", "recv", m_line->PathA()};
        args.insert(args.end(), options.begin(), options.end());
        auto receiver = std::make_unique<CliProcess>(args);
        EXPECT_TRUE(receiver->WaitForError(": waiting for test frames")) << receiver->Error();
        return receiver;
    }
    // Sends from side B to the receiver on side A, which is why a disturbance of the line is set
    // in bToA.
    CliResult Send(std::vector<std::string> options) {
        std::vector<std::string> args = {"test", "send", m_line->PathB(), "--interval", "50"};
        args.insert(args.end(), options.begin(), options.end());
        return RunCli(args);
    }

    // Belongs to the fixture, so it outlives the receivers local to a test, and they are gone
    // before the line is.
    std::unique_ptr<tools::LineSimulator> m_line;
};

TEST_F(CliCommTest, EveryFrameGoodGivesThePanesVerdictsAndExitZero) {
    StartLine();
    for (const bool ownByte : {false, true}) {
        SCOPED_TRACE(ownByte ? "--byte 0x55" : "the frame number's digit");
        auto receiver = Receiver({"--count", "12"});
        std::vector<std::string> options = {"--count", "12", "--size", "64"};
        if (ownByte) {
            options.insert(options.end(), {"--byte", "0x55"});
        }
        const CliResult sender = Send(options);
        EXPECT_EQ(sender.code, 0) << sender.error;
        EXPECT_NE(sender.error.find("12 test frames of 64 bytes sent"), std::string::npos);
        // The receiver ends by itself after its twelve frames; no signal is sent.
        EXPECT_EQ(receiver->Wait(), 0) << receiver->Error();
        std::string verdicts;
        for (long total = 1; total <= 12; ++total) {
            verdicts += Verdict(total, 0, 64);
        }
        EXPECT_EQ(receiver->Output(), verdicts);
    }
}

TEST_F(CliCommTest, ABadFrameIsCountedAndTheReceiverExitsOne) {
    // A bit of the third frame's data flipped on the line.
    tools::LineConfig config;
    // Works out to 2 * 71 + 16 = 158: 142 passes the first two frames, and 16 more lands in the
    // data of the third.
    config.bToA.flipAt = {2 * (64 + 7) + 6 + 10};
    StartLine(config);
    auto receiver = Receiver({"--count", "5"});
    // The sender exits 0 all the same, as only the receiving side judges the frames.
    EXPECT_EQ(Send({"--count", "5", "--size", "64"}).code, 0);
    EXPECT_EQ(receiver->Wait(), 1);
    // The counts run on: after the bad third frame NG stays 1, while OK goes from 2 to 4 by the
    // fifth.
    EXPECT_EQ(receiver->Output(), Verdict(1, 0, 64) + Verdict(2, 0, 64) + Verdict(3, 1, 64) +
                                      Verdict(4, 1, 64) + Verdict(5, 1, 64));
    EXPECT_NE(receiver->Error().find("1 of 5 test frames were bad"), std::string::npos)
        << receiver->Error();
}

TEST_F(CliCommTest, TooFewFramesOrNoneExitOne) {
    StartLine();
    // Nothing is sent here, so the half second runs out without a frame.
    auto waiting = Receiver({"--count", "3", "--for", "0.5"});
    EXPECT_EQ(waiting->Wait(), 1);
    EXPECT_NE(waiting->Error().find("no test frame came"), std::string::npos);

    auto counting = Receiver({"--count", "3", "--for", "30"});
    EXPECT_EQ(Send({"--count", "2", "--size", "1"}).code, 0);
    // The interrupt may come only after both verdicts are out, or the count in the message could
    // be lower than 2. The 30 seconds leave room for that.
    ASSERT_TRUE(counting->WaitUntil([](const std::string& out, const std::string&) {
        return out == Verdict(1, 0, 1) + Verdict(2, 0, 1);
    }));
    counting->Signal(SIGINT);
    EXPECT_EQ(counting->Wait(), 1);
    EXPECT_NE(counting->Error().find("only 2 of 3 test frames came"), std::string::npos)
        << counting->Error();
}

} // namespace
} // namespace ruvo::test
