// The capture dialog's section of the settings file: what each hand-edited
// value reads as, what writing keeps, and the capture settings made of it.

#include "settings/CaptureSection.h"
#include "settings/IniFile.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvo {
namespace {

// Lets a table row state a whole expected section on one line. The two flags come in the order
// pcap, log, and the sizes in the order gap, rotation.
CaptureSection Section(std::string folder, bool pcap, bool log, std::uint32_t gapMs,
                       std::uint32_t rotateMiB) {
    CaptureSection section;
    section.folder = std::move(folder);
    section.writePcap = pcap;
    section.writeLog = log;
    section.gapMs = gapMs;
    section.rotateMiB = rotateMiB;
    return section;
}

struct ReadCase {
    const char* name;
    const char* text; // the section's lines
    CaptureSection expected;
};

class CaptureSectionRead : public ::testing::TestWithParam<ReadCase> {};

// The row's lines follow a fixed header, and the whole section is compared, so keys that a row
// leaves out are checked against their defaults as well.
TEST_P(CaptureSectionRead, GivesChoicesACaptureCanStartWith) {
    IniFile file;
    file.LoadText(std::string("[Capture Settings]\r\n") + GetParam().text);
    EXPECT_EQ(CaptureSection::ReadFrom(file), GetParam().expected);
}

// Both upper limits are inclusive, and a value past one falls back to the default instead of being
// clamped: a gap of 60001 reads as 0, not 60000, and a rotation of 4097 reads as 64, not 4096. A
// rotation of 0 also reads as 64. With both flags at 0 a capture would write nothing, so both read
// as on; a single 0 is kept.
const std::vector<ReadCase> kReadCases = {
    {"Empty", "", Section("", true, true, 0, 64)},
    {"AllSet",
     "Folder=/var/log/ruvo\r\nPcap Flag=0\r\nLog Flag=1\r\nGap Time=20\r\nRotate Size=1\r\n",
     Section("/var/log/ruvo", false, true, 20, 1)},
    {"BlanksAroundTheFolder", "Folder =  /tmp/cap  \r\n", Section("/tmp/cap", true, true, 0, 64)},
    {"LargestValues", "Gap Time=60000\r\nRotate Size=4096\r\n",
     Section("", true, true, 60000, 4096)},
    {"GapBeyondTheLargest", "Gap Time=60001\r\n", Section("", true, true, 0, 64)},
    {"NegativeGap", "Gap Time=-5\r\n", Section("", true, true, 0, 64)},
    {"GapThatIsNoNumber", "Gap Time=fast\r\n", Section("", true, true, 0, 64)},
    {"GapWithAComment", "Gap Time=15 ;ms\r\n", Section("", true, true, 15, 64)},
    {"NoRotation", "Rotate Size=0\r\n", Section("", true, true, 0, 64)},
    {"RotationBeyondTheLargest", "Rotate Size=4097\r\n", Section("", true, true, 0, 64)},
    {"RotationHuge", "Rotate Size=99999999999999999999\r\n", Section("", true, true, 0, 64)},
    {"AnyNonZeroFlagIsOn", "Pcap Flag=7\r\nLog Flag=0\r\n", Section("", true, false, 0, 64)},
    {"NoFileAtAllWritesBoth", "Pcap Flag=0\r\nLog Flag=0\r\n", Section("", true, true, 0, 64)},
};

INSTANTIATE_TEST_SUITE_P(HandEdited, CaptureSectionRead, ::testing::ValuesIn(kReadCases),
                         [](const auto& info) { return std::string(info.param.name); });

// ReadFrom alone cannot tell a missing section from one holding the defaults, which is what IsIn
// is for. The second text spells the header in lower case, so section names have to match without
// regard to case.
TEST(CaptureSectionFile, MissingSectionGivesTheDefaultsAndIsToldApart) {
    IniFile file;
    file.LoadText("[Com Settings]\r\nMainPort=3\r\n");
    EXPECT_FALSE(CaptureSection::IsIn(file));
    EXPECT_EQ(CaptureSection::ReadFrom(file), CaptureSection{});
    file.LoadText("[capture settings]\r\nLog Flag=0\r\n");
    EXPECT_TRUE(CaptureSection::IsIn(file));
    EXPECT_FALSE(CaptureSection::ReadFrom(file).writeLog);
}

// The gap written equals the 3 already in the file, so that line keeps its odd blanks. The four
// missing keys go after the section's last key and before the blank line that parts it from the
// next section.
TEST(CaptureSectionFile, WritingKeepsEveryOtherLineAndReadsBack) {
    const std::string before = "; my notes\r\n"
                               "[Capture Settings]\r\n"
                               "Gap Time = 3   \r\n"
                               "My Own Key=kept\r\n"
                               "\r\n"
                               "[Com Settings]\r\n"
                               "MainPort=3\r\n";
    IniFile file;
    file.LoadText(before);
    // The folder holds bytes outside ASCII, which have to reach the file and come back unchanged.
    const CaptureSection written = Section("/srv/\x83\x4c\x83\x83\x83\x76", false, true, 3, 128);
    written.WriteTo(file);
    EXPECT_EQ(file.SaveText(), "; my notes\r\n"
                               "[Capture Settings]\r\n"
                               "Gap Time = 3   \r\n"
                               "My Own Key=kept\r\n"
                               "Folder=/srv/\x83\x4c\x83\x83\x83\x76\r\n"
                               "Pcap Flag=0\r\n"
                               "Log Flag=1\r\n"
                               "Rotate Size=128\r\n"
                               "\r\n"
                               "[Com Settings]\r\n"
                               "MainPort=3\r\n");
    IniFile again;
    again.LoadText(file.SaveText());
    EXPECT_EQ(CaptureSection::ReadFrom(again), written);
    // Written a second time with the same choices, nothing changes.
    const std::string once = file.SaveText();
    written.WriteTo(file);
    EXPECT_EQ(file.SaveText(), once);
}

// A blank line is put before the added header, and all five keys are written out even though they
// hold defaults, the empty folder included.
TEST(CaptureSectionFile, NewSectionGoesToTheEnd) {
    IniFile file;
    file.LoadText("[Com Settings]\r\nMainPort=3\r\n");
    CaptureSection{}.WriteTo(file);
    EXPECT_EQ(file.SaveText(), "[Com Settings]\r\nMainPort=3\r\n"
                               "\r\n[Capture Settings]\r\nFolder=\r\nPcap Flag=1\r\n"
                               "Log Flag=1\r\nGap Time=0\r\nRotate Size=64\r\n");
}

// 25 ms become 25 * 1,000,000 = 25,000,000 ns, and 3 MiB become 3 * 1,048,576 = 3,145,728 bytes.
// The folder comes from the argument; the section's own is not used.
TEST(CaptureSectionSettings, ChoicesBecomeTheCapturesUnits) {
    const CaptureSettings settings =
        Section("ignored", false, true, 25, 3).ToCaptureSettings("/data/captures");
    EXPECT_EQ(settings.folder, "/data/captures");
    EXPECT_FALSE(settings.writePcap);
    EXPECT_TRUE(settings.writeLog);
    EXPECT_EQ(settings.gapNs, 25000000);
    EXPECT_EQ(settings.rotateBytes, 3u << 20);
    // The default rule and the default size are the capture's own.
    const CaptureSettings defaults = CaptureSection{}.ToCaptureSettings("/x");
    EXPECT_EQ(defaults.gapNs, 0);
    EXPECT_EQ(defaults.rotateBytes, CaptureSettings::kDefaultRotateBytes);
    // 4096 MiB is 4,294,967,296 bytes, one more than 32 bits can hold, so the conversion has to
    // widen the value before it multiplies.
    EXPECT_EQ(Section("", true, true, 0, CaptureSection::kMaxRotateMiB)
                  .ToCaptureSettings("/x")
                  .rotateBytes,
              std::uint64_t(4096) << 20);
}

} // namespace
} // namespace ruvo
