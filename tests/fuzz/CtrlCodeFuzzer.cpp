// The control-code tokens of the send text, on any text and any count: the
// conversion never reads outside the text, never makes more bytes than the
// characters it was given, passes a text without '<' through unchanged, and
// both forms of the token parser agree. The names the character display
// shows are tokens that give back the byte shown: the display form of any
// bytes converts back to those bytes, each followed by the blank of its cell.

#include "FuzzCheck.h"

#include "receive/DispMode.h"
#include "receive/DisplayConvert.h"
#include "send/CtrlCode.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

using namespace ruvo;
using ruvo::fuzz::Require;

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    InitCtrlCodeTable();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, size_t size) {
    FuzzedDataProvider input(bytes, size);
    const int count = input.ConsumeIntegralInRange<int>(-2, 4096);
    const std::string text = input.ConsumeRemainingBytesAsString();

    std::string converted;
    Require(ConvertCtrlCode(text, converted, count) == 0, "the conversion did not return 0");
    const size_t given = count <= 0 ? 0 : std::min<size_t>(static_cast<size_t>(count), text.size());
    Require(converted.size() <= given, "more bytes than characters given");
    if (text.substr(0, given).find('<') == std::string::npos) {
        Require(converted == text.substr(0, given), "a text without tokens changed");
    }
    for (size_t at = 0; at < text.size(); ++at) {
        const std::string rest = text.substr(at, 4);
        if (rest.find('\0') == std::string::npos) {
            Require(ParseCtrlCode(rest.c_str()) == ParseCtrlCode(std::string_view(rest)),
                    "the two forms of the token parser disagree");
        }
    }

    std::string shown;
    ConvertBlock(DISP_CHAR, text, shown);
    std::string back;
    ConvertCtrlCode(shown, back, static_cast<int>(shown.size()));
    std::string expected;
    for (const char c : text) {
        expected += c;
        expected += ' ';
    }
    Require(back == expected, "the character display does not convert back to its bytes");
    return 0;
}
