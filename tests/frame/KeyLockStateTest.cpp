// The lock-key indicators read the keyboard LEDs the kernel publishes.

#include "frame/KeyLockState.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace fs = std::filesystem;
using ruvo::KeyLockState;

namespace {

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
    KeyLockState locks(m_dir.string());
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
        KeyLockState locks(dir);
        for (auto lock : {KeyLockState::Lock::Kana, KeyLockState::Lock::Caps,
                          KeyLockState::Lock::Num, KeyLockState::Lock::Scroll}) {
            EXPECT_FALSE(locks.IsOn(lock));
            EXPECT_FALSE(locks.HasLed(lock));
        }
    }
}

} // namespace
