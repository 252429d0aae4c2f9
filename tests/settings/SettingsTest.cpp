// The settings file: its text written from scratch, the checks made when it is
// read, and what a rewrite keeps.

#include "settings/Settings.h"
#include "DefaultSettingsFile.h"
#include "base/Cp932.h"
#include "settings/IniFile.h"
#include "settings/RecentFileList.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {
namespace {

namespace fs = std::filesystem;

// A fresh temporary directory that is the current directory for one test.
class TempDirTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_old = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "ruvo-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::current_path(m_dir);
    }
    void TearDown() override {
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static void WriteFile(const fs::path& path, const std::string& text) {
        std::ofstream(path, std::ios::binary) << text;
    }
    fs::path m_dir;
    fs::path m_old;
};

constexpr const char* kDefaultFile = test::kDefaultSettingsFile;

TEST_F(TempDirTest, PathIsRuvoIniOfTheCurrentDirectory) {
    EXPECT_EQ(SettingsPathInCurrentDir(), (fs::current_path() / "Ruvo.ini").string());
}

TEST_F(TempDirTest, FileWrittenFromScratchHoldsTheFourteenKeysInOrder) {
    std::string path = SettingsPathInCurrentDir();
    ASSERT_TRUE(UpdateSettingsFile(path, [](IniFile& f) { WriteSettings(f, SavedSettings{}); }));
    EXPECT_EQ(ReadFile(path), kDefaultFile);
}

TEST_F(TempDirTest, RewriteKeepsOtherContentAndValueOrder) {
    std::string path = SettingsPathInCurrentDir();
    std::string kanji = Cp932(u8"表示ﾓｰﾄﾞ"); // holds the trail byte 0x5C-free bytes and kana
    WriteFile(path, "; written by hand\n"
                    "[Port Map]\n"
                    "COM1=/dev/ttyUSB0\n"
                    "[Main Settings]\n"
                    "Note=" +
                        kanji +
                        "\n"
                        "DispMode=3\n"
                        "[Recent File List]\n"
                        "File1=/tmp/a.txt\n");
    SavedSettings saved;
    saved.dispMode = 0;
    saved.sendDlgShown = true;
    ASSERT_TRUE(UpdateSettingsFile(path, [&](IniFile& f) { WriteSettings(f, saved); }));

    IniFile file;
    ASSERT_EQ(file.Load(path), IniFile::LoadResult::Loaded);
    EXPECT_EQ(file.GetString(kPortMapSection, "COM1"), "/dev/ttyUSB0");
    EXPECT_EQ(file.GetString(kMainSettings, "Note"), kanji);
    EXPECT_EQ(file.GetInt(kMainSettings, keys::kDispMode), 0);
    EXPECT_EQ(file.GetInt(kMainSettings, keys::kSendDlgShown), 1);
    EXPECT_EQ(file.GetString("Recent File List", "File1"), "/tmp/a.txt");
    std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("; written by hand\n", 0), 0u) << text;
    // Keys already in the file stay where they were; new ones follow.
    EXPECT_LT(text.find("Note="), text.find("DispMode=0"));
    EXPECT_LT(text.find("DispMode=0"), text.find("Screen=0"));
}

