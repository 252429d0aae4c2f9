// The lock-key indicators read the keyboard LEDs the kernel publishes, and
// the X server's keyboard indicators for the locks without an LED (on a real
// X server, Xvfb, started for the test).

#include "frame/KeyLockState.h"

#include <gtest/gtest.h>

#include "TestXServer.h"

#include <poll.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using ruvo::KeyLockState;
using Lock = KeyLockState::Lock;
using Source = KeyLockState::Source;
using ruvo::test::SetCapsLock;
using ruvo::test::XServer;

namespace {

// No X server answers to this name.
constexpr const char* kNoServer = ":65000";

// Waits until the locks' X server events make pred true.
template <class Pred> bool WaitForEvents(KeyLockState& locks, Pred pred) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (!pred()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        pollfd p{locks.EventFd(), POLLIN, 0};
        poll(&p, 1, 100);
        locks.ReadEvents();
    }
    return true;
}

class KeyLockStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/ruvo-leds-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        m_dir = pattern;
    }
    void TearDown() override { fs::remove_all(m_dir); }
    void Led(const std::string& name, int brightness) {
        fs::create_directories(m_dir / name);
        std::ofstream(m_dir / name / "brightness") << brightness << "\n";
    }
    fs::path m_dir;
};

TEST_F(KeyLockStateTest, ReadsEachLockFromItsLeds) {
    Led("input3::capslock", 1);
    Led("input3::numlock", 0);
    Led("input3::scrolllock", 0);
    Led("input7::numlock", 1); // a second keyboard with num lock on
    Led("input3::kana", 0);
    Led("phy0-led", 1); // no keyboard LED
    KeyLockState locks(m_dir.string(), kNoServer);
    EXPECT_TRUE(locks.IsOn(KeyLockState::Lock::Caps));
    EXPECT_TRUE(locks.IsOn(KeyLockState::Lock::Num));
    EXPECT_FALSE(locks.IsOn(KeyLockState::Lock::Scroll));
    EXPECT_FALSE(locks.IsOn(KeyLockState::Lock::Kana));
    EXPECT_TRUE(locks.HasLed(KeyLockState::Lock::Kana));

    // The state is read anew each time.
    Led("input3::capslock", 0);
    EXPECT_FALSE(locks.IsOn(KeyLockState::Lock::Caps));
}

TEST_F(KeyLockStateTest, NoLedsMeansEveryLockOff) {
    for (const std::string& dir : {m_dir.string(), std::string("/nonexistent/leds")}) {
        KeyLockState locks(dir, kNoServer);
        EXPECT_EQ(locks.EventFd(), -1);
        for (auto lock : {KeyLockState::Lock::Kana, KeyLockState::Lock::Caps,
                          KeyLockState::Lock::Num, KeyLockState::Lock::Scroll}) {
            EXPECT_FALSE(locks.IsOn(lock));
            EXPECT_FALSE(locks.HasLed(lock));
            EXPECT_EQ(locks.SourceOf(lock), Source::Absent);
        }
    }
}

TEST_F(KeyLockStateTest, LocksWithoutLedsAreReadFromTheXServer) {
    XServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb to run";
    {
        // An empty LED folder: every lock comes from the X server.
        KeyLockState locks(m_dir.string(), server.Display().c_str());
        for (Lock lock : {Lock::Caps, Lock::Num, Lock::Scroll})
            EXPECT_EQ(locks.SourceOf(lock), Source::XServer);
        EXPECT_GE(locks.EventFd(), 0);
        EXPECT_FALSE(locks.IsOn(Lock::Caps));

        // A change is told by the server's event, without asking it.
        ASSERT_TRUE(SetCapsLock(server.Display(), true));
        EXPECT_TRUE(WaitForEvents(locks, [&] { return locks.IsOn(Lock::Caps); }));
        EXPECT_FALSE(locks.IsOn(Lock::Num));
        ASSERT_TRUE(SetCapsLock(server.Display(), false));
        EXPECT_TRUE(WaitForEvents(locks, [&] { return !locks.IsOn(Lock::Caps); }));
    }
    {
        // An LED wins over the server for its lock; the others still ask it.
        Led("input3::capslock", 0);
        ASSERT_TRUE(SetCapsLock(server.Display(), true));
        KeyLockState locks(m_dir.string(), server.Display().c_str());
        EXPECT_EQ(locks.SourceOf(Lock::Caps), Source::Leds);
        EXPECT_EQ(locks.SourceOf(Lock::Num), Source::XServer);
        EXPECT_FALSE(locks.IsOn(Lock::Caps));
    }
    {
        // Every lock with its LED: no connection at all.
        for (const char* name : {"input3::kana", "input3::numlock", "input3::scrolllock"})
            Led(name, 0);
        KeyLockState locks(m_dir.string(), server.Display().c_str());
        EXPECT_EQ(locks.EventFd(), -1);
        EXPECT_EQ(locks.SourceOf(Lock::Scroll), Source::Leds);
    }
}

TEST_F(KeyLockStateTest, AServerThatGoesAwayLeavesTheLocksOff) {
    XServer server;
    if (server.Display().empty())
        GTEST_SKIP() << "no Xvfb to run";
    KeyLockState locks(m_dir.string(), server.Display().c_str());
    ASSERT_TRUE(SetCapsLock(server.Display(), true));
    ASSERT_TRUE(WaitForEvents(locks, [&] { return locks.IsOn(Lock::Caps); }));
    const int fd = locks.EventFd();
    ASSERT_GE(fd, 0);
    server.Stop();
    // The closed connection is readable; reading it ends the connection, not
    // the program.
    pollfd p{fd, POLLIN, 0};
    ASSERT_EQ(poll(&p, 1, 20000), 1);
    EXPECT_TRUE(locks.ReadEvents());
    EXPECT_FALSE(locks.IsOn(Lock::Caps));
    EXPECT_EQ(locks.EventFd(), -1);
    EXPECT_FALSE(locks.ReadEvents());
}

} // namespace
