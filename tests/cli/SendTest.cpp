// ruvo-cli send to a pseudo-terminal pair whose far end the test reads: a
// file's bytes unchanged, standard input with the control-code tokens turned
// into bytes as the send view turns them, text in the terminal's encoding
// sent as CP932, lines sent apart.

#include "CliProcess.h"
#include "PtyPair.h"
#include "TestFiles.h"

#include "base/Cp932.h"
#include "send/CtrlCode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ruvo::test {
namespace {

// Runs ruvo-cli send against a pseudo-terminal and compares what the far end reads with bytes
// worked out beforehand. AllByteValues supplies a binary payload, while the token and text cases
// take their expected bytes from ConvertCtrlCode and Cp932, called in the test process itself.
// Where data is sent, the far end is read before the exit code is awaited, so the program can
// finish writing.
std::string AllByteValues() {
    std::string bytes;
    for (int i = 0; i < 256 * 40; ++i) {
        bytes += static_cast<char>(i & 0xFF);
    }
    return bytes;
}

TEST(CliSend, AFilesBytesGoOutUnchanged) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    ScratchDir dir;
    // Ends in a token spelled out: without --tokens its five characters go out as they are, 10240
    // + 5 = 10245 bytes, where a conversion would send fewer.
    const std::string bytes = AllByteValues() + "<STX>";
    ASSERT_TRUE(WriteFile(dir / "all.bin", bytes));
    CliProcess send({"send", line.SlavePath(), dir / "all.bin"});
    EXPECT_TRUE(line.ReadMaster(bytes.size()) == bytes);
    EXPECT_EQ(send.Wait(), 0) << send.Error();
}

TEST(CliSend, StandardInputWithTokensAndTextAsTheSendViewSendsIt) {
    InitCtrlCodeTable();
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string input; // UTF-8, as typed
        std::string sent;
    };
    const std::string japanese = "データ";
    const std::string tokens = "<STX>" + japanese + "<ETX><CR><LF><ff><FF>\n2\n";
    std::string converted;
    // The text is made CP932 first and its tokens converted after that, giving the bytes expected
    // when --tokens and --text are used together.
    ConvertCtrlCode(Cp932(u8"<STX>データ<ETX><CR><LF><ff><FF>\n2\n"), converted, 1000);
    const Case cases[] = {
        {"bytes as they come", {}, tokens, tokens},
        {"tokens of text", {"--tokens", "--text"}, tokens, converted},
        {"text alone", {"--text"}, japanese, Cp932(u8"データ")},
        {"lines apart", {"--line-delay", "5"}, "a\nb\nc", "a\nb\nc"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PtyPair line;
        ASSERT_TRUE(line.Ok());
        std::vector<std::string> args = {"send", line.SlavePath(), "-"};
        args.insert(args.end(), c.options.begin(), c.options.end());
        CliProcess::Options options;
        options.input = c.input;
        CliProcess send(args, options);
        EXPECT_EQ(line.ReadMaster(c.sent.size()), c.sent);
        EXPECT_EQ(send.Wait(), 0) << send.Error();
        // ReadMaster was asked for just the expected count, so a surplus byte would show only
        // here, after the program has ended.
        EXPECT_TRUE(line.MasterQuiet(std::chrono::milliseconds(20)));
    }
}

TEST(CliSend, AMissingFileIsSaidBeforeTheLineIsTouched) {
    PtyPair line;
    ASSERT_TRUE(line.Ok());
    const CliResult result = RunCli({"send", line.SlavePath(), "/nonexistent/file"});
    EXPECT_EQ(result.code, 1);
    EXPECT_NE(result.error.find("/nonexistent/file: "), std::string::npos) << result.error;
}

} // namespace
} // namespace ruvo::test
