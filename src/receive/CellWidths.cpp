/*
 * Fills the tables on the first call, in a function-local static whose initialisation is
 * thread-safe; later calls only index them.
 */
#include "receive/CellWidths.h"

#include "receive/DispMode.h"
#include "receive/DisplayConvert.h"

namespace ruvo {

namespace {

struct AllWidths {
    std::array<CellWidthTable, 4> form{};
    AllWidths() {
        // The mode itself is the index, so the modes must lie within 0..3.
        for (std::uint16_t mode = DISP_HEX; mode <= DISP_TEXT2; ++mode) {
            for (int b = 0; b < 256; ++b) {
                form[mode][b] =
                    static_cast<std::uint8_t>(DisplayCellWidth(mode, static_cast<std::uint8_t>(b)));
            }
        }
    }
};

} // namespace

const CellWidthTable* CellWidthsOf(std::uint16_t dispMode) {
    static const AllWidths widths;
    return dispMode <= DISP_TEXT2 ? &widths.form[dispMode] : nullptr;
}

} // namespace ruvo
