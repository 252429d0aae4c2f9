// ruvo-cli's answers before any line is used: usage errors (exit 2, the
// reason on standard error), --help of every command (exit 0), and ports,
// settings files and receive folders that fail (exit 1, with the system's
// reason).

#include "CliProcess.h"
#include "MessageRecorder.h"
#include "PtyPair.h"
#include "TestFiles.h"

#include "port/ComPort.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace ruvo::test {
namespace {

// Runs ruvo-cli to its end with arguments or surroundings that stop it early, then checks the exit
// code and which stream carries the answer. Two tables drive the parameterised tests, one of bad
// command lines and one of commands asked for help. The Failure tests first prepare a scratch
// folder, a settings file or a port held by the test process, and pass their results through
// ExpectFailure. Reasons are matched as fragments, so the wording around them may change freely.
struct UsageCase {
    const char* name;
    std::vector<std::string> args;
    std::string says; // a part of what standard error says
    // GoogleTest finds this by argument-dependent lookup and prints the case's name in place of a
    // dump of the object's bytes.
    friend void PrintTo(const UsageCase& c, std::ostream* os) { *os << c.name; }
};

class UsageError : public ::testing::TestWithParam<UsageCase> {};

TEST_P(UsageError, ExitsWithTwoAndSaysWhy) {
    const CliResult result = RunCli(GetParam().args);
    EXPECT_EQ(result.code, 2) << result.error;
    EXPECT_NE(result.error.find(GetParam().says), std::string::npos) << result.error;
    // Standard output stays empty on a usage error, so a program reading it through a pipe never
    // takes the message for data.
    EXPECT_EQ(result.output, "");
}

// The names become test names, so they must be unique and hold only letters, digits and
// underscores. Where an option's value is refused, only the option is looked for: --size 2049
// expects just "--size". In the case of a port and itself, "3" and "COM3" are two spellings of one
// port, which the program must notice after resolving both.
INSTANTIATE_TEST_SUITE_P(
    Table, UsageError,
    ::testing::Values(
        UsageCase{"NoCommand", {}, "A command is required"},
        UsageCase{"UnknownCommand", {"frobnicate"}, "frobnicate"},
        UsageCase{"NoPort", {"dump"}, "PORT is required"},
        UsageCase{"NotAPort", {"dump", "ttyUSB0"}, "ttyUSB0: not a port"},
        UsageCase{"ComNumberBeyondTheTable", {"dump", "COM25"}, "COM25: not a port"},
        UsageCase{"MalformedServerPort", {"dump", "rfc2217://rack"}, "not a serial server's port"},
        UsageCase{"UnknownForm", {"dump", "3", "--form", "octal"}, "--form"},
        UsageCase{"NoBaudRateZero", {"dump", "3", "--baud", "0"}, "--baud"},
        UsageCase{"UnknownParity", {"send", "3", "--parity", "sometimes"}, "--parity"},
        UsageCase{"DataBitsBeyondEight", {"dump", "3", "--data", "9"}, "--data"},
        UsageCase{"FrameTooLarge", {"test", "send", "3", "--size", "2049"}, "--size"},
        UsageCase{"IntervalTooShort", {"test", "send", "3", "--interval", "49"}, "--interval"},
        UsageCase{"ByteBeyond255", {"test", "send", "3", "--byte", "256"}, "--byte"},
        UsageCase{"TransferWithoutDirection", {"transfer"}, "A command is required"},
        UsageCase{"SendWithoutFile", {"transfer", "send", "3"}, "FILE is required"},
        UsageCase{"ReceiveWithoutFolder", {"transfer", "recv", "3"}, "FOLDER is required"},
        UsageCase{"MonitorWithOnePort", {"monitor", "3"}, "PORT_B is required"},
        UsageCase{"MonitorBetweenAPortAndItself", {"monitor", "3", "COM3"}, "both COM3"},
        UsageCase{"CaptureWithoutFolder", {"capture", "3"}, "--folder is required"},
        UsageCase{"RotationBelowOneKilobyte",
                  {"capture", "3", "--folder", "/tmp", "--rotate", "10"},
                  "--rotate"},
        UsageCase{"NoLineDelayOfZero", {"send", "3", "--line-delay", "0"}, "--line-delay"}),
    [](const auto& info) { return std::string(info.param.name); });

class CommandHelp : public ::testing::TestWithParam<std::vector<std::string>> {};

// The parameter is the words of the command, and the usage line is built from them: {"transfer",
// "send"} expects "Usage: ruvo-cli transfer send". The empty list stands for the program's own
// help and expects "Usage: ruvo-cli" alone.
TEST_P(CommandHelp, ExplainsTheCommandOnStandardOutput) {
    std::vector<std::string> args = GetParam();
    std::string usage = "Usage: ruvo-cli";
    for (const std::string& word : args) {
        usage += " " + word;
    }
    // Added after the loop, so that --help does not become part of the expected usage line.
    args.push_back("--help");
    const CliResult result = RunCli(args);
    EXPECT_EQ(result.code, 0);
    EXPECT_NE(result.output.find(usage), std::string::npos) << result.output;
    EXPECT_EQ(result.error, "");
}

// No name generator is given, so these tests are numbered 0 to 11 by position; an entry put in the
// middle renumbers those after it.
INSTANTIATE_TEST_SUITE_P(
    Commands, CommandHelp,
    ::testing::Values(std::vector<std::string>{}, std::vector<std::string>{"ports"},
                      std::vector<std::string>{"dump"}, std::vector<std::string>{"send"},
                      std::vector<std::string>{"transfer"},
                      std::vector<std::string>{"transfer", "send"},
                      std::vector<std::string>{"transfer", "recv"},
                      std::vector<std::string>{"test"}, std::vector<std::string>{"test", "send"},
                      std::vector<std::string>{"test", "recv"}, std::vector<std::string>{"monitor"},
                      std::vector<std::string>{"capture"}));

// Ports, settings files and folders that fail: exit 1, the system's reason.
class Failure : public ::testing::Test {
protected:
    // Starts the program with the scratch folder as its directory, so a Ruvo.ini written there
    // beforehand is the one it reads. A test that depends on file permissions being enforced
    // passes true for held.
    CliResult Run(std::vector<std::string> args, bool held = false) {
        CliProcess::Options options;
        options.dir = m_dir.Path();
        options.heldToPermissions = held;
        return RunCli(std::move(args), options);
    }
    void ExpectFailure(const CliResult& result, const std::string& says) {
        EXPECT_EQ(result.code, 1) << result.error;
        EXPECT_NE(result.error.find(says), std::string::npos) << result.error;
    }

