// Two transfer endpoints of the real core, one on each end of the line
// simulator: files arrive byte-exact with their name, times and read-only
// attribute, and faults on the line end the transfer without a wrong file.
// No check depends on the speed of the machine: every wait has a generous
// deadline and the paced runs only decide what arrives, not when.

#include "LineSimulator.h"
#include "MessageRecorder.h"
#include "TestFiles.h"
#include "TransferEndpoint.h"

#include "transfer/TransferMessages.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <set>

namespace ruvo {
namespace {

using namespace ruvo::test;
using tools::LineConfig;
using tools::LineSimulator;
namespace text = transfer_text;

constexpr WORD kSenderPort = 21;
constexpr WORD kReceiverPort = 22;

// Where a byte of the first data frame's content lies in the sender's output:
// ENQ, the header (292 + name), the frame's type and length field.
std::uint64_t FirstFrameContent(const std::string& name, std::uint64_t at) {
    return 1 + 292 + name.size() + 3 + at;
}

std::vector<std::string> Sorted(std::vector<std::string> texts) {
    std::sort(texts.begin(), texts.end());
    return texts;
}

std::vector<std::string> Texts(std::initializer_list<const char8_t*> texts) {
    std::vector<std::string> out;
    for (const char8_t* t : texts) {
        out.push_back(U8(t));
    }
    return Sorted(out);
}

class SimulatedLine : public ::testing::Test {
protected:
    // Joins two endpoints by a simulator with this configuration.
    void Connect(LineConfig config) {
        simulator = std::make_unique<LineSimulator>(std::move(config));
        ASSERT_TRUE(simulator->Open()) << simulator->Error();
        simulator->Start();
        sender = std::make_unique<TransferEndpoint>(kSenderPort, simulator->PathA());
        receiver = std::make_unique<TransferEndpoint>(kReceiverPort, simulator->PathB());
        ASSERT_TRUE(sender->Ok());
        ASSERT_TRUE(receiver->Ok());
        ASSERT_EQ(::mkdir(folder.c_str(), 0755), 0);
    }
    void TearDown() override {
        sender.reset();
        receiver.reset();
        simulator.reset();
    }
    std::string MakeFile(const std::string& name, std::size_t size, unsigned seed = 1) {
        const std::string path = source / name;
        content = PatternBytes(size, seed);
        EXPECT_TRUE(WriteFile(path, content));
        EXPECT_TRUE(SetTimes(path, 1500000000 + static_cast<std::int64_t>(size), 1600000000));
        return path;
    }
    // Starts the receiver, then the sender (the sender sends ENQ only once).
    void Transfer(const std::string& path) {
        receiver->StartReceive(folder);
        ASSERT_TRUE(sender->StartSend(path)) << sender->LastError();
    }
    void WaitBoth() {
        EXPECT_TRUE(sender->WaitEnded(std::chrono::seconds(120)));
        EXPECT_TRUE(receiver->WaitEnded(std::chrono::seconds(60)));
    }

