#pragma once
// The cells of one display form: the text of the cell of every byte value and
// its width, made at compile time from a function that gives one cell.
//
// Cells are stored padded to a fixed stride, so that a converter copies a
// whole machine word per byte and then advances by the cell's real width; the
// bytes written past a cell are overwritten by the next one or cut off.

#include "base/WinTypes.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <string_view>

namespace ruvo {

inline constexpr std::size_t kCellStride = 8;

using CellWidthTable = std::array<std::uint8_t, 256>;

// One cell while it is made: at most kCellStride bytes.
struct CellText {
    std::array<char, kCellStride> bytes{};
    std::size_t size = 0;

    constexpr CellText() = default;
    constexpr CellText(std::string_view text) {
        for (char c : text) {
            *this += c;
        }
    }
    constexpr CellText& operator+=(char c) {
        bytes[size++] = c;
        return *this;
    }
    friend constexpr CellText operator+(CellText cell, char c) { return cell += c; }
};

struct FormCells {
    std::array<std::array<char, kCellStride>, 256> text{};
    CellWidthTable width{};
    std::size_t maxWidth = 0;
    // The width of every cell where all are equally wide, else 0.
    std::size_t fixedWidth = 0;

    std::string_view Cell(BYTE byte) const { return {text[byte].data(), width[byte]}; }
};

// The cells that cellOf (int byte -> CellText) gives the byte values 0..255.
template <typename CellOf> constexpr FormCells MakeFormCells(CellOf cellOf) {
    FormCells cells;
    for (int b = 0; b < 256; ++b) {
        const CellText cell = cellOf(b);
        cells.text[b] = cell.bytes;
        cells.width[b] = static_cast<std::uint8_t>(cell.size);
        cells.maxWidth = std::max(cells.maxWidth, cell.size);
    }
    const bool fixed = std::all_of(cells.width.begin(), cells.width.end(),
                                   [&cells](std::uint8_t w) { return w == cells.width[0]; });
    cells.fixedWidth = fixed ? cells.width[0] : 0;
    return cells;
}

} // namespace ruvo