    MessageRecorder m_messages;
    // GoogleTest builds a new fixture for each test, so a settings file written by one test is not
    // there for the next.
    ScratchDir m_dir;
};

TEST_F(Failure, APortThatCannotBeOpenedIsNamedWithTheSystemsReason) {
    // The reason is taken from strerror and not written out, since its wording belongs to the C
    // library.
    ExpectFailure(Run({"dump", "/nonexistent/ttyUSB9"}),
                  std::string("/nonexistent/ttyUSB9: ") + std::strerror(ENOENT));
    ASSERT_TRUE(WriteFile(m_dir / "plain-file", "no tty"));
    // A regular file exists and can be opened but is no terminal, so only its path is expected and
    // not a particular reason.
    ExpectFailure(Run({"send", m_dir / "plain-file"}), m_dir / "plain-file");
    // Relies on nothing listening on port 1 of the local host, which makes the connection refused
    // at once.
    ExpectFailure(Run({"test", "recv", "tcp://127.0.0.1:1"}), std::strerror(ECONNREFUSED));
    // A COM number that names no device.
    ASSERT_TRUE(WriteFile(m_dir / "Ruvo.ini", "[Port Map]\nCOM1=loop\nCOM2=loop\n"));
    // COM7 is a valid number, unlike COM25 in the usage table, so the command line is accepted and
    // the failure comes later, with exit 1 and not 2.
    ExpectFailure(Run({"dump", "COM7"}), "COM7: no device");
}

TEST_F(Failure, APortAnotherProgramHoldsIsBusy) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    GetPortMap().SetEntry(9, line.SlavePath());
    ASSERT_TRUE(GetComPort(9).Open(9));
    const CliResult result = Run({"test", "send", line.SlavePath(), "--count", "1"});
    // Released before the checks, so the port does not stay open in this process for later tests,
    // whatever the result.
    GetComPort(9).Close();
    ExpectFailure(result, line.SlavePath());
    // The exit code alone would not show a frame written before the refusal, so the far end must
    // stay silent too.
    EXPECT_TRUE(line.MasterQuiet(std::chrono::milliseconds(50))) << "a frame went out";
}

TEST_F(Failure, ASettingsFileNamedButMissing) {
    // The / operator binds tighter than +, so the path is joined with "none.ini: " first and the
    // system's reason is appended to that.
    ExpectFailure(Run({"--ini", m_dir / "none.ini", "ports"}),
                  m_dir / "none.ini: " + std::strerror(ENOENT));
}

TEST_F(Failure, AReceiveFolderThatCannotBeWrittenIsRefusedBeforeTheLine) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    ASSERT_TRUE(WriteFile(m_dir / "a-file", "x"));
    ASSERT_EQ(::mkdir((m_dir / "read-only").c_str(), 0555), 0);
    struct Case {
        std::string folder;
        int err;
    };
    // Each folder fails in its own way: no such entry, an entry that is not a directory, and a
    // directory whose mode 0555 gives nobody write permission.
    const Case cases[] = {
        {m_dir / "missing", ENOENT}, {m_dir / "a-file", ENOTDIR}, {m_dir / "read-only", EACCES}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder);
        // The line itself is a working pseudo-terminal, so the folder is what is left to fail.
        // Permissions are asked to be enforced because root passes over mode bits, and the
        // read-only folder would then give no EACCES.
        ExpectFailure(Run({"transfer", "recv", line.SlavePath(), c.folder}, true),
                      c.folder + ": " + std::strerror(c.err));
    }
}

} // namespace
} // namespace ruvo::test
