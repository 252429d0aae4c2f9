#pragma once
// The width in bytes of the display cell of every byte value, per display form,
// as one table per form for the hot loops that size forms without building
// them. Taken once from DisplayConvert, so the two can never disagree.

#include <array>
#include <cstdint>

namespace ruvo {

using CellWidthTable = std::array<std::uint8_t, 256>;

// The table of dispMode, or nullptr for an unknown mode (which shows nothing).
const CellWidthTable* CellWidthsOf(std::uint16_t dispMode);

} // namespace ruvo
