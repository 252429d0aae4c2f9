// ruvo-cli dump against the display conversions of the receive pane: for
// each of the four forms and a table of corpora, what it writes is the
// conversion of everything that arrived (in UTF-8 under a UTF-8 locale, the
// CP932 bytes themselves with --raw), also when a double-byte character
// arrives split across two reads.

#include "CliProcess.h"
#include "PtyPair.h"

#include "base/Cp932.h"
#include "receive/DispMode.h"
#include "receive/DisplayConvert.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <tuple>
#include <vector>

namespace ruvo::test {
namespace {

struct Corpus {
    const char* name;
    // The pieces the far end writes one after the other; each is read by
    // the program before the next is written.
    std::vector<std::string> pieces;
};

const Corpus kCorpora[] = {
    {"ControlCodes",
     {std::string("\0\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b\x0c\x0d\x0e\x0f", 16) +
      "\x10\x11\x12\x13\x14\x15\x16\x17\x18\x19\x1a\x1b\x1c\x1d\x1e\x1f\x7f" + "AB\r\n"}},
    // あいう, the second split between its lead and trail byte, then ｱｲ.
    {"Cp932SplitAcrossReads", {"\x82\xA0\x82", "\xA2\x82\xA4\xB1\xB2"}},
    {"A0AndItsNeighbours",
     {"\x80\x9F\xA0\xA1\xDF\xE0\xFD\xFE\xFF"
      "x"}},
};

const std::pair<const char*, WORD> kForms[] = {
    {"hex", DISP_HEX}, {"char", DISP_CHAR}, {"text", DISP_TEXT}, {"text2", DISP_TEXT2}};

std::string Form(WORD form, const std::string& bytes) {
    std::string out;
    ConvertBlock(form, bytes, out);
    return out;
}

class DumpForms : public ::testing::TestWithParam<std::tuple<int, int>> {};

TEST_P(DumpForms, WriteTheConversionOfEverythingThatArrived) {
    const auto [name, form] = kForms[std::get<0>(GetParam())];
    const Corpus& corpus = kCorpora[std::get<1>(GetParam())];
    std::string whole;
    for (const std::string& piece : corpus.pieces) {
        whole += piece;
    }
    for (const bool raw : {false, true}) {
        SCOPED_TRACE(raw ? "raw" : "terminal");
        const auto shown = [&](const std::string& bytes) {
            return raw ? Form(form, bytes) : Cp932ToUtf8(Form(form, bytes));
        };
        PtyPair line;
        ASSERT_TRUE(line.Ok());
        std::vector<std::string> args = {"dump", line.SlavePath(), "--form",
                                         name,   "--bytes",        std::to_string(whole.size())};
        if (raw) {
            args.push_back("--raw");
        }
        CliProcess dump(args);
        ASSERT_TRUE(dump.WaitForError(": receiving")) << dump.Error();
        std::string sent;
        for (const std::string& piece : corpus.pieces) {
            ASSERT_TRUE(line.WriteMaster(piece));
            sent += piece;
            // Everything before the piece's last byte is out: it was read.
            const std::string before = shown(sent.substr(0, sent.size() - 1));
            ASSERT_TRUE(dump.WaitUntil([&](const std::string& out, const std::string&) {
                return out.starts_with(before);
            })) << dump.Output();
        }
        EXPECT_EQ(dump.Wait(), 0) << dump.Error();
        EXPECT_EQ(dump.Output(), shown(whole));
    }
}

INSTANTIATE_TEST_SUITE_P(Table, DumpForms,
                         ::testing::Combine(::testing::Range(0, 4), ::testing::Range(0, 3)),
                         [](const auto& info) {
                             return std::string(kForms[std::get<0>(info.param)].first) + "_" +
                                    kCorpora[std::get<1>(info.param)].name;
                         });

} // namespace
} // namespace ruvo::test
