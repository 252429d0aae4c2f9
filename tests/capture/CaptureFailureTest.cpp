// A capture under strain, through real ports: a writer held up fills the
// queue and the lost span appears with its exact count while reception loses
// nothing; a full disk and a removed folder stop the capture with one message
// naming the file and the reason while the port goes on; a folder that is not
// there fails the start.

#include "CaptureFixture.h"
#include "CaptureReadBack.h"
#include "PtyPair.h"

#include "capture/CaptureObserver.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <condition_variable>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <sys/mount.h>
#include <thread>
#include <unistd.h>

namespace ruvo::test {
namespace {

using namespace std::chrono_literals;

class RecordingObserver : public CaptureObserver {
public:
    void CaptureFailed(const CaptureFailure& failure) override {
        std::lock_guard lock(m_mutex);
        m_failures.push_back(failure);
        m_changed.notify_all();
    }
    // The failures once there is one, or after a generous deadline.
    std::vector<CaptureFailure> Wait() {
        std::unique_lock lock(m_mutex);
        m_changed.wait_for(lock, 20s, [&] { return !m_failures.empty(); });
        return m_failures;
    }
    std::vector<CaptureFailure> Failures() {
        std::lock_guard lock(m_mutex);
        return m_failures;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<CaptureFailure> m_failures;
};

class CaptureFailureTest : public CaptureFixture {
protected:
    void SetUp() override {
        CaptureFixture::SetUp();
        ASSERT_TRUE(m_pty.Ok());
        ASSERT_TRUE(OpenPort(3, m_pty.SlavePath()));
        SetMainComNo(3);
    }
    void TearDown() override {
        CaptureFixture::TearDown();
        if (!m_mounted.empty()) {
            ::umount2(m_mounted.c_str(), MNT_DETACH);
        }
    }

    // The far end sends bytes while the port reads them all; what the port read.
    std::string Receive(const std::string& bytes) {
        std::thread feed([&] { EXPECT_TRUE(m_pty.WriteMaster(bytes)); });
        std::string got = ReadPort(GetComPort(3), bytes.size());
        feed.join();
        return got;
    }

