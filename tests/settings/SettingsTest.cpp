// The settings file: its text written from scratch, the checks made when it is
// read, and what a rewrite keeps.

#include "settings/Settings.h"
#include "DefaultSettingsFile.h"
#include "base/Cp932.h"
#include "port/PortMap.h"
#include "settings/IniFile.h"
#include "settings/RecentFileList.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <climits>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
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
    // mkdtemp writes the final name over the X characters in place, so it needs the string's own
    // writable buffer, and m_dir is taken from that string afterwards. The old directory is noted
    // first so that TearDown can return to it.
    void SetUp() override {
        m_old = fs::current_path();
        std::string pattern = (fs::temp_directory_path() / "ruvo-settings-XXXXXX").string();
        ASSERT_NE(::mkdtemp(pattern.data()), nullptr);
        m_dir = pattern;
        fs::current_path(m_dir);
    }
    // Leaves the directory before deleting it, so that the process is not left with a current
    // directory that no longer exists.
    void TearDown() override {
        fs::current_path(m_old);
        fs::remove_all(m_dir);
    }
    // Binary mode keeps the bytes as they are, since the tests compare line ends and NULs exactly.
    // A file that cannot be opened reads as empty text.
    static std::string ReadFile(const fs::path& path) {
        std::ifstream in(path, std::ios::binary);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    // Replaces any earlier content. The stream is a temporary, so it is flushed and closed when
    // the statement ends and the next step sees the full file.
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

// No file exists beforehand, so this also shows that a missing file is no failure for
// UpdateSettingsFile: the callback gets an empty IniFile, and the result is created on disk.
TEST_F(TempDirTest, FileWrittenFromScratchHoldsTheFourteenKeysInOrder) {
    std::string path = SettingsPathInCurrentDir();
    ASSERT_TRUE(UpdateSettingsFile(path, [](IniFile& f) { WriteSettings(f, SavedSettings{}); }));
    EXPECT_EQ(ReadFile(path), kDefaultFile);
}

TEST_F(TempDirTest, RewriteKeepsOtherContentAndValueOrder) {
    std::string path = SettingsPathInCurrentDir();
    std::string kanji = Cp932(u8"表示ﾓｰﾄﾞ"); // holds the trail byte 0x5C-free bytes and kana
    // DispMode is the one key here that a save also writes, so it shows a change in place, while
    // the other keys of its section have to be added.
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
    // The parsed values above would not show a moved line, so the order is checked on the raw
    // text.
    std::string text = ReadFile(path);
    EXPECT_EQ(text.rfind("; written by hand\n", 0), 0u) << text;
    // Keys already in the file stay where they were; new ones follow.
    EXPECT_LT(text.find("Note="), text.find("DispMode=0"));
    // Screen was not in the file, so it has to come after DispMode, which only had its value
    // changed from 3 to 0.
    EXPECT_LT(text.find("DispMode=0"), text.find("Screen=0"));
}

// A save that put a new file at the link's own path would turn the link into a plain file and lose
// the mode. The link therefore has to survive, and the change has to land in its target.
TEST_F(TempDirTest, SaveReplacesTheFileWholeKeepingItsModeAndLink) {
    fs::create_directory("real");
    WriteFile("real/Ruvo.ini", "[Other]\nx=1\n");
    ::chmod("real/Ruvo.ini", 0640);
    fs::create_symlink("real/Ruvo.ini", "Ruvo.ini");
    std::string path = SettingsPathInCurrentDir();
    ASSERT_TRUE(UpdateSettingsFile(path, [](IniFile& f) { WriteSettings(f, SavedSettings{}); }));

    EXPECT_TRUE(fs::is_symlink("Ruvo.ini"));
    // The old content stays in front, and one blank line separates it from the first added
    // section.
    EXPECT_EQ(ReadFile("real/Ruvo.ini"), std::string("[Other]\nx=1\n\n") + kDefaultFile);
    struct stat st {};
    ASSERT_EQ(::stat("real/Ruvo.ini", &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    // A single entry in the target's folder shows that the save left no temporary file beside it.
    EXPECT_EQ(std::distance(fs::directory_iterator("real"), fs::directory_iterator()), 1);
}

// Starting from an empty IniFile after a failed read would throw the user's content away, so the
// update has to give up before it runs the callback.
TEST_F(TempDirTest, UnreadableFileIsNeverOverwritten) {
    fs::create_symlink("Ruvo.ini", "Ruvo.ini"); // a loop: exists, cannot be read
    bool changed = false;
    EXPECT_FALSE(UpdateSettingsFile(SettingsPathInCurrentDir(), [&](IniFile&) { changed = true; }));
    EXPECT_FALSE(changed);
    EXPECT_TRUE(fs::is_symlink("Ruvo.ini"));
    // An empty path is refused too, instead of being taken for a missing file to create.
    EXPECT_FALSE(UpdateSettingsFile("", [](IniFile&) {}));
}

// What a close writes into files that are not what the program writes itself:
// every line it does not own stays exactly as it was.
class HandEditedFile : public TempDirTest {
protected:
    // Writes text as Ruvo.ini, reads the settings, saves them back as read
    // (with change applied) and returns the file's new bytes.
    std::string SaveOver(const std::string& text,
                         const std::function<void(SavedSettings&)>& change = {}) {
        // The three dialog flags are not copied below, so they are saved with the defaults of
        // SavedSettings, which are 0. A text that should come back unchanged has to hold 0 for
        // them or it will differ.
        const std::string path = SettingsPathInCurrentDir();
        WriteFile(path, text);
        IniFile file;
        EXPECT_EQ(file.Load(path), IniFile::LoadResult::Loaded);
        const LateSettings late = ReadLateSettings(file);
        const EarlySettings early = ReadEarlySettings(file);
        SavedSettings saved;
        saved.mainPort = late.mainPort;
        saved.subPort = late.subPort;
        saved.line = late.line;
        saved.screen = early.screen;
        saved.dispMode = early.dispMode;
        saved.crLfAdd = late.crLfAdd;
        saved.ctrlCode = late.ctrlCode;
        saved.crSend = late.crSend;
        // Applied after the copy, so a test's change is the only difference from what the file
        // says, apart from the dialog flags.
        if (change) {
            change(saved);
        }
        EXPECT_TRUE(UpdateSettingsFile(path, [&](IniFile& f) { WriteSettings(f, saved); }));
        return ReadFile(path);
    }
};

// A line is rewritten only when the number it reads as differs from the one saved. "ByteSize=08"
// reads as 8, "Parity=0 none" as 0 and "mainport = 1 ; first port" as 1, so their spelling, blanks
// and remarks survive. The upper-case header is found as the same section, and the last line does
// not gain a line end.
TEST_F(HandEditedFile, SettingsAlreadyThereLeaveEveryByteAsItWas) {
    const std::string text = "; settings kept by hand\r\n"
                             "[COM SETTINGS]\r\n"
                             "mainport = 1 ; first port\r\n"
                             "SubPort\t=\t2\r\n"
                             "  BaudRate=9600  \r\n"
                             "StopBits=0\r\n"
                             "ByteSize=08\r\n"
                             "Parity=0 none\r\n"
                             "\r\n"
                             "a line without an equals sign\r\n"
                             "[Main Settings]\r\n"
                             "DispMode=2\r\n"
                             "Screen=0\r\n"
                             "CrLf Add Flag=0\r\n"
                             "Ctrl Code Flag=1\r\n"
                             "Cr Send Flag=0\r\n"
                             "Send Dlg Disp Flag=0\r\n"
                             "Ctrl Dlg Disp Flag=0\r\n"
                             "Ctrl Direct Send  Flag=0\r\n"
                             "; the end";
    EXPECT_EQ(SaveOver(text), text);
}

TEST_F(HandEditedFile, NulByteIsKeptAndTheSettingsAfterItAreRead) {
    // The length is given because a plain C string would end at the NUL. It is the sum of the
    // lines: 12 + 11 + 18 + 15 + 11 = 67. Adjust it whenever the text changes.
    const std::string text(
        "; note\0junk\n[Port Map]\nCOM1=/dev/ttyUSB0\n[Com Settings]\nMainPort=5\n", 67);
    IniFile file;
    file.LoadText(text);
    EXPECT_EQ(ReadLateSettings(file).mainPort, 5);
    EXPECT_EQ(ReadPortMapEntries(file)[0], "/dev/ttyUSB0");
    const std::string saved = SaveOver(text);
    // The last section of the text is the one that gains keys first, so everything a save adds
    // comes after the original bytes.
    EXPECT_EQ(saved.substr(0, text.size()), text);
    file.LoadText(saved);
    EXPECT_EQ(ReadPortMapEntries(file)[0], "/dev/ttyUSB0");
    EXPECT_EQ(file.GetInt(kComSettings, keys::kSubPort), 2);
}

// New keys go straight after the last key line, here "Screen=1", and not at the section's end. The
// remark, the odd line and the blank line thus move down together and still stand before the next
// header.
TEST_F(HandEditedFile, CommentsAndOddLinesAfterTheLastKeyAreKept) {
    const std::string saved =
        SaveOver("[Main Settings]\nScreen=1\n; keep me\nodd line\n\n[Other]\nx=1\n");
    EXPECT_EQ(saved.find("[Main Settings]\nScreen=1\nDispMode=2\n"), 0u) << saved;
    EXPECT_NE(saved.find("Ctrl Direct Send  Flag=0\n; keep me\nodd line\n\n[Other]\nx=1\n"),
              std::string::npos)
        << saved;
}

// If the unclosed header were not recognised, every save would miss the section and append another
// one. It has to be read as "Com Settings", with its keys added below it.
TEST_F(HandEditedFile, HeaderWithoutItsBracketNamesTheSectionAndTheFileDoesNotGrow) {
    const std::string text = "[Com Settings\nMainPort=7\n[Main Settings]\nScreen=1\n";
    const std::string once = SaveOver(text);
    EXPECT_EQ(once.find("[Com Settings\nMainPort=7\nSubPort=2\n"), 0u) << once;
    // The name's first occurrence starts at index 1, behind the bracket, so a search from 2 can
    // only find a second section.
    EXPECT_EQ(once.find("Com Settings", 2), std::string::npos) << once;
    EXPECT_EQ(SaveOver(once), once);
}

// Reading and writing have to pick the same one of two equal keys. If the save changed the later
// "mainport=9", the next read would still give 3 instead of 6. The missing keys follow the last
// key line, duplicate or not.
TEST_F(HandEditedFile, FirstOfTwoEqualKeysCountsAndTheOtherIsKept) {
    const std::string text = "[Com Settings]\nMainPort=3\nSubPort=4\nmainport=9\n";
    IniFile file;
    file.LoadText(text);
    EXPECT_EQ(ReadLateSettings(file).mainPort, 3);
    const std::string saved = SaveOver(text, [](SavedSettings& s) { s.mainPort = 6; });
    EXPECT_EQ(saved.find("[Com Settings]\nMainPort=6\nSubPort=4\nmainport=9\nBaudRate=9600\n"), 0u)
        << saved;
}

// Puts the byte order mark first and then two bytes for each unit: 'A' (0x0041) becomes 41 00 in
// little endian and 00 41 in big endian.
std::string Utf16File(std::u16string_view text, bool bigEndian) {
    std::string bytes = bigEndian ? "\xFE\xFF" : "\xFF\xFE";
    for (const char16_t c : text) {
        const char high = static_cast<char>(c >> 8);
        const char low = static_cast<char>(c & 0xFF);
        bytes += bigEndian ? high : low;
        bytes += bigEndian ? low : high;
    }
    return bytes;
}

// Runs once for each byte order. The save has to keep the mark and the order, write its new keys
// as 16-bit units and end them with CR LF like the lines around them. A plain byte "D" among the
// units would shift every character after it.
TEST_F(HandEditedFile, Utf16FileIsReadAndStaysUtf16) {
    for (const bool bigEndian : {false, true}) {
        const std::string text = Utf16File(u"; 設定メモ\r\n[Port Map]\r\nCOM2=/dev/ttyACM0\r\n"
                                           u"[Main Settings]\r\nDispMode=0\r\n",
                                           bigEndian);
        IniFile file;
        file.LoadText(text);
        EXPECT_EQ(ReadEarlySettings(file).dispMode, 0);
        EXPECT_EQ(ReadPortMapEntries(file)[1], "/dev/ttyACM0");
        // DispMode changes from 0 to 3 in its place. The whole "Com Settings" section is missing,
        // so it is added after a blank line at the end.
        const std::string saved = SaveOver(text, [](SavedSettings& s) { s.dispMode = 3; });
        EXPECT_EQ(saved, Utf16File(u"; 設定メモ\r\n[Port Map]\r\nCOM2=/dev/ttyACM0\r\n"
                                   u"[Main Settings]\r\nDispMode=3\r\nScreen=0\r\n"
                                   u"CrLf Add Flag=0\r\nCtrl Code Flag=1\r\nCr Send Flag=0\r\n"
                                   u"Send Dlg Disp Flag=0\r\nCtrl Dlg Disp Flag=0\r\n"
                                   u"Ctrl Direct Send  Flag=0\r\n\r\n"
                                   u"[Com Settings]\r\nMainPort=1\r\nSubPort=2\r\n"
                                   u"BaudRate=9600\r\nParity=0\r\nByteSize=8\r\nStopBits=0\r\n",
                                   bigEndian))
            << (bigEndian ? "big endian" : "little endian");
    }
}

// A UTF-16 file with one stray byte at its end (an editor's or a copy's
// slip): it is read up to its last whole character, the stray byte stays the
// file's last, and the keys a save adds are whole characters that read back,
// so the file does not grow at every save.
TEST_F(HandEditedFile, Utf16FileWithAStrayLastByteReadsBackAndDoesNotGrow) {
    struct Case {
        bool bigEndian;
        const char16_t* text;
    };
    // Each byte order is tried with and without a final line end, because a key added after an
    // unfinished line needs a line break put in before it.
    const Case cases[] = {
        {false, u"[Main Settings]\r\nDispMode=3\r\n"},
        {true, u"[Main Settings]\r\nDispMode=3\r\n"},
        {false, u"[Main Settings]\r\nDispMode=3"}, // no end of line before it
        {true, u"[Main Settings]\r\nDispMode=3"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.bigEndian ? "big" : "little") + " endian, " +
                     std::to_string(std::u16string_view(c.text).size()) + " units");
        // The mark takes 2 bytes and each unit 2 more, so the extra byte makes the length odd: the
        // 29 units of the first case give 2 + 58 + 1 = 61 bytes.
        const std::string text = Utf16File(c.text, c.bigEndian) + "\x41";
        IniFile file;
        file.LoadText(text);
        EXPECT_EQ(ReadEarlySettings(file).dispMode, 3);
        const std::string once = SaveOver(text, [](SavedSettings& s) { s.mainPort = 7; });
        ASSERT_FALSE(once.empty());
        EXPECT_EQ(once.back(), '\x41');
        // An odd total means that an even number of bytes was added, as whole units require. With
        // the check on the last byte, it shows that the stray byte was neither dropped nor
        // doubled.
        EXPECT_EQ(once.size() % 2, 1u);
        file.LoadText(once);
        EXPECT_EQ(ReadEarlySettings(file).dispMode, 3);
        EXPECT_EQ(ReadLateSettings(file).mainPort, 7);
        // A second save with the same port has to find the key that the first one added; if it did
        // not, it would append it again and the texts would differ.
        EXPECT_EQ(SaveOver(once, [](SavedSettings& s) { s.mainPort = 7; }), once);
    }
}

// Opening a FIFO for reading normally blocks until a writer appears, so an update that opened it
// without looking at its type first could hang this test instead of failing it.
TEST_F(TempDirTest, FileThatIsNoRegularFileIsNeverWritten) {
    ASSERT_EQ(::mkfifo("Ruvo.ini", 0644), 0);
    EXPECT_FALSE(UpdateSettingsFile(SettingsPathInCurrentDir(), [](IniFile&) {}));
    struct stat st {};
    // lstat looks at the name itself, so the check shows that the FIFO is still there and was not
    // replaced by a regular file.
    ASSERT_EQ(::lstat("Ruvo.ini", &st), 0);
    EXPECT_TRUE(S_ISFIFO(st.st_mode));
}

// The files of the settings file's folder other than Ruvo.ini (temporary
// files a save left behind).
size_t OtherFiles() {
    size_t count = 0;
    // Looks in the current directory, so it counts the right folder only inside a test whose SetUp
    // has changed to its temporary one.
    for (const auto& entry : fs::directory_iterator(".")) {
        count += entry.path().filename() == "Ruvo.ini" ? 0 : 1;
    }
    return count;
}

// Renaming a new file over an old one needs write permission on the folder, not on the file, so
// the mode alone would not stop such a save. An unchanged inode number shows that the file was not
// replaced, even by one with equal content.
TEST_F(TempDirTest, ReadOnlyFileIsLeftAlone) {
    const std::string text = "[Com Settings]\nMainPort=2\n";
    WriteFile("Ruvo.ini", text);
    ASSERT_EQ(::chmod("Ruvo.ini", 0444), 0);
    struct stat before {};
    ASSERT_EQ(::stat("Ruvo.ini", &before), 0);
    const auto result = UpdateSettingsFile(SettingsPathInCurrentDir(),
                                           [](IniFile& f) { WriteSettings(f, SavedSettings{}); });
    EXPECT_FALSE(result);
    struct stat after {};
    ASSERT_EQ(::stat("Ruvo.ini", &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mode, before.st_mode);
    EXPECT_EQ(ReadFile("Ruvo.ini"), text);
    EXPECT_EQ(OtherFiles(), 0u);
}

// The callback changes nothing here and the outcome is still ReadOnly, so the refusal does not
// depend on there being something new to write.
TEST_F(TempDirTest, ReadOnlyFileIsReportedAsSuch) {
    WriteFile("Ruvo.ini", "[Com Settings]\nMainPort=2\n");
    ASSERT_EQ(::chmod("Ruvo.ini", 0444), 0);
    const IniFile::SaveResult result =
        UpdateSettingsFile(SettingsPathInCurrentDir(), [](IniFile&) {});
    EXPECT_EQ(result.outcome, IniFile::SaveResult::Outcome::ReadOnly);
}

// "plain" is a regular file used as a folder in the path, which the system answers with ENOTDIR.
// That number has to arrive in the result unchanged.
TEST_F(TempDirTest, SaveWhereNoFileCanBeWrittenFailsWithItsReason) {
    WriteFile("plain", "not a folder");
    const IniFile::SaveResult result =
        UpdateSettingsFile((m_dir / "plain" / "Ruvo.ini").string(), [](IniFile&) {});
    EXPECT_EQ(result.outcome, IniFile::SaveResult::Outcome::Failed);
    EXPECT_EQ(result.error, ENOTDIR);

    // Somebody else's file that the mode bits keep us from writing: as root,
    // who could write it anyway, it is still left alone.
    if (::geteuid() != 0) {
        // By now the ENOTDIR checks have run, so other users still get those, although the test is
        // then reported as skipped.
        GTEST_SKIP() << "only root can give a file to another user";
    }
    const std::string text = "[Com Settings]\nMainPort=2\n";
    WriteFile("Ruvo.ini", text);
    ASSERT_EQ(::chown("Ruvo.ini", 54321, 54321), 0);
    // Mode 0644 does have a write bit, but only for the owner. The expected outcome is therefore
    // Failed with EACCES, not ReadOnly as for a file of mode 0444.
    ASSERT_EQ(::chmod("Ruvo.ini", 0644), 0);
    const IniFile::SaveResult other = UpdateSettingsFile(
        SettingsPathInCurrentDir(), [](IniFile& f) { WriteSettings(f, SavedSettings{}); });
    EXPECT_EQ(other.outcome, IniFile::SaveResult::Outcome::Failed);
    EXPECT_EQ(other.error, EACCES);
    EXPECT_EQ(ReadFile("Ruvo.ini"), text);
}

// Whatever bytes a file holds, reading and writing it without a change gives
// the same bytes back: odd lengths of UTF-16, lone CRs, NULs, no final LF.
TEST(IniFileBytes, AnyFileComesBackUnchangedWhenNothingIsSet) {
    // A fixed seed gives the same texts on every run, so the round number in a failure message is
    // enough to find the text again.
    std::mt19937 random(7);
    // The array contains a NUL, so its size is taken with sizeof, less the closing NUL; strlen
    // would stop in the middle and leave out the bytes after it.
    static constexpr char kBytes[] = "[]=; \t\r\n\0aZ9\x81\x5C\xFF\xFE\xEF\xBB\xBF";
    const std::string alphabet(kBytes, sizeof kBytes - 1);
    for (int round = 0; round < 500; ++round) {
        std::string text;
        // The mark changes from round to round, so each of the four kinds gets 125 of the 500
        // rounds. The random bytes behind a UTF-16 mark are often odd in number, which leaves half
        // a unit at the end.
        const int prefix = round % 4; // none, UTF-16 LE, UTF-16 BE, UTF-8 marks
        text += prefix == 1   ? "\xFF\xFE"
                : prefix == 2 ? "\xFE\xFF"
                : prefix == 3 ? "\xEF\xBB\xBF"
                              : "";
        const size_t length = random() % 80;
        for (size_t i = 0; i < length; ++i) {
            text += alphabet[random() % alphabet.size()];
        }
        IniFile file;
        file.LoadText(text);
        EXPECT_EQ(file.SaveText(), text) << "round " << round;
        (void)file.GetString(kComSettings, keys::kMainPort);
        (void)file.Entries(kMainSettings);
    }
}

// Whatever a file held before, the settings written into it are the ones read
// back from it, and its other lines stay in their order.
TEST(IniFileBytes, WrittenSettingsReadBackFromAnyFile) {
    std::mt19937 random(11);
    // The pieces are joined without regard to meaning, which gives unclosed headers, keys without
    // values, repeated keys and settings outside their section. Some pieces differ from the
    // program's spelling in case only.
    const char* pieces[] = {"[Com Settings",
                            "[main settings]",
                            "[Port Map]",
                            "]",
                            "=",
                            ";",
                            " ",
                            "\t",
                            "\r\n",
                            "\n",
                            "\r",
                            "MainPort",
                            "DispMode",
                            "Screen",
                            "7",
                            "-",
                            "x"};
    for (int round = 0; round < 300; ++round) {
        // Every third text starts with the little-endian mark, although the pieces are single
        // bytes. They then pair up into unrelated 16-bit units, and the settings have to be
        // readable after such content too.
        std::string text = round % 3 == 0 ? "\xFF\xFE" : "";
        const size_t count = random() % 30;
        for (size_t i = 0; i < count; ++i) {
            text += pieces[random() % std::size(pieces)];
        }
        SavedSettings saved;
        // Stays within 1 to 24, since a port outside that range is replaced when it is read and
        // the comparison below would fail for a reason that has nothing to do with writing.
        saved.mainPort = static_cast<std::uint16_t>(1 + random() % 24);
        saved.dispMode = static_cast<std::uint16_t>(random() % 6);
        saved.screen = static_cast<int>(random() % 3);
        saved.crSend = random() % 2 == 0;
        IniFile file;
        file.LoadText(text);
        WriteSettings(file, saved);
        // Reads from the saved text through a new object, so the test covers the bytes written and
        // not just what the first object holds in memory.
        IniFile again;
        again.LoadText(file.SaveText());
        const LateSettings late = ReadLateSettings(again);
        const EarlySettings early = ReadEarlySettings(again);
        EXPECT_EQ(late.mainPort, saved.mainPort) << "round " << round;
        EXPECT_EQ(early.dispMode, saved.dispMode) << "round " << round;
        EXPECT_EQ(early.screen, saved.screen) << "round " << round;
        EXPECT_EQ(late.crSend, saved.crSend) << "round " << round;
    }
}

// A failed Load leaves an object that can still be read, and every setting then gives its default.
// The control code flag is the one flag whose default is on. The four line values stand in the
// order baud rate, parity, byte size, stop bits.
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

// One key line and the three port numbers expected from it. A main port that fails the check gives
// two different answers: 0 in forFrame, but the default 1 in mainPort.
struct PortCase {
    const char* line; // "" for no key
    int forFrame;
    int mainPort;
    int subPort;
};

// googletest finds this by overload when it prints a parameter, so a failure shows the key line
// instead of the struct's raw bytes.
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
template <class Case> std::string PortCaseName(const ::testing::TestParamInfo<Case>& info) {
    // "MainPort=-3" becomes "MainPort_Minus3", and "SubPort= 5th" becomes "SubPort__5th".
    // googletest needs the names in a table to be distinct, so two lines that differ only in their
    // punctuation cannot stand in the same one.
    const std::string line = info.param.line;
    if (line.empty()) {
        return "NoKey";
    }
    std::string name;
    for (const char c : line) {
        // isalnum is undefined for negative values other than EOF, and a plain char may be
        // negative, hence the cast.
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

// The range is tested on the full number, before it is narrowed: 65537 would become 1 in 16 bits
// and pass as a port, but it has to count as invalid. A key without a value is not a missing key:
// "MainPort=" reads as 0 and gives forFrame 0, while no key at all gives 1. A bad SubPort falls
// back to 2, also when it has too many digits for any integer.
INSTANTIATE_TEST_SUITE_P(
    Table, PortNumbers,
    ::testing::Values(PortCase{"", 1, 1, 2}, PortCase{"MainPort=7", 7, 7, 2},
                      PortCase{"MainPort=24", 24, 24, 2}, PortCase{"MainPort=0", 0, 1, 2},
                      PortCase{"MainPort=25", 0, 1, 2}, PortCase{"MainPort=-3", 0, 1, 2},
                      PortCase{"MainPort=65537", 0, 1, 2}, PortCase{"MainPort=COM3", 0, 1, 2},
                      PortCase{"MainPort=", 0, 1, 2}, PortCase{"mainport = 5 ", 5, 5, 2},
                      PortCase{"MainPort=3 ;COM3", 3, 3, 2}, PortCase{"SubPort= 5th", 1, 1, 5},
                      PortCase{"SubPort=1", 1, 1, 1}, PortCase{"SubPort=24", 1, 1, 24},
                      PortCase{"SubPort=0", 1, 1, 2}, PortCase{"SubPort=-1", 1, 1, 2},
                      PortCase{"SubPort=99", 1, 1, 2}, PortCase{"SubPort=two", 1, 1, 2},
                      PortCase{"SubPort=99999999999999999999", 1, 1, 2}),
    PortCaseName<PortCase>);

struct PickedCase {
    const char* line; // of the "Ruvo" section; "" for no key
    int subPort;
};

void PrintTo(const PickedCase& c, std::ostream* os) {
    *os << '"' << c.line << '"';
}

class LastSubPort : public ::testing::TestWithParam<PickedCase> {};

// SubPort is 5 in each text, a number that is not its default of 2, so an expected 5 in the table
// means that the file's own SubPort was used and not the built-in value.
TEST_P(LastSubPort, TakesThePlaceOfSubPortWhenItIsAPortNumber) {
    IniFile file;
    file.LoadText(std::string("[Com Settings]\nSubPort=5\n[Ruvo]\n") + GetParam().line + "\n");
    EXPECT_EQ(ReadLateSettings(file).subPort, GetParam().subPort);
}

// Accepted values are 1 to 24, both ends included. Zero, 25, a negative number, a word and an
// empty value leave the choice to SubPort.
INSTANTIATE_TEST_SUITE_P(
    Table, LastSubPort,
    ::testing::Values(PickedCase{"", 5}, PickedCase{"Last Sub Port=4", 4},
                      PickedCase{"Last Sub Port=1", 1}, PickedCase{"Last Sub Port=24", 24},
                      PickedCase{"last sub port = 7 ", 7}, PickedCase{"Last Sub Port=0", 5},
                      PickedCase{"Last Sub Port=25", 5}, PickedCase{"Last Sub Port=-4", 5},
                      PickedCase{"Last Sub Port=COM4", 5}, PickedCase{"Last Sub Port=", 5}),
    PortCaseName<PickedCase>);

// The first write adds the key after the section's last key, and the second changes it in place,
// so the section does not grow. SubPort keeps its 6 although the port then read is 9: the choice
// is stored beside it, not over it.
TEST(SettingsWrite, LastSubPortGoesIntoTheProgramsOwnSectionAndKeepsItsOtherLines) {
    IniFile file;
    file.LoadText("[Ruvo]\n; mine\nOther=1\n[Com Settings]\nSubPort=6\n");
    WriteLastSubPort(file, 4);
    EXPECT_EQ(file.SaveText(),
              "[Ruvo]\n; mine\nOther=1\nLast Sub Port=4\n[Com Settings]\nSubPort=6\n");
    WriteLastSubPort(file, 9);
    EXPECT_EQ(file.SaveText(),
              "[Ruvo]\n; mine\nOther=1\nLast Sub Port=9\n[Com Settings]\nSubPort=6\n");
    EXPECT_EQ(ReadLateSettings(file).subPort, 9);
}

// Unlike the ports, these values are not checked for range but cut to the width of their field.
// ByteSize 300 becomes 300 - 256 = 44, and StopBits -1 becomes 255.
TEST(SettingsRead, LineParametersAreTakenAsReadInTheirWidth) {
    IniFile file;
    file.LoadText("[Com Settings]\nBaudRate=123456789\nParity=7\nByteSize=300\nStopBits=-1\n"
                  "[Main Settings]\nScreen=5\nDispMode=9\n");
    LateSettings late = ReadLateSettings(file);
    EXPECT_EQ(late.line, (LineSettings{123456789, 7, 44, 255}));
    EarlySettings early = ReadEarlySettings(file);
    EXPECT_EQ(early.screen, 5);
    EXPECT_EQ(early.dispMode, 9); // kept as read; the display shows it as text

    // The same cut at other widths: -1 as an unsigned 32-bit baud rate is 4294967295, and DispMode
    // 65539 in 16 bits is 65539 - 65536 = 3.
    file.LoadText("[Com Settings]\nBaudRate=-1\n[Main Settings]\nDispMode=65539\n");
    EXPECT_EQ(ReadLateSettings(file).line.baudRate, 4294967295u);
    EXPECT_EQ(ReadEarlySettings(file).dispMode, 3);
}

// Values that are there but are no plain numbers read as their leading
// digits, and 0 without any; the checks then apply to what was read.
TEST(SettingsRead, ValuesThatAreNoPlainNumbersReadTheirLeadingDigits) {
    IniFile file;
    file.LoadText("[Com Settings]\nMainPort=3 ;COM3\nSubPort=two\nBaudRate=fast\nParity=none\n"
                  "ByteSize=8bit\nStopBits=\n"
                  "[Main Settings]\nScreen=wide\nDispMode=1 (names)\nCtrl Code Flag=abc\n"
                  "Cr Send Flag= 2x\n");
    LateSettings late = ReadLateSettings(file);
    EXPECT_EQ(late.mainPortForFrame, 3);
    EXPECT_EQ(late.mainPort, 3);
    EXPECT_EQ(late.subPort, 2); // 0: below 1
    EXPECT_EQ(late.line, (LineSettings{0, 0, 8, 0}));
    EXPECT_FALSE(late.ctrlCode);
    EXPECT_TRUE(late.crSend);
    EarlySettings early = ReadEarlySettings(file);
    EXPECT_EQ(early.screen, 0);
    EXPECT_EQ(early.dispMode, 1);
}

// The flags are tested against zero and not for being equal to 1, so 5, 2, 7 and even -1 count as
// on.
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

// A sign counts only when a digit follows it at once, so "+-3" and "- 4" give 0. Digits are
// decimal: "0x10" stops at the x and gives 0, and "007" is 7. Numbers too large for 64 bits stop
// at the nearest limit instead of wrapping, which keeps a very long number from passing a later
// range check by accident.
TEST(IniNumbers, ReadAsTheProfileFunctionsReadIntegers) {
    const std::pair<const char*, long long> cases[] = {
        {"42", 42},
        {" -7\t", -7},
        {"+3", 3},
        {"\t 8", 8},
        {"", 0},
        {"abc", 0},
        {"+-3", 0},
        {"- 4", 0},
        {"0x10", 0},
        {"12abc", 12},
        {"3 ;COM3", 3},
        {"007", 7},
        {"9223372036854775807", LLONG_MAX},
        {"99999999999999999999", LLONG_MAX},
        {"-9223372036854775808", LLONG_MIN},
        {"-99999999999999999999", LLONG_MIN},
    };
    for (const auto& [text, value] : cases) {
        EXPECT_EQ(IniFile::ProfileInt(text), value) << '"' << text << '"';
    }
}

// COMn is stored at index n - 1, so "com5" fills entries[4], without the blanks around its value.
// COM0 and COM25 lie outside the 24 slots and are ignored, and an empty value is the same as no
// entry. That leaves three names: COM1, COM5 and COM24.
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

// What a program starting from the file gives its port map: the entries win,
// found devices keep the numbers the file remembers for them, the others take
// the free ones.
TEST(PortMap, LoadedFromTheFileAsTheProgramsStartWithIt) {
    IniFile file;
    file.LoadText("[Port Map]\nCOM2=loop\nCOM3=tcp://rack:4001\n"
                  "[Found Ports]\nCOM5=/dev/ttyUSB1\n");
    PortMap map;
    // Folders that do not exist keep the devices of the machine running the test out of the
    // result; only the two set below count as found.
    map.SetScanDirs("/nonexistent", "/nonexistent", "/nonexistent");
    map.SetFoundDevices({"/dev/ttyUSB0", "/dev/ttyUSB1"});
    LoadPortMap(file, map);
    // COM2 and COM3 are taken by entries, and /dev/ttyUSB1 returns to its remembered COM5.
    // /dev/ttyUSB0 has no remembered number and gets the lowest free one, COM1, which is index 0.
    const std::array<std::string, 24> ports = map.Resolve();
    EXPECT_EQ(ports[0], "/dev/ttyUSB0");
    EXPECT_EQ(ports[1], "loop");
    EXPECT_EQ(ports[2], "tcp://rack:4001");
    EXPECT_EQ(ports[4], "/dev/ttyUSB1");
    // No entry in the text names COM24, so this "loop" comes from the map itself. The count of two
    // below agrees: neither this port nor the found devices are listed as entries.
    EXPECT_EQ(ports[23], "loop");
    EXPECT_EQ(map.Entries().size(), 2u);
}

// Adding a fifth path drops the oldest, "/a". Adding "/c" again moves it to the front instead of
// listing it twice, so nothing else is lost.
TEST(RecentFiles, KeepFourNewestFirstWithoutDuplicates) {
    RecentFileList list;
    for (const char* path : {"/a", "/b", "/c", "/d", "/e"}) {
        list.Add(path);
    }
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/e", "/d", "/c", "/b"}));
    list.Add("/c");
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/c", "/e", "/d", "/b"}));
    // The index counts from 0 at the newest entry, so 1 takes out "/e". Index 9 is past the end
    // and changes nothing.
    list.Remove(1);
    list.Remove(9);
    EXPECT_EQ(list.Entries(), (std::vector<std::string>{"/c", "/d", "/b"}));
}

// The last path added is the newest and becomes File1. Only two paths are written over four old
// ones, so File3 and File4 have to be removed, or they would come back as recent files at the next
// read.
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
    // File1 has to become the newest entry again; adding the paths in file order would turn the
    // list round.
    again.ReadFrom(file);
    EXPECT_EQ(again.Entries(), list.Entries());

    // Writing an empty list removes the section with its header, so no old path stays behind.
    RecentFileList empty;
    empty.WriteTo(file);
    EXPECT_EQ(file.SaveText().find("Recent File List"), std::string::npos);
}

} // namespace
} // namespace ruvo
