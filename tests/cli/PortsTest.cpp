// ruvo-cli ports: every COM number that names a device, how it got it, and
// whether it opens now, with the system's reason when it does not.

#include "CliProcess.h"
#include "MessageRecorder.h"
#include "PtyPair.h"
#include "TestFiles.h"

#include "port/ComPort.h"
#include "port/PortMap.h"

#include <gtest/gtest.h>

#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace ruvo::test {
namespace {

// The row of a port: its words, the reason of a port that does not open
// kept whole as the last.
std::vector<std::string> RowOf(const std::string& listing, const std::string& port) {
    std::istringstream lines(listing);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        std::vector<std::string> row;
        for (std::string word; row.size() < 4 && words >> word;) {
            row.push_back(word);
        }
        std::string opens;
        std::getline(words >> std::ws, opens);
        row.push_back(opens);
        if (!row.empty() && row[0] == port) {
            return row;
        }
    }
    return {};
}

TEST(CliPorts, ListsEachDeviceWithWhetherItOpens) {
    MessageRecorder messages;
    PtyPair free;
    PtyPair held;
    ASSERT_TRUE(free.Ok() && held.Ok());
    GetPortMap().SetEntry(9, held.SlavePath());
    ASSERT_TRUE(GetComPort(9).Open(9));
    ScratchDir dir;
    ASSERT_TRUE(WriteFile(dir / "Ruvo.ini", "[Port Map]\nCOM1=loop\nCOM3=" + free.SlavePath() +
                                                "\nCOM4=/nonexistent/ttyUSB7\nCOM5=" +
                                                held.SlavePath() + "\nCOM6=tcp://127.0.0.1:1\n"));
    CliProcess::Options options;
    options.dir = dir.Path();
    const CliResult result = RunCli({"ports"}, options);
    GetComPort(9).Close();
    ASSERT_EQ(result.code, 0) << result.error;

    EXPECT_EQ(RowOf(result.output, "PORT"),
              (std::vector<std::string>{"PORT", "KIND", "DEVICE", "BY-ID", "OPENS"}));
    EXPECT_EQ(RowOf(result.output, "COM1"),
              (std::vector<std::string>{"COM1", "loop", "loop", "-", "yes"}));
    EXPECT_EQ(RowOf(result.output, "COM3"),
              (std::vector<std::string>{"COM3", "mapped", free.SlavePath(), "-", "yes"}));
    const std::vector<std::string> missing = RowOf(result.output, "COM4");
    ASSERT_EQ(missing.size(), 5u);
    EXPECT_EQ(missing[4], "no: /nonexistent/ttyUSB7: " + std::string(std::strerror(ENOENT)));
    const std::vector<std::string> busy = RowOf(result.output, "COM5");
    ASSERT_EQ(busy.size(), 5u);
    EXPECT_TRUE(busy[4].starts_with("no: " + held.SlavePath())) << busy[4];
    const std::vector<std::string> remote = RowOf(result.output, "COM6");
    ASSERT_EQ(remote.size(), 5u);
    EXPECT_EQ(remote[1], "remote");
    EXPECT_NE(remote[4].find(std::strerror(ECONNREFUSED)), std::string::npos) << remote[4];
    // The highest free number is the loop plug; numbers without a device
    // are not listed.
    EXPECT_EQ(RowOf(result.output, "COM24")[1], "loop");
    EXPECT_TRUE(RowOf(result.output, "COM2").empty());
}

} // namespace
} // namespace ruvo::test
