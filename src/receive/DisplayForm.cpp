#include "receive/DisplayForm.h"

#include "receive/DispMode.h"
#include "receive/DisplayConvert.h"
#include "resources/CommandIds.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <iterator>

namespace ruvo {

namespace {

// ---------------------------------------------------------------- converters
// Each is instantiated for its form's cells, so the loop over the bytes knows
// the cells' widths at compile time.

// Cells whose width is the same for every byte: the output size is known, so
// it is sized once and each cell stored with one Copy-byte write. Unrolled, so
// that the loop's speed does not hang on where it happens to land in the code.
template <const FormCells& Cells, std::size_t Copy>
void AppendFixedCells(const BYTE* data, std::size_t n, std::string& out) {
    constexpr std::size_t kWidth = Cells.fixedWidth;
    static_assert(kWidth > 0 && Copy >= kWidth && Copy <= kCellStride);
    const std::size_t start = out.size();
    out.resize(start + n * kWidth + (Copy - kWidth));
    char* p = out.data() + start;
#pragma GCC unroll 4
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(p, Cells.text[data[i]].data(), Copy);
        p += kWidth;
    }
    out.resize(start + n * kWidth);
}

// Cells of varying width, in chunks, so that the over-allocation for the
// widest cells stays small and cache-resident; the string grows geometrically.
template <const FormCells& Cells>
void AppendVaryingCells(const BYTE* data, std::size_t n, std::string& out) {
    constexpr std::size_t kChunk = 4096;
    std::size_t pos = out.size();
    while (n > 0) {
        const std::size_t k = std::min(n, kChunk);
        out.resize(pos + k * Cells.maxWidth + kCellStride);
        char* const base = out.data();
        char* p = base + pos;
        for (std::size_t i = 0; i < k; ++i) {
            const BYTE b = data[i];
            std::memcpy(p, Cells.text[b].data(), kCellStride);
            p += Cells.width[b];
        }
        pos = static_cast<std::size_t>(p - base);
        data += k;
        n -= k;
    }
    out.resize(pos);
}

template <const FormCells& Cells> std::size_t FixedCellsLength(const BYTE*, std::size_t n) {
    static_assert(Cells.fixedWidth > 0);
    return n * Cells.fixedWidth;
}

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr bool IsPrintable(int b) {
    return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}

// ---------------------------------------------------------------- the forms

// DISP_HEX: two lowercase hexadecimal digits and a space.
constexpr CellText HexCell(int b) {
    return CellText{} + kHexDigits[b >> 4] + kHexDigits[b & 15] + ' ';
}
constexpr FormCells kHexCells = MakeFormCells(HexCell);

// DISP_CHAR: control codes by name, printable characters as themselves, the
// rest in hexadecimal; every cell ends with a space.
constexpr CellText CharCell(int b) {
    if (b < 0x20) {
        return CellText(CtrlNameTable[b]) + ' ';
    }
    if (b == 0x7F) {
        return CellText("<DEL> ");
    }
    if (IsPrintable(b)) {
        return CellText{} + static_cast<char>(b) + ' ';
    }
    return CellText{} + '<' + kHexDigits[b >> 4] + kHexDigits[b & 15] + '>' + ' ';
}
constexpr FormCells kCharCells = MakeFormCells(CharCell);

// Text is mostly printable ASCII, two bytes a cell: eight such bytes are
// recognised at once (all below 0x80, none below 0x20, none 0x7F).
std::size_t CharFormLength(const BYTE* data, std::size_t n) {
    static_assert(
        [] {
            for (int b = 0x20; b < 0x7F; ++b) {
                if (kCharCells.width[b] != 2) {
                    return false;
                }
            }
            return true;
        }(),
        "printable ASCII cells are two bytes wide");
    constexpr std::uint64_t kOnes = 0x0101010101010101ULL;
    constexpr std::uint64_t kHigh = 0x8080808080808080ULL;
    std::size_t length = 0;
    std::size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        std::uint64_t x;
        std::memcpy(&x, data + i, sizeof x);
        if (((x | (x + kOnes) | ((x - 0x20 * kOnes) & ~x)) & kHigh) == 0) {
            length += 16;
            continue;
        }
        for (std::size_t j = i; j < i + 8; ++j) {
            length += kCharCells.width[data[j]];
        }
    }
    for (; i < n; ++i) {
        length += kCharCells.width[data[i]];
    }
    return length;
}

