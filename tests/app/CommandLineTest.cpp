// The built program asked only to print: --help and --version answer and end
// with 0 where no display can be opened (no X server, no Wayland, no platform
// named), as on a console or in a build job.

#include "ChildProgram.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using ruvo::test::ChildProgram;

struct PrintCase {
    const char* option;
    // Lines the output holds; with whole, nothing else.
    std::vector<std::string> lines;
    bool whole;
    // The output opens with the usage line: the program, then its argument.
    bool usage;
};

class PrintingOption : public testing::TestWithParam<PrintCase> {};

TEST_P(PrintingOption, AnswersWithoutADisplay) {
    const PrintCase& c = GetParam();
    ChildProgram program(
        RUVO_PROGRAM, {c.option},
        ChildProgram::TestEnvironment({"DISPLAY", "WAYLAND_DISPLAY", "QT_QPA_PLATFORM"}));
    ASSERT_TRUE(program.Started());
    program.ReadToEnd();
    EXPECT_EQ(program.Wait(), 0) << program.Err();
    const std::string& out = program.Out();
    std::string whole;
    for (const std::string& line : c.lines) {
        EXPECT_NE(out.find(line + "\n"), std::string::npos) << line << "\n---\n" << out;
        whole += line + "\n";
    }
    if (c.whole) {
        EXPECT_EQ(out, whole);
    }
    if (c.usage) {
        const std::string first = out.substr(0, out.find('\n'));
        EXPECT_NE(first.find(std::string(" ") + RUVO_PROGRAM + " "), std::string::npos) << first;
        EXPECT_TRUE(first.ends_with(" [file]")) << first;
    }
}

const std::vector<std::string> kVersion = {"Ruvo Version 1.2"};
const std::vector<std::string> kHelp = {
    "Ruvo - serial communication analysis",
    "  -h, --help     Shows this help.",
    "  -v, --version  Shows the version.",
    "  file           A file to open into the send view.",
};

INSTANTIATE_TEST_SUITE_P(Options, PrintingOption,
                         testing::Values(PrintCase{"--version", kVersion, true, false},
                                         PrintCase{"-v", kVersion, true, false},
                                         PrintCase{"--help", kHelp, false, true},
                                         PrintCase{"-h", kHelp, false, true}));

} // namespace