    PtyPair m_pty;
    RecordingObserver m_observer;
    std::string m_mounted;
};

TEST_F(CaptureFailureTest, HeldWriterLosesASpanWithItsCountWhileReceptionLosesNothing) {
    CaptureSettings settings = Settings();
    settings.queueBytes = 64u << 10;
    settings.queueRecords = 1024;
    CaptureFailure failure;
    ASSERT_TRUE(m_capture.Start(settings, &m_observer, failure)) << failure.reason;
    m_capture.HoldWriter(true);
    const std::string first = PatternBytes(1u << 20, 21);
    EXPECT_EQ(Receive(first), first);
    m_capture.HoldWriter(false);
    // Once the writer has taken everything, the next bytes are kept again.
    const auto end = std::chrono::steady_clock::now() + 20s;
    for (CaptureCounts c = m_capture.Stats().counts;
         c.takenBytes + c.lostBytes < first.size() && std::chrono::steady_clock::now() < end;
         c = m_capture.Stats().counts) {
        std::this_thread::sleep_for(10ms);
    }
    const std::string second = PatternBytes(20000, 22);
    EXPECT_EQ(Receive(second), second);
    m_capture.Stop();

    const CaptureCounts counts = m_capture.Stats().counts;
    const std::string stream = first + second;
    EXPECT_EQ(counts.pushedBytes, stream.size());
    EXPECT_EQ(counts.takenBytes + counts.lostBytes, stream.size());
    EXPECT_GT(counts.lostBytes, 0u);

    // The pcap holds the stream with the lost span cut out where it was, and
    // says how long it was.
    const TsharkRead read = ReadWithTshark(CaptureFiles(m_dir.Path(), "pcap").at(0));
    ASSERT_TRUE(read.ok);
    std::size_t offset = 0;
    std::uint64_t lost = 0;
    int lostRecords = 0;
    for (const PcapPacket& packet : read.packets) {
        if (packet.eventType == kRtacDataRx) {
            ASSERT_EQ(packet.data, stream.substr(offset, packet.data.size())) << offset;
            offset += packet.data.size();
        } else if (packet.eventType == kRtacDataLost) {
            EXPECT_TRUE(packet.data.starts_with("COM3 ")) << packet.data;
            lost += LostBytesOf(packet);
            offset += LostBytesOf(packet);
            ++lostRecords;
        }
    }
    EXPECT_EQ(offset, stream.size());
    EXPECT_EQ(lost, counts.lostBytes);
    EXPECT_EQ(lostRecords, 1);
    EXPECT_EQ(DataOf(read.packets, kRtacDataRx)
                  .substr(DataOf(read.packets, kRtacDataRx).size() - second.size()),
              second);

    // The log says the same in words.
    bool ok = false;
    const std::vector<LogEntry> entries = ReadLog(CaptureFiles(m_dir.Path(), "log").at(0), &ok);
    EXPECT_TRUE(ok);
    std::string lostText;
    for (const LogEntry& entry : entries) {
        if (entry.word == "LOST") {
            lostText = entry.rest;
        }
    }
    EXPECT_EQ(lostText, std::to_string(lost) + " bytes in " + std::to_string(counts.lostRecords) +
                            " records not captured");
    EXPECT_TRUE(m_observer.Failures().empty());
}

TEST_F(CaptureFailureTest, FullDiskStopsTheCaptureWithOneMessage) {
    const std::string disk = m_dir / "disk";
    std::filesystem::create_directory(disk);
    if (::geteuid() != 0 || ::mount("tmpfs", disk.c_str(), "tmpfs", 0, "size=256k") != 0) {
        GTEST_SKIP() << "a small tmpfs needs root: " << std::strerror(errno);
    }
    m_mounted = disk;
    CaptureSettings settings = Settings();
    settings.folder = disk;
    CaptureFailure failure;
    ASSERT_TRUE(m_capture.Start(settings, &m_observer, failure)) << failure.reason;
    const std::string bytes = PatternBytes(2u << 20, 31);
    EXPECT_EQ(Receive(bytes), bytes);

    const std::vector<CaptureFailure> failures = m_observer.Wait();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].file.starts_with(disk + "/COM3_")) << failures[0].file;
    EXPECT_EQ(failures[0].reason, std::strerror(ENOSPC));
    EXPECT_EQ(failures[0].error, ENOSPC);
    EXPECT_FALSE(m_capture.IsRunning());
    // The port goes on as before.
    const std::string after = "still receiving";
    EXPECT_EQ(Receive(after), after);
    m_capture.Stop();
    EXPECT_EQ(m_observer.Failures().size(), 1u);
    // What the full disk holds is whole: tshark opens it without complaint.
    const TsharkRead read = ReadWithTshark(CaptureFiles(disk, "pcap").at(0));
    EXPECT_TRUE(read.ok);
    EXPECT_EQ(DataOf(read.packets, kRtacDataRx),
              bytes.substr(0, DataOf(read.packets, kRtacDataRx).size()));
}

TEST_F(CaptureFailureTest, RemovedFolderStopsTheCaptureWithOneMessage) {
    const std::string folder = m_dir / "gone";
    std::filesystem::create_directory(folder);
    CaptureSettings settings = Settings();
    settings.folder = folder;
    CaptureFailure failure;
    ASSERT_TRUE(m_capture.Start(settings, &m_observer, failure)) << failure.reason;
    EXPECT_EQ(Receive("before"), "before");
    std::filesystem::remove_all(folder);
    EXPECT_EQ(Receive("after the folder went"), "after the folder went");

    const std::vector<CaptureFailure> failures = m_observer.Wait();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_TRUE(failures[0].file.starts_with(folder + "/COM3_")) << failures[0].file;
    EXPECT_EQ(failures[0].reason, "the file or its folder was removed");
    EXPECT_EQ(failures[0].error, ENOENT);
    EXPECT_FALSE(m_capture.IsRunning());
    EXPECT_EQ(Receive("and on"), "and on");
    m_capture.Stop();
    EXPECT_EQ(m_observer.Failures().size(), 1u);
}

TEST_F(CaptureFailureTest, MissingFolderFailsTheStart) {
    CaptureSettings settings = Settings();
    settings.folder = m_dir / "no-such-folder";
    CaptureFailure failure;
    EXPECT_FALSE(m_capture.Start(settings, &m_observer, failure));
    EXPECT_TRUE(failure.file.starts_with(settings.folder + "/COM3_")) << failure.file;
    EXPECT_EQ(failure.reason, std::strerror(ENOENT));
    EXPECT_EQ(failure.error, ENOENT);
    EXPECT_FALSE(m_capture.IsRunning());
    // Nothing was left behind: a start into a folder that exists works.
    EXPECT_EQ(Receive("between"), "between");
    ASSERT_TRUE(m_capture.Start(Settings(), &m_observer, failure)) << failure.reason;
    EXPECT_EQ(Receive("kept"), "kept");
    m_capture.Stop();
    const TsharkRead read = ReadWithTshark(CaptureFiles(m_dir.Path(), "pcap").at(0));
    EXPECT_EQ(DataOf(read.packets, kRtacDataRx), "kept");
    EXPECT_TRUE(m_observer.Failures().empty());
}

} // namespace
} // namespace ruvo::test