// DISP_TEXT: the byte itself, the zero byte as the half-width middle dot.
constexpr CellText TextCell(int b) {
    return CellText{} + (b == 0 ? '\xA5' : static_cast<char>(b));
}
constexpr FormCells kTextCells = MakeFormCells(TextCell);

// A plain copy and a select the compiler turns into vector code.
void AppendTextForm(const BYTE* data, std::size_t n, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + n);
    char* p = out.data() + start;
    for (std::size_t i = 0; i < n; ++i) {
        const BYTE b = data[i];
        p[i] = static_cast<char>(b == 0 ? 0xA5 : b);
    }
}

// DISP_TEXT2: the middle dot, a printable character or an asterisk, then a
// space.
constexpr CellText Text2Cell(int b) {
    char first = '*';
    if (b == 0) {
        first = '\xA5';
    } else if (IsPrintable(b)) {
        first = static_cast<char>(b);
    }
    return CellText{} + first + ' ';
}
constexpr FormCells kText2Cells = MakeFormCells(Text2Cell);

// ---------------------------------------------------------------- the table
// To add a form: give it the next DISP_ value (DispMode.h) and a command id
// (resources/CommandIds.h) with its prompt in the string table
// (resources/StringTable.cpp) and the picture of its button
// (resources/ToolBarLabel.h); write its cell function above, made into
// FormCells, and add its row here with a converter (AppendFixedCells where all
// cells are equally wide, else AppendVaryingCells) and a length function. Its
// command, its button on the communication mode bar (in the forms' radio
// group, in this order), the mode's settings value and every conversion follow
// from the row.
constexpr DisplayForm kForms[] = {
    {DISP_HEX, ID_DISP_HEX, &kDispHexImage, &kHexCells, AppendFixedCells<kHexCells, 4>,
     FixedCellsLength<kHexCells>, false},
    {DISP_CHAR, ID_DISP_CHAR, &kDispCharImage, &kCharCells, AppendVaryingCells<kCharCells>,
     CharFormLength, false},
    {DISP_TEXT, ID_DISP_TEXT, &kDispTextImage, &kTextCells, AppendTextForm,
     FixedCellsLength<kTextCells>, true},
    {DISP_TEXT2, ID_DISP_TEXT2, &kDispText2Image, &kText2Cells, AppendFixedCells<kText2Cells, 2>,
     FixedCellsLength<kText2Cells>, true},
};

constexpr bool RowsAreSound() {
    for (std::size_t i = 0; i < std::size(kForms); ++i) {
        const DisplayForm& form = kForms[i];
        if (form.mode != i || (form.hexDisp && form.cells->fixedWidth == 0)) {
            return false;
        }
        for (std::size_t j = 0; j < i; ++j) {
            if (kForms[j].commandId == form.commandId) {
                return false;
            }
        }
    }
    return true;
}
static_assert(RowsAreSound(),
              "rows in mode order, one command each, HEX display only on equally wide cells");

} // namespace

std::span<const DisplayForm> DisplayForms() {
    return kForms;
}

const DisplayForm* FindDisplayForm(WORD mode) {
    return mode < std::size(kForms) ? &kForms[mode] : nullptr;
}

WORD ShownDispMode(WORD mode) {
    return FindDisplayForm(mode) != nullptr ? mode : DISP_TEXT;
}

} // namespace ruvo
