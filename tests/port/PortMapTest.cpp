// Port map rules: explicit entries, found devices in natural order, the loop
// plug on COM1 (no device at all) and on the highest free number.

#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <unistd.h>

namespace ruvo {
namespace {

// One row of the table: the entries set by hand, the devices found, and what COM1 to COM24 should
// resolve to. Numbers left out of expected must resolve to an empty string.
struct MapCase {
    const char* name;
    std::map<WORD, std::string> entries;
    std::vector<std::string> found;
    std::map<WORD, std::string> expected; // every other number: ""
};

// Counts from 0, so a count of 3 gives the suffixes 0, 1 and 2.
std::vector<std::string> Numbered(const char* prefix, int count) {
    std::vector<std::string> names;
    for (int i = 0; i < count; ++i) {
        names.push_back(prefix + std::to_string(i));
    }
    return names;
}

// Expected result for thirty adapters: COM1 gets ttyUSB0 and so on up to COM23 with ttyUSB22.
// COM24 stays reserved for the loop plug, so ttyUSB23 to ttyUSB29 get no number.
std::map<WORD, std::string> Devices23() {
    std::map<WORD, std::string> m;
    for (WORD n = 1; n <= 23; ++n) {
        m[n] = "/dev/ttyUSB" + std::to_string(n - 1);
    }
    m[24] = "loop";
    return m;
}

// Fills all 24 numbers, which leaves no place for a found device or for the loop plug.
std::map<WORD, std::string> AllEntries() {
    std::map<WORD, std::string> m;
    for (WORD n = 1; n <= 24; ++n) {
        m[n] = "/dev/pts/" + std::to_string(n);
    }
    return m;
}

// The rows pin down the order of the rules. Entries come first; found devices not named by an
// entry then fill the lowest free numbers in natural order; the loop plug takes the highest free
// number, and COM1 too when no device was found and that number is free.
TEST(PortMap, ResolutionRules) {
    const std::vector<MapCase> cases = {
        {"nothing at all", {}, {}, {{1, "loop"}, {24, "loop"}}},
        {"devices in sorted order",
         {},
         {"/dev/ttyUSB1", "/dev/ttyUSB0", "/dev/ttyACM0"},
         {{1, "/dev/ttyACM0"}, {2, "/dev/ttyUSB0"}, {3, "/dev/ttyUSB1"}, {24, "loop"}}},
        {"natural order",
         {},
         {"/dev/ttyUSB10", "/dev/ttyUSB2"},
         {{1, "/dev/ttyUSB2"}, {2, "/dev/ttyUSB10"}, {24, "loop"}}},
        {"entry wins over loop on COM1",
         {{1, "/dev/pts/3"}},
         {},
         {{1, "/dev/pts/3"}, {24, "loop"}}},
        {"entry names a found device",
         {{24, "/dev/ttyUSB0"}},
         {"/dev/ttyUSB0", "/dev/ttyUSB1"},
         {{1, "/dev/ttyUSB1"}, {23, "loop"}, {24, "/dev/ttyUSB0"}}},
        {"devices skip entries",
         {{1, "/dev/pts/1"}, {2, "loop"}},
         {"/dev/ttyS0"},
         {{1, "/dev/pts/1"}, {2, "loop"}, {3, "/dev/ttyS0"}, {24, "loop"}}},
        {"explicit loop with no device",
         {{5, "loop"}},
         {},
         {{1, "loop"}, {5, "loop"}, {24, "loop"}}},
        {"more devices than numbers", {}, Numbered("/dev/ttyUSB", 30), Devices23()},
        {"all numbers explicit", AllEntries(), {"/dev/ttyUSB0"}, AllEntries()},
        {"only COM1 free",
         [] {
             // With COM1 as the one free number, it is both the highest free number and the place
             // for the plug when no device exists. The two rules meet there and give one plug.
             auto m = AllEntries();
             m.erase(1);
             return m;
         }(),
         {},
         [] {
             auto m = AllEntries();
             m[1] = "loop";
             return m;
         }()},
    };
    for (const MapCase& c : cases) {
        SCOPED_TRACE(c.name);
        PortMap map;
        map.SetFoundDevices(c.found);
        for (const auto& [n, path] : c.entries) {
            ASSERT_TRUE(map.SetEntry(n, path));
        }
        const auto resolved = map.Resolve();
        // COM numbers start at 1 and the resolved list at 0, so COM24 is found at index 23.
        // DevicePath has to agree with the full list for each number.
        for (WORD n = 1; n <= 24; ++n) {
            const auto it = c.expected.find(n);
            EXPECT_EQ(resolved[n - 1], it == c.expected.end() ? "" : it->second) << "COM" << n;
            EXPECT_EQ(map.DevicePath(n), resolved[n - 1]);
        }
        // Resolving must not write its result back: found devices and loop plugs that were filled
        // in do not turn into entries.
        EXPECT_EQ(map.Entries(), c.entries);
    }
}

TEST(PortMap, EntriesAndDescriptions) {
    PortMap map;
    map.SetFoundDevices({"/dev/ttyUSB0"});
    // Numbers run from 1 to 24, so 0 and 25 are the nearest values on either side that must be
    // refused.
    EXPECT_FALSE(map.SetEntry(0, "/dev/x"));
    EXPECT_FALSE(map.SetEntry(25, "/dev/x"));
    EXPECT_TRUE(map.SetEntry(3, "/dev/pts/7"));
    EXPECT_EQ(map.Describe(1), "COM1: /dev/ttyUSB0");
    EXPECT_EQ(map.Describe(3), "COM3: /dev/pts/7");
    EXPECT_EQ(map.Describe(5), "COM5: (none)");
    EXPECT_EQ(map.Describe(24), "COM24: loop");
    // Asking for a number outside the range gives an empty path, the same answer as for a number
    // with nothing on it.
    EXPECT_EQ(map.DevicePath(0), "");
    EXPECT_EQ(map.DevicePath(25), "");
    // Setting an empty path removes the entry. That the map is empty afterwards also shows that
    // the refused numbers 0 and 25 left nothing behind.
    EXPECT_TRUE(map.SetEntry(3, ""));
    EXPECT_TRUE(map.Entries().empty());
    map.SetEntry(4, "loop");
    map.ClearEntry(4);
    EXPECT_TRUE(map.Entries().empty());
}

TEST(PortMap, NaturalNameOrder) {
    // Digits compare as numbers, so 2 comes before 10, although plain text order would put the 1
    // of "10" first.
    EXPECT_TRUE(DeviceNameLess("ttyUSB2", "ttyUSB10"));
    EXPECT_FALSE(DeviceNameLess("ttyUSB10", "ttyUSB2"));
    EXPECT_TRUE(DeviceNameLess("ttyACM9", "ttyS0"));
    EXPECT_TRUE(DeviceNameLess("ttyS1", "ttyUSB0"));
    // A name is not less than itself, which sorting requires of its comparison.
    EXPECT_FALSE(DeviceNameLess("ttyUSB3", "ttyUSB3"));
    // Both names carry the number 1, but one of them must still come first. Without that tie-break
    // their order, and so their COM numbers, could depend on the order in which they were found.
    EXPECT_NE(DeviceNameLess("ttyS01", "ttyS1"), DeviceNameLess("ttyS1", "ttyS01"));
}

class ScanTest : public ::testing::Test {
protected:
    void SetUp() override {
        // mkdtemp writes the chosen name over the X characters, so this has to be a writable array
        // and not a pointer to a literal.
        char pattern[] = "/tmp/ruvo-scan-XXXXXX";
        ASSERT_NE(::mkdtemp(pattern), nullptr);
        m_root = pattern;
        std::filesystem::create_directories(m_root / "dev");
        std::filesystem::create_directories(m_root / "sys");
    }
    void TearDown() override { std::filesystem::remove_all(m_root); }