TEST_F(TempDirTest, SaveReplacesTheFileWholeKeepingItsModeAndLink) {
    fs::create_directory("real");
    WriteFile("real/Ruvo.ini", "[Other]\nx=1\n");
    ::chmod("real/Ruvo.ini", 0640);
    fs::create_symlink("real/Ruvo.ini", "Ruvo.ini");
    std::string path = SettingsPathInCurrentDir();
    ASSERT_TRUE(UpdateSettingsFile(path, [](IniFile& f) { WriteSettings(f, SavedSettings{}); }));

    EXPECT_TRUE(fs::is_symlink("Ruvo.ini"));
    EXPECT_EQ(ReadFile("real/Ruvo.ini"), std::string("[Other]\nx=1\n\n") + kDefaultFile);
    struct stat st {};
    ASSERT_EQ(::stat("real/Ruvo.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(std::distance(fs::directory_iterator("real"), fs::directory_iterator()), 1);
}

TEST_F(TempDirTest, UnreadableFileIsNeverOverwritten) {
    fs::create_symlink("Ruvo.ini", "Ruvo.ini"); // a loop: exists, cannot be read
    bool changed = false;
    EXPECT_FALSE(UpdateSettingsFile(SettingsPathInCurrentDir(), [&](IniFile&) { changed = true; }));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(fs::is_symlink("Ruvo.ini"));
    EXPECT_FALSE(UpdateSettingsFile("", [](IniFile&) {}));
}

TEST(SettingsRead, MissingFileGivesTheDefaults) {
    IniFile file;
    EXPECT_EQ(file.Load("/nonexistent/dir/Ruvo.ini"), IniFile::LoadResult::Missing);
    EarlySettings early = ReadEarlySettings(file);
    EXPECT_EQ(early.screen, 0);
    EXPECT_EQ(early.dispMode, 2);
    LateSettings late = ReadLateSettings(file);
    EXPECT_EQ(late.mainPortForFrame, 1);
    EXPECT_EQ(late.mainPort, 1);
    EXPECT_EQ(late.subPort, 2);
    EXPECT_EQ(late.line, (LineSettings{9600, 0, 8, 0}));
    EXPECT_FALSE(late.crLfAdd);
    EXPECT_TRUE(late.ctrlCode);
    EXPECT_FALSE(late.crSend);
    EXPECT_FALSE(late.sendDlgShown);
    EXPECT_FALSE(late.ctrlDlgShown);
    EXPECT_FALSE(late.ctrlDirectSend);
}

struct PortCase {
    const char* line; // "" for no key
    int forFrame;
    int mainPort;
    int subPort;
};

void PrintTo(const PortCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class PortNumbers : public ::testing::TestWithParam<PortCase> {};

TEST_P(PortNumbers, AreCheckedBeforeTheyReachThePortTable) {
    IniFile file;
    file.LoadText(std::string("[Com Settings]\n") + GetParam().line + "\n");
    LateSettings late = ReadLateSettings(file);
    EXPECT_EQ(late.mainPortForFrame, GetParam().forFrame);
    EXPECT_EQ(late.mainPort, GetParam().mainPort);
    EXPECT_EQ(late.subPort, GetParam().subPort);
}

// The test's name spells the key line: letters and digits as they are, a minus
// sign as "Minus", anything else as '_'.
std::string PortCaseName(const ::testing::TestParamInfo<PortCase>& info) {
    const std::string line = info.param.line;
    if (line.empty()) {
        return "NoKey";
    }
    std::string name;
    for (const char c : line) {
        if (std::isalnum(static_cast<unsigned char>(c))) {
            name += c;
        } else if (c == '-') {
            name += "Minus";
        } else {
            name += '_';
        }
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PortNumbers,
    ::testing::Values(PortCase{"", 1, 1, 2}, PortCase{"MainPort=7", 7, 7, 2},
                      PortCase{"MainPort=24", 24, 24, 2}, PortCase{"MainPort=0", 0, 1, 2},
                      PortCase{"MainPort=25", 0, 1, 2}, PortCase{"MainPort=-3", 0, 1, 2},
                      PortCase{"MainPort=65537", 0, 1, 2}, PortCase{"MainPort=COM3", 0, 1, 2},
                      PortCase{"MainPort=", 0, 1, 2}, PortCase{"mainport = 5 ", 5, 5, 2},
                      PortCase{"SubPort=1", 1, 1, 1}, PortCase{"SubPort=24", 1, 1, 24},
                      PortCase{"SubPort=0", 1, 1, 2}, PortCase{"SubPort=-1", 1, 1, 2},
                      PortCase{"SubPort=99", 1, 1, 2}, PortCase{"SubPort=two", 1, 1, 2},
                      PortCase{"SubPort=99999999999999999999", 1, 1, 2}),
    PortCaseName);

TEST(SettingsRead, LineParametersAreTakenAsReadInTheirWidth) {
    IniFile file;
    file.LoadText("[Com Settings]\nBaudRate=123456789\nParity=7\nByteSize=300\nStopBits=-1\n"
                  "[Main Settings]\nScreen=5\nDispMode=9\n");
    LateSettings late = ReadLateSettings(file);
    EXPECT_EQ(late.line, (LineSettings{123456789, 7, 44, 255}));
    EarlySettings early = ReadEarlySettings(file);
    EXPECT_EQ(early.screen, 5);
    EXPECT_EQ(early.dispMode, 2); // no such display form: text

    file.LoadText("[Com Settings]\nBaudRate=-1\n[Main Settings]\nDispMode=65539\n");
    EXPECT_EQ(ReadLateSettings(file).line.baudRate, 4294967295u);
    EXPECT_EQ(ReadEarlySettings(file).dispMode, 3);
}

TEST(SettingsRead, ValuesThatAreNoNumbersGiveTheDefaults) {
    IniFile file;
    file.LoadText("[Com Settings]\nBaudRate=fast\nParity=none\nByteSize=8bit\nStopBits=\n"
                  "[Main Settings]\nScreen=wide\nDispMode=hex\nCtrl Code Flag=no\n");
    LateSettings late = ReadLateSettings(file);
    EXPECT_EQ(late.line, (LineSettings{9600, 0, 8, 0}));
    EXPECT_TRUE(late.ctrlCode);
    EarlySettings early = ReadEarlySettings(file);
    EXPECT_EQ(early.screen, 0);
    EXPECT_EQ(early.dispMode, 2);
}

TEST(SettingsRead, AnyNonZeroFlagIsOne) {
    IniFile file;
    file.LoadText("[Main Settings]\nCrLf Add Flag=5\nCtrl Code Flag=0\nCr Send Flag=-1\n"
                  "Send Dlg Disp Flag=2\nCtrl Dlg Disp Flag=1\nCtrl Direct Send  Flag=7\n");
    LateSettings late = ReadLateSettings(file);
    EXPECT_TRUE(late.crLfAdd);
    EXPECT_FALSE(late.ctrlCode);
    EXPECT_TRUE(late.crSend);
    EXPECT_TRUE(late.sendDlgShown);
    EXPECT_TRUE(late.ctrlDlgShown);
    EXPECT_TRUE(late.ctrlDirectSend);

    // One blank between "Send" and "Flag" is another key.
    file.LoadText("[Main Settings]\nCtrl Direct Send Flag=1\n");
    EXPECT_FALSE(ReadLateSettings(file).ctrlDirectSend);
}

TEST(IniNumbers, ParseDecimalIntegersOnly) {
    EXPECT_EQ(IniFile::ParseInt("42"), 42);
    EXPECT_EQ(IniFile::ParseInt(" -7\t"), -7);
    EXPECT_EQ(IniFile::ParseInt("+3"), 3);
    EXPECT_EQ(IniFile::ParseInt(""), std::nullopt);
    EXPECT_EQ(IniFile::ParseInt("+-3"), std::nullopt);
    EXPECT_EQ(IniFile::ParseInt("0x10"), std::nullopt);
    EXPECT_EQ(IniFile::ParseInt("12abc"), std::nullopt);
    EXPECT_EQ(IniFile::ParseInt("99999999999999999999"), std::nullopt);
}

TEST(PortMap, EntriesNameDevicesByComNumber) {
    IniFile file;
    file.LoadText("[Port Map]\nCOM1=/dev/ttyUSB0\ncom5 =  loop \nCOM24=/dev/pts/3\n"
                  "COM25=/dev/ttyS9\nCOM0=/dev/ttyS8\nCOM2=\n");
    PortMapEntries entries = ReadPortMapEntries(file);
    EXPECT_EQ(entries[0], "/dev/ttyUSB0");
    EXPECT_EQ(entries[1], "");
    EXPECT_EQ(entries[4], "loop");
    EXPECT_EQ(entries[23], "/dev/pts/3");
    int named = 0;
    for (const std::string& e : entries) {
        named += e.empty() ? 0 : 1;
    }
    EXPECT_EQ(named, 3);
}

TEST(RecentFiles, KeepFourNewestFirstWithoutDuplicates) {
    RecentFileList list;
    for (const char* path : {"/a", "/b", "/c", "/d", "/e"}) {
        list.Add(path);
    }
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/e", "/d", "/c", "/b"}));
    list.Add("/c");
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/c", "/e", "/d", "/b"}));
    list.Remove(1);
    list.Remove(9);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/c", "/d", "/b"}));
}

TEST(RecentFiles, RoundTripThroughTheSettingsFile) {
    std::string kanjiPath = "/home/" + Cp932(u8"受信データ") + ".txt";
    RecentFileList list;
    list.Add("/tmp/one.txt");
    list.Add(kanjiPath);
    IniFile file;
    file.LoadText("[Recent File List]\nFile1=/old\nFile2=/older\nFile3=/x\nFile4=/y\n");
    list.WriteTo(file);
    EXPECT_EQ(file.Entries(RecentFileList::kSection),
              (std::vector<std::pair<std::string, std::string>>{{"File1", kanjiPath},
                                                                {"File2", "/tmp/one.txt"}}));
    RecentFileList again;
    again.ReadFrom(file);
    EXPECT_EQ(again.Entries(), list.Entries());

    RecentFileList empty;
    empty.WriteTo(file);
    EXPECT_EQ(file.SaveText().find("Recent File List"), std::string::npos);
}

} // namespace
} // namespace ruvo