    MessageRecorder messages;
    ScratchDir source;
    ScratchDir target;
    std::string folder = target / "recv";
    std::string content;
    std::unique_ptr<LineSimulator> simulator;
    std::unique_ptr<TransferEndpoint> sender;
    std::unique_ptr<TransferEndpoint> receiver;
};

TEST_F(SimulatedLine, FilesOfEverySizeArriveExactlyWithNameTimesAndAttribute) {
    Connect({});
    for (const std::size_t size : {0u, 1u, 2047u, 2048u, 4096u, 5000u, 1u << 20}) {
        SCOPED_TRACE(size);
        messages.Clear();
        const std::string name = "file" + std::to_string(size) + ".bin";
        const std::string path = MakeFile(name, size, static_cast<unsigned>(size));
        const bool readOnly = size == 5000;
        if (readOnly) {
            ASSERT_EQ(::chmod(path.c_str(), 0444), 0);
            // A read-only file of the same name is replaced.
            ASSERT_TRUE(WriteFile(folder + "/" + name, "older"));
            ASSERT_EQ(::chmod((folder + "/" + name).c_str(), 0444), 0);
        }
        Transfer(path);
        WaitBoth();
        EXPECT_EQ(Sorted(messages.TextsUtf8()), Texts({text::kSendDone, text::kRecvDone}));
        const std::string final = folder + "/" + name;
        struct stat st {};
        ASSERT_TRUE(StatNoFollow(final, st));
        EXPECT_EQ(st.st_mtim.tv_sec, 1500000000 + static_cast<std::int64_t>(size));
        EXPECT_EQ(st.st_atim.tv_sec, 1600000000);
        EXPECT_EQ((st.st_mode & 0222) == 0, readOnly);
        EXPECT_TRUE(ReadFile(final) == content);
        EXPECT_FALSE(Exists(final + "tmp"));
        EXPECT_EQ(receiver->Observer().ShownName(), name);
        EXPECT_EQ(receiver->Observer().ShownLength(), size);
    }
}

TEST_F(SimulatedLine, APacedLineCarriesAFileBothWays) {
    LineConfig config;
    config.baud = 115200;
    Connect(config);
    const std::string path = MakeFile(U8(u8"日本語の名前.dat"), 5000);
    Transfer(path);
    WaitBoth();
    EXPECT_EQ(Sorted(messages.TextsUtf8()), Texts({text::kSendDone, text::kRecvDone}));
    EXPECT_TRUE(ReadFile(folder + "/" + U8(u8"日本語の名前.dat")) == content);

    // The other way round on the same line.
    messages.Clear();
    const std::string back = target / "back";
    ASSERT_EQ(::mkdir(back.c_str(), 0755), 0);
    receiver->Transfer().m_strSendFile.clear();
    sender->StartReceive(back);
    ASSERT_TRUE(receiver->StartSend(path));
    EXPECT_TRUE(receiver->WaitEnded(std::chrono::seconds(120)));
    EXPECT_TRUE(sender->WaitEnded(std::chrono::seconds(60)));
    EXPECT_EQ(Sorted(messages.TextsUtf8()), Texts({text::kSendDone, text::kRecvDone}));
    EXPECT_TRUE(ReadFile(back + "/" + U8(u8"日本語の名前.dat")) == content);
}

// How a transfer that does not finish comes to its end.
enum class End { ByItself, ReceiverStops, SenderStops, DiskFull };

struct UnfinishedCase {
    const char* label;
    unsigned baud;
    void (*apply)(LineConfig&, std::uint64_t contentAt);
    End end;
    std::vector<const char8_t*> expected; // messages of both sides
    // What the receiver may say instead of expected[0] when the machine is so
    // slow that the frame after the damaged one comes too late to fill it up.
    const char8_t* alternative = nullptr;
};

void NoFault(LineConfig&, std::uint64_t) {}

// Every way a transfer can end short of its last frame leaves the receive
// folder as it was: the earlier file of the name intact, nothing else there.
TEST_F(SimulatedLine, AnUnfinishedTransferKeepsTheEarlierFileAndLeavesNothingElse) {
    const UnfinishedCase cases[] = {
        {"bit flip",
         1000000,
         [](LineConfig& c, std::uint64_t at) { c.aToB.flipAt = {at}; },
         End::ByItself,
         {text::kDataSumNg, text::kSendError}},
        // The sender sends frame 2 at once (it reads the header's second
        // reply), so the short frame is filled up by frame 2's first byte.
        {"dropped byte",
         1000000,
         [](LineConfig& c, std::uint64_t at) { c.aToB.dropAt = {at}; },
         End::ByItself,
         {text::kDataSumNg, text::kSendError},
         text::kDataShort},
        {"stall beyond the interval time-out",
         1000000,
         [](LineConfig& c, std::uint64_t at) {
             c.aToB.stallAt = {at};
             c.aToB.stallMs = 400;
         },
         End::ByItself,
         {text::kDataShort, text::kSendError}},
        {"hang-up",
         1000000,
         [](LineConfig& c, std::uint64_t) { c.aToB.hangupAfter = 3000; },
         End::ByItself,
         {text::kLineGone, text::kLineGone}},
        // The other side ends by itself once its peer has been silent too long.
        {"receiver stops", 115200, NoFault, End::ReceiverStops, {text::kSendTimeout}},
        {"sender stops", 115200, NoFault, End::SenderStops, {text::kDataShort}},
        // The receiver answers a failed write with ACK (the reply reflects the
        // checksum alone) and ends: the sender's next wait meets silence.
        {"full disk", 1000000, NoFault, End::DiskFull, {text::kRecvWriteError, text::kSendTimeout}},
    };
    for (const UnfinishedCase& c : cases) {
        SCOPED_TRACE(c.label);
        // A fresh line each time: frames of the last transfer may still be on it.
        TearDown();
        ScratchDir fresh;
        folder = fresh / "recv";
        LineConfig config;
        config.baud = c.baud;
        const std::string name = "unfinished.bin";
        c.apply(config, FirstFrameContent(name, 100));
        Connect(config);
        messages.Clear();
        const std::string final = folder + "/" + name;
        ASSERT_TRUE(WriteFile(final, "older"));
        const bool stops = c.end == End::ReceiverStops || c.end == End::SenderStops;
        const std::string path = MakeFile(name, stops ? 64 * 1024 : 5000);
        std::optional<FileSizeLimit> full;
        if (c.end == End::DiskFull) {
            full.emplace(1000);
            ASSERT_TRUE(full->Ok());
        }
        Transfer(path);
        if (stops) {
            TransferEndpoint& first = c.end == End::ReceiverStops ? *receiver : *sender;
            TransferEndpoint& second = c.end == End::ReceiverStops ? *sender : *receiver;
            ASSERT_TRUE(first.Observer().WaitProgress(10, std::chrono::seconds(60)));
            first.Stop();
            EXPECT_TRUE(first.WaitEnded(std::chrono::seconds(60)));
            EXPECT_TRUE(second.WaitEnded(std::chrono::seconds(60)));
        } else {
            WaitBoth();
        }
        full.reset();
        std::vector<std::string> expected;
        for (const char8_t* t : c.expected) {
            expected.push_back(U8(t));
        }
        const std::vector<std::string> shown = Sorted(messages.TextsUtf8());
        if (c.alternative != nullptr && shown != Sorted(expected)) {
            expected[0] = U8(c.alternative);
        }
        EXPECT_EQ(shown, Sorted(expected));
        EXPECT_EQ(ReadFile(final), "older");
        EXPECT_EQ(Entries(folder), std::set<std::string>{name});
        TearDown();
    }
}

TEST_F(SimulatedLine, AStalledReplyOnlyDelaysTheTransfer) {
    LineConfig config;
    config.baud = 1000000;
    config.bToA.stallAt = {3}; // the reply to the first data frame
    config.bToA.stallMs = 400;
    Connect(config);
    const std::string path = MakeFile("slow.bin", 10000);
    Transfer(path);
    WaitBoth();
    EXPECT_EQ(Sorted(messages.TextsUtf8()), Texts({text::kSendDone, text::kRecvDone}));
    EXPECT_TRUE(ReadFile(folder + "/slow.bin") == content);
}

} // namespace
} // namespace ruvo