    // An ordinary file with one byte plays the device node, so the tests need no rights to create
    // real ones.
    void Touch(const std::string& name) { std::ofstream(m_root / "dev" / name).put('\0'); }
    // Writes the sysfs type file by which the scan tells a real UART from an empty slot: 0 means
    // there is none.
    void Uart(const std::string& name, const char* type) {
        std::filesystem::create_directories(m_root / "sys" / name);
        std::ofstream(m_root / "sys" / name / "type") << type << "\n";
    }

    std::filesystem::path m_root;
};

TEST_F(ScanTest, FindsAdaptersAndRealUartsOnly) {
    // Besides real adapters the list holds near misses: ttyUSB has no number, ttyUSBx has a letter
    // in its place, and the last two merely begin like terminals or are the console itself.
    for (const char* name : {"ttyUSB10", "ttyUSB2", "ttyACM0", "ttyS0", "ttyS1", "ttyS2", "tty0",
                             "ttyUSB", "ttyUSBx", "console", "ttyprintk"}) {
        Touch(name);
    }
    Uart("ttyS0", "4");
    Uart("ttyS1", "0"); // a placeholder without a UART
    // ttyS2 has no sysfs entry at all
    std::filesystem::create_directories(m_root / "dev" / "ttyUSB9"); // a directory
    const std::string dev = (m_root / "dev").string();
    const auto found = ScanSerialDevices(dev, (m_root / "sys").string());
    EXPECT_EQ(found, (std::vector<std::string>{dev + "/ttyACM0", dev + "/ttyS0", dev + "/ttyUSB2",
                                               dev + "/ttyUSB10"}));
}

TEST_F(ScanTest, KernelConsolesAreNotOffered) {
    for (const char* name : {"ttyS0", "ttyS1", "ttyUSB0", "ttyUSB1", "tty0"}) {
        Touch(name);
    }
    Uart("ttyS0", "4");
    Uart("ttyS1", "4");
    std::filesystem::create_directories(m_root / "sys" / "console");
    // The kernel lists its active consoles in one line, separated by spaces. ttyS0 has a UART and
    // ttyUSB1 is an adapter, yet both are left out because they appear here.
    std::ofstream(m_root / "sys" / "console" / "active") << "tty0 ttyS0 ttyUSB1\n";
    const std::string dev = (m_root / "dev").string();
    EXPECT_EQ(ScanSerialDevices(dev, (m_root / "sys").string()),
              (std::vector<std::string>{dev + "/ttyS1", dev + "/ttyUSB0"}));
}

TEST_F(ScanTest, MissingDirectoriesFindNothing) {
    EXPECT_TRUE(ScanSerialDevices((m_root / "none").string(), (m_root / "none").string()).empty());
}

} // namespace
} // namespace ruvo

