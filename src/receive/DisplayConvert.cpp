#include "receive/DisplayConvert.h"

#include "receive/DispMode.h"

#include <algorithm>
#include <array>
#include <cstring>

namespace ruvo {

namespace {

// Cells are stored padded to a fixed stride so that the inner loop copies a
// whole machine word per byte and then advances by the cell's real length; the
// bytes written past the cell are overwritten by the next one or cut off.
constexpr std::size_t kStride = 8;

struct FormTable {
    std::array<std::array<char, kStride>, 256> cell{};
    CellWidthTable len{};
    std::size_t maxLen = 0;
};

constexpr char kHexDigits[] = "0123456789abcdef";

constexpr bool IsPrintable(int b) {
    return (b >= 0x20 && b <= 0x7E) || (b >= 0xA1 && b <= 0xDF);
}

constexpr void SetCell(FormTable& t, int b, std::string_view text) {
    for (std::size_t i = 0; i < text.size(); ++i) {
        t.cell[b][i] = text[i];
    }
    t.len[b] = static_cast<std::uint8_t>(text.size());
    t.maxLen = std::max(t.maxLen, text.size());
}

constexpr FormTable MakeHexTable() {
    FormTable t;
    for (int b = 0; b < 256; ++b) {
        const char cell[] = {kHexDigits[b >> 4], kHexDigits[b & 15], ' '};
        SetCell(t, b, std::string_view(cell, 3));
    }
    return t;
}

constexpr FormTable MakeCharTable() {
    FormTable t;
    for (int b = 0; b < 256; ++b) {
        if (b < 0x20) {
            std::string_view name = CtrlNameTable[b];
            char cell[8] = {};
            for (std::size_t i = 0; i < name.size(); ++i) {
                cell[i] = name[i];
            }
            cell[name.size()] = ' ';
            SetCell(t, b, std::string_view(cell, name.size() + 1));
        } else if (b == 0x7F) {
            SetCell(t, b, "<DEL> ");
        } else if (IsPrintable(b)) {
            const char cell[] = {static_cast<char>(b), ' '};
            SetCell(t, b, std::string_view(cell, 2));
        } else {
            const char cell[] = {'<', kHexDigits[b >> 4], kHexDigits[b & 15], '>', ' '};
            SetCell(t, b, std::string_view(cell, 5));
        }
    }
    return t;
}

constexpr FormTable MakeTextTable() {
    FormTable t;
    for (int b = 0; b < 256; ++b) {
        const char cell[] = {b == 0 ? '\xA5' : static_cast<char>(b)};
        SetCell(t, b, std::string_view(cell, 1));
    }
    return t;
}

constexpr FormTable MakeText2Table() {
    FormTable t;
    for (int b = 0; b < 256; ++b) {
        char first = '*';
        if (b == 0) {
            first = '\xA5';
        } else if (IsPrintable(b)) {
            first = static_cast<char>(b);
        }
        const char cell[] = {first, ' '};
        SetCell(t, b, std::string_view(cell, 2));
    }
    return t;
}

constexpr FormTable kHexTable = MakeHexTable();
constexpr FormTable kCharTable = MakeCharTable();
constexpr FormTable kTextTable = MakeTextTable();
constexpr FormTable kText2Table = MakeText2Table();

const FormTable* TableOf(WORD dispMode) {
    switch (dispMode) {
    case DISP_HEX:
        return &kHexTable;
    case DISP_CHAR:
        return &kCharTable;
    case DISP_TEXT:
        return &kTextTable;
    case DISP_TEXT2:
        return &kText2Table;
    default:
        return nullptr;
    }
}

// Appends cells whose width is the same for every byte: the output size is
// known, so it is sized once and each cell stored with one Copy-byte write.
template <std::size_t Width, std::size_t Copy>
void AppendFixed(const FormTable& t, const BYTE* data, std::size_t n, std::string& out) {
    static_assert(Copy >= Width && Copy <= kStride);
    const std::size_t start = out.size();
    out.resize(start + n * Width + (Copy - Width));
    char* p = out.data() + start;
    for (std::size_t i = 0; i < n; ++i) {
        std::memcpy(p, t.cell[data[i]].data(), Copy);
        p += Width;
    }
    out.resize(start + n * Width);
}

// Appends cells of varying width in chunks, so that the over-allocation for the
// widest cells stays small and cache-resident; the string grows geometrically.
void AppendVariable(const FormTable& t, const BYTE* data, std::size_t n, std::string& out) {
    constexpr std::size_t kChunk = 4096;
    std::size_t pos = out.size();
    while (n > 0) {
        const std::size_t k = std::min(n, kChunk);
        out.resize(pos + k * t.maxLen + kStride);
        char* const base = out.data();
        char* p = base + pos;
        for (std::size_t i = 0; i < k; ++i) {
            const BYTE b = data[i];
            std::memcpy(p, t.cell[b].data(), kStride);
            p += t.len[b];
        }
        pos = static_cast<std::size_t>(p - base);
        data += k;
        n -= k;
    }
    out.resize(pos);
}

// The text form is the data itself with the zero byte replaced: a plain copy
// and a select the compiler turns into vector code.
void AppendText(const BYTE* data, std::size_t n, std::string& out) {
    const std::size_t start = out.size();
    out.resize(start + n);
    char* p = out.data() + start;
    for (std::size_t i = 0; i < n; ++i) {
        const BYTE b = data[i];
        p[i] = static_cast<char>(b == 0 ? 0xA5 : b);
    }
}

void ConvertPiece(WORD dispMode, const BYTE* data, std::string& accumulated, std::string& piece,
                  int n) {
    piece.clear();
    if (n < 1 || data == nullptr) {
        return;
    }
    ConvertBlock(dispMode, data, static_cast<std::size_t>(n), piece);
    accumulated.append(piece);
}

} // namespace

bool ConvertBlock(WORD dispMode, const BYTE* data, std::size_t n, std::string& out) {
    const FormTable* table = TableOf(dispMode);
    if (table == nullptr) {
        return false;
    }
    if (n == 0 || data == nullptr) {
        return true;
    }
    switch (dispMode) {
    case DISP_HEX:
        AppendFixed<3, 4>(*table, data, n, out);
        break;
    case DISP_TEXT:
        AppendText(data, n, out);
        break;
    case DISP_TEXT2:
        AppendFixed<2, 2>(*table, data, n, out);
        break;
    default:
        AppendVariable(*table, data, n, out);
        break;
    }
    return true;
}

void ConvertHex(const BYTE* data, std::string& accumulated, std::string& piece, int n) {
    ConvertPiece(DISP_HEX, data, accumulated, piece, n);
}

void ConvertChar(const BYTE* data, std::string& accumulated, std::string& piece, int n) {
    ConvertPiece(DISP_CHAR, data, accumulated, piece, n);
}

void ConvertText(const BYTE* data, std::string& accumulated, std::string& piece, int n) {
    ConvertPiece(DISP_TEXT, data, accumulated, piece, n);
}

void ConvertText2(const BYTE* data, std::string& accumulated, std::string& piece, int n) {
    ConvertPiece(DISP_TEXT2, data, accumulated, piece, n);
}

std::string_view DisplayCell(WORD dispMode, BYTE byte) {
    const FormTable* table = TableOf(dispMode);
    if (table == nullptr) {
        return {};
    }
    return std::string_view(table->cell[byte].data(), table->len[byte]);
}

std::size_t DisplayCellWidth(WORD dispMode, BYTE byte) {
    const FormTable* table = TableOf(dispMode);
    return table == nullptr ? 0 : table->len[byte];
}

const CellWidthTable* CellWidthsOf(WORD dispMode) {
    const FormTable* table = TableOf(dispMode);
    return table == nullptr ? nullptr : &table->len;
}

std::size_t FormLengthOf(WORD dispMode, const BYTE* data, std::size_t n) {
    const CellWidthTable* widths = CellWidthsOf(dispMode);
    if (widths == nullptr) {
        return 0;
    }
    if (dispMode != DISP_CHAR) {
        return n * (*widths)[0]; // every cell as wide as the first
    }
    // Text is mostly printable ASCII, two bytes a cell: eight such bytes are
    // recognised at once (all below 0x80, none below 0x20, none 0x7F).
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
            length += (*widths)[data[j]];
        }
    }
    for (; i < n; ++i) {
        length += (*widths)[data[i]];
    }
    return length;
}

} // namespace ruvo
