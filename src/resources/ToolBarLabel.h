#pragma once
// The picture of a labelled tool bar button as plain data, so that code
// without Qt can name one: a short bold text on a rounded plate of one colour
// with a darker rim. ToolBarLabelIcon (ToolBarImages.h) draws it.

#include <cstdint>

namespace ruvo {

struct ToolBarLabel {
    const char* text;             // ASCII
    std::uint32_t plate;          // 0xRRGGBB
    std::uint32_t ink = 0xFFFFFF; // the text's colour
};

// The buttons of the display forms (receive/DisplayForm.h names them).
inline constexpr ToolBarLabel kDispHexImage{"HEX", 0x2D5AA5};
inline constexpr ToolBarLabel kDispCharImage{"Chr", 0x288246};
inline constexpr ToolBarLabel kDispTextImage{"Txt", 0xAA641E};
inline constexpr ToolBarLabel kDispText2Image{"Tx2", 0x823282};

} // namespace ruvo