namespace ruvo {
namespace {

TEST(PortMapNumbers, FoundDevicesKeepTheirNumbersAcrossStarts) {
    PortMap first;
    first.SetFoundDevices({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    EXPECT_EQ(first.DevicePath(2), "/dev/ttyUSB1");
    // What one run hands to the next: the number of each found device, without the loop plug on
    // COM24.
    const auto kept = first.Remembered();
    EXPECT_EQ(kept, (std::map<WORD, std::string>{{1, "/dev/ttyUSB0"}, {2, "/dev/ttyUSB1"}}));

    // Next start: the first adapter is missing and a new one is plugged in.
    PortMap next;
    next.SetRemembered(kept);
    next.SetFoundDevices({"/dev/ttyUSB1", "/dev/ttyUSB5"});
    EXPECT_EQ(next.DevicePath(1), "");             // kept for the missing adapter
    EXPECT_EQ(next.DevicePath(2), "/dev/ttyUSB1"); // not renumbered to COM1
    EXPECT_EQ(next.DevicePath(3), "/dev/ttyUSB5"); // the lowest number kept for nobody
    EXPECT_EQ(next.Remembered().at(3), "/dev/ttyUSB5");
}

TEST(PortMapNumbers, AnEntryTakesAKeptNumberAndTheDeviceMoves) {
    PortMap map;
    map.SetRemembered({{1, "/dev/ttyUSB0"}});
    map.SetFoundDevices({"/dev/ttyUSB0"});
    // The entry comes after the device already holds COM1. The device moves to the next free
    // number, and the remembered numbers follow it there.
    map.SetEntry(1, "/dev/pts/4");
    EXPECT_EQ(map.DevicePath(1), "/dev/pts/4");
    EXPECT_EQ(map.DevicePath(2), "/dev/ttyUSB0");
    EXPECT_EQ(map.Remembered(), (std::map<WORD, std::string>{{2, "/dev/ttyUSB0"}}));
}

TEST(PortMapNumbers, NumbersFollowTheStableNamesWhenTtyNamesSwap) {
    namespace fs = std::filesystem;
    // The process id in the name keeps test programs running at the same time out of each other's
    // directory.
    const fs::path dir = fs::temp_directory_path() / ("ruvo-numbers-" + std::to_string(::getpid()));
    fs::create_directories(dir / "dev");
    fs::create_directories(dir / "by-id");
    std::ofstream(dir / "dev" / "ttyUSB0").put('x');
    std::ofstream(dir / "dev" / "ttyUSB1").put('x');
    const auto link = [&](const char* name, const char* target) {
        // A link cannot be created over an existing name, so the old one goes first. On the first
        // round there is nothing to remove, which is no error.
        fs::remove(dir / "by-id" / name);
        fs::create_symlink(dir / "dev" / target, dir / "by-id" / name);
    };
    link("usb-FTDI_A", "ttyUSB0");
    link("usb-Prolific_B", "ttyUSB1");
    PortMap first;
    // The sys directory is never created here; USB adapters are found without it.
    first.SetScanDirs((dir / "dev").string(), (dir / "sys").string(), (dir / "by-id").string());
    first.Rescan();
    EXPECT_EQ(first.DevicePath(1), (dir / "dev" / "ttyUSB0").string());
    const auto kept = first.Remembered();
    // The by-id link is remembered and not the tty name, because the link stays with the adapter
    // while tty names are handed out in plugging order.
    EXPECT_EQ(kept.at(1), (dir / "by-id" / "usb-FTDI_A").string());

    // Plugged in the other order: the kernel hands out the tty names swapped.
    link("usb-FTDI_A", "ttyUSB1");
    link("usb-Prolific_B", "ttyUSB0");
    PortMap next;
    next.SetScanDirs((dir / "dev").string(), (dir / "sys").string(), (dir / "by-id").string());
    next.SetRemembered(kept);
    next.Rescan();
    // COM1 belongs to the FTDI link, which now leads to ttyUSB1, so the path changes and the
    // number stays with the adapter.
    EXPECT_EQ(next.DevicePath(1), (dir / "dev" / "ttyUSB1").string());
    EXPECT_EQ(next.DevicePath(2), (dir / "dev" / "ttyUSB0").string());
    fs::remove_all(dir);
}

} // namespace
} // namespace ruvo
