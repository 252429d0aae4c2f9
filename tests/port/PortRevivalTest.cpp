// A port whose device goes away while open and comes back: a pseudo-terminal
// behind a link, as a USB adapter behind its /dev/serial/by-id name, hung up
// and its link removed, then a new one made under the same link.

// Only the kernel's termios2 definitions here: <termios.h> would clash.
#include <asm/termbits.h>

#include "MessageRecorder.h"
#include "PortReader.h"
#include "PtyPair.h"
#include "RecordingPortEvents.h"

#include "port/ComPort.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <sys/ioctl.h>
#include <vector>

namespace ruvo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class PortRevivalTest : public ::testing::Test {
protected:
    static constexpr WORD kPort = 7;

    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("ruvo-revival-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_link = (m_dir / "adapter").string();
        m_first = std::make_unique<test::PtyPair>();
        ASSERT_TRUE(m_first->Ok());
        fs::create_symlink(m_first->SlavePath(), m_link);
        GetPortMap().SetFoundDevices({});
        GetPortMap().SetEntry(kPort, m_link);
        m_port.GetTimeouts() = COMMTIMEOUTS{0, 0, 2000, 0, 2000};
        m_port.GetDcb().BaudRate = 19200;
        ASSERT_TRUE(m_port.Open(kPort)) << m_port.LastError().message;
    }
    void TearDown() override {
        m_port.Close();
        GetPortMap().ClearEntries();
        std::error_code ignored;
        fs::remove_all(m_dir, ignored);
    }

    std::string Read(size_t n) {
        std::string got(n, '\0');
        size_t done = 0;
        m_port.ReadBlock(got.data(), n, &done);
        got.resize(done);
        return got;
    }
    // Hangs the adapter up and takes its name away, as pulling it does.
    void Pull() {
        m_first->CloseMaster();
        fs::remove(m_link);
    }
    void ExpectLossTold() {
        const auto lost = m_events.WaitFor(1);
        ASSERT_EQ(lost.size(), 1u) << "the loss is not reported";
        EXPECT_EQ(lost[0], "lost COM7 " + m_link);
    }
    // Plugs another adapter in under the same name; the port comes back.
    void PlugIn(test::PtyPair& second) {
        ASSERT_TRUE(second.Ok());
        fs::create_symlink(second.SlavePath(), m_link);
        const auto back = m_events.WaitFor(2);
        ASSERT_EQ(back.size(), 2u);
        EXPECT_EQ(back[1], "back COM7 " + m_link);
    }

    test::MessageRecorder m_recorder;
    test::RecordingPortEvents m_events;
    fs::path m_dir;
    std::string m_link;
    std::unique_ptr<test::PtyPair> m_first;
    CComPort m_port;
};

TEST_F(PortRevivalTest, PulledDeviceIsReopenedWithItsSettingsWhenItReturns) {
    ASSERT_TRUE(m_first->WriteMaster("before"));
    EXPECT_EQ(Read(6), "before");

    Pull();
    EXPECT_EQ(Read(1), "");
    EXPECT_EQ(Read(1), ""); // a second failure does not report the loss again
    EXPECT_TRUE(m_port.IsOpen());
    ASSERT_NO_FATAL_FAILURE(ExpectLossTold());

    test::PtyPair second;
    ASSERT_NO_FATAL_FAILURE(PlugIn(second));
    termios2 t{};
    ASSERT_EQ(::ioctl(second.Slave(), TCGETS2, &t), 0);
    EXPECT_EQ(t.c_ospeed, 19200u);
    ASSERT_TRUE(second.WriteMaster("after"));
    EXPECT_EQ(Read(5), "after");
    ASSERT_TRUE(m_port.WriteBlock("out", 3));
    EXPECT_EQ(second.ReadMaster(3), "out");
}

// A receiver that only reads, as over a socat cable whose socat ends: the
// loss is told and the device revived as for one that fails a call.
TEST_F(PortRevivalTest, DeviceThatGoesAwayWhileOnlyReadIsReportedAndRevived) {
    test::PortReader reader(m_port);
    ASSERT_TRUE(m_first->WriteMaster("one"));
    ASSERT_EQ(reader.WaitFor(3), "one");

    Pull();
    ASSERT_NO_FATAL_FAILURE(ExpectLossTold());
    test::PtyPair second;
    ASSERT_NO_FATAL_FAILURE(PlugIn(second));
    ASSERT_TRUE(second.WriteMaster("two"));
    EXPECT_EQ(reader.WaitFor(6), "onetwo");
    EXPECT_TRUE(m_port.Close());
    reader.Stop();
}

TEST_F(PortRevivalTest, CloseWhileTheDeviceIsAwayEndsTheSearch) {
    Pull();
    EXPECT_EQ(Read(1), "");
    ASSERT_EQ(m_events.WaitFor(1).size(), 1u);
    EXPECT_TRUE(m_port.Close());
    EXPECT_FALSE(m_port.IsOpen());

    // The device returning after the close does not open the port again.
    test::PtyPair second;
    fs::create_symlink(second.SlavePath(), m_link);
    EXPECT_FALSE(m_port.IsOpen());
    EXPECT_EQ(m_events.WaitFor(1).size(), 1u);
}

TEST_F(PortRevivalTest, WaiterOnTheReleasedDeviceDoesNotReportTheNewOneLost) {
    Pull();
    EXPECT_FALSE(m_port.WaitForData(10)); // notices the loss
    ASSERT_EQ(m_events.WaitFor(1).size(), 1u);
    test::PtyPair second;
    ASSERT_TRUE(second.Ok());
    fs::create_symlink(second.SlavePath(), m_link);
    // A receiving thread waits on the port all along; the wait under way
    // when the port is brought back is on the device the revival released.
    const auto end = std::chrono::steady_clock::now() + 20s;
    std::vector<std::string> events;
    while (events.size() < 2 && std::chrono::steady_clock::now() < end) {
        m_port.WaitForData(100);
        events = m_events.WaitFor(0);
    }
    m_port.WaitForData(10);
    EXPECT_EQ(m_events.WaitFor(0),
              (std::vector<std::string>{"lost COM7 " + m_link, "back COM7 " + m_link}));
    ASSERT_TRUE(second.WriteMaster("still"));
    EXPECT_EQ(Read(5), "still");
}

TEST(StableDevicePathTest, ByIdNameLeadingToTheDeviceIsItsIdentity) {
    test::PtyPair pty;
    ASSERT_TRUE(pty.Ok());
    const fs::path dir = fs::temp_directory_path() / ("ruvo-by-id-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    fs::create_symlink(pty.SlavePath(), dir / "usb-FTDI_FT232R_A1B2C3-if00-port0");
    fs::create_symlink("/dev/null", dir / "usb-other");
    EXPECT_EQ(StableDevicePath(pty.SlavePath(), dir.string()),
              (dir / "usb-FTDI_FT232R_A1B2C3-if00-port0").string());
    EXPECT_EQ(StableDevicePath("/dev/zero", dir.string()), "/dev/zero");
    EXPECT_EQ(StableDevicePath("loop", dir.string()), "loop");
    EXPECT_EQ(StableDevicePath("rfc2217://host:1", dir.string()), "rfc2217://host:1");
    fs::remove_all(dir);
}

} // namespace
} // namespace ruvo
