// The four display forms of received bytes, on any bytes cut anywhere: every
// byte is one cell of its class, so the form of a block is the forms of its
// pieces one after the other, its length is what FormLengthOf and the cell
// widths say, and the communication thread's conversions give the same text
// as ConvertBlock.

#include "FuzzCheck.h"

#include "receive/DispMode.h"
#include "receive/DisplayConvert.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <cstdint>
#include <string>

namespace {

using namespace ruvo;
using ruvo::fuzz::Require;

using ThreadConversion = void (*)(const BYTE*, std::string&, std::string&, int);

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, size_t size) {
    FuzzedDataProvider input(bytes, size);
    const size_t cut = input.ConsumeIntegralInRange<size_t>(0, size);
    const std::string data = input.ConsumeRemainingBytesAsString();
    const auto* raw = reinterpret_cast<const BYTE*>(data.data());
    const std::string head = data.substr(0, std::min(cut, data.size()));
    const std::string tail = data.substr(head.size());

    const ThreadConversion thread[] = {ConvertHex, ConvertChar, ConvertText, ConvertText2};
    for (WORD mode = DISP_HEX; mode <= DISP_TEXT2; ++mode) {
        std::string whole;
        Require(ConvertBlock(mode, data, whole), "a known mode converted nothing");
        std::string pieces;
        ConvertBlock(mode, head, pieces);
        ConvertBlock(mode, tail, pieces);
        Require(pieces == whole, "the form of a block is not the forms of its pieces");
        Require(FormLengthOf(mode, raw, data.size()) == whole.size(),
                "FormLengthOf differs from the form");
        size_t widths = 0;
        for (const char c : data) {
            const auto byte = static_cast<BYTE>(c);
            Require(DisplayCell(mode, byte).size() == DisplayCellWidth(mode, byte),
                    "a cell differs from its width");
            widths += (*CellWidthsOf(mode))[byte];
        }
        Require(widths == whole.size(), "the cell width table differs from the form");
        std::string accumulated = "x";
        std::string piece;
        thread[mode](raw, accumulated, piece, static_cast<int>(data.size()));
        Require(piece == whole && accumulated == "x" + whole,
                "the thread's conversion differs from ConvertBlock");
    }
    std::string unknown;
    Require(!ConvertBlock(WORD{DISP_TEXT2 + 1}, data, unknown) && unknown.empty(),
            "an unknown mode showed something");
    return 0;
}
