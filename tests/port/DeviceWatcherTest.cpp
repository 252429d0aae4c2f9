// Adapters plugged in and pulled while the program runs: the watcher sees a
// tty node made and removed in a device directory (as /dev without udev) and
// the port map follows, numbers kept.

#include "PtyPair.h"

#include "port/DeviceWatcher.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <unistd.h>

namespace ruvo {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

class DeviceWatcherTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_dir = fs::temp_directory_path() / ("ruvo-watch-" + std::to_string(::getpid()));
        fs::create_directories(m_dir);
        m_map.SetScanDirs(m_dir.string(), (m_dir / "sys").string(), (m_dir / "by-id").string());
        m_map.Rescan();
        m_watcher = std::make_unique<DeviceWatcher>(
            m_map,
            [this] {
                std::lock_guard lock(m_mutex);
                ++m_changes;
                m_changed.notify_all();
            },
            m_dir.string(), false);
        ASSERT_EQ(m_watcher->Using(), DeviceWatcher::Source::Directory);
    }
    void TearDown() override {
        m_watcher.reset();
        fs::remove_all(m_dir);
    }

    // Waits (with a generous deadline) until the map has changed `count` times.
    bool WaitForChanges(int count) {
        std::unique_lock lock(m_mutex);
        return m_changed.wait_for(lock, 20s, [&] { return m_changes >= count; });
    }

    fs::path m_dir;
    PortMap m_map;
    std::mutex m_mutex;
    std::condition_variable m_changed;
    int m_changes = 0;
    std::unique_ptr<DeviceWatcher> m_watcher;
};

TEST_F(DeviceWatcherTest, PluggedAdapterTakesItsNumberAtOnceAndKeepsItWhenReplugged) {
    EXPECT_EQ(m_map.DevicePath(1), "loop"); // nothing plugged in
    test::PtyPair adapter;
    const fs::path node = m_dir / "ttyUSB0";
    fs::create_symlink(adapter.SlavePath(), node);
    ASSERT_TRUE(WaitForChanges(1));
    EXPECT_EQ(m_map.DevicePath(1), node.string());

    fs::remove(node);
    ASSERT_TRUE(WaitForChanges(2));
    EXPECT_EQ(m_map.DevicePath(1), "loop");

    // Another adapter first, then the old one back: the old one keeps COM1.
    const fs::path other = m_dir / "ttyACM0";
    fs::create_symlink(adapter.SlavePath(), other);
    ASSERT_TRUE(WaitForChanges(3));
    EXPECT_EQ(m_map.DevicePath(2), other.string());
    fs::create_symlink(adapter.SlavePath(), node);
    ASSERT_TRUE(WaitForChanges(4));
    EXPECT_EQ(m_map.DevicePath(1), node.string());
    EXPECT_EQ(m_map.DevicePath(2), other.string());
}

TEST_F(DeviceWatcherTest, OnlyChangesOfWhatTheMapFindsAreReported) {
    std::ofstream(m_dir / "sda1").put('x');
    fs::create_symlink("/dev/null", m_dir / "ttyUSB3");
    ASSERT_TRUE(WaitForChanges(1));
    std::lock_guard lock(m_mutex);
    EXPECT_EQ(m_changes, 1); // only the tty node changed what the map finds
}

} // namespace
} // namespace ruvo
