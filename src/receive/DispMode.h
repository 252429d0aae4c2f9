#pragma once
// The display modes and reception modes of a receive channel, shared by the
// channel, its worker threads, the conversions and the views. Both are 16-bit
// values; anything other than the values below is treated as unknown by the
// code that reads them.

#include "base/WinTypes.h"

namespace ruvo {

// How received bytes are shown (see DisplayConvert.h for the forms).
inline constexpr WORD DISP_HEX = 0;
inline constexpr WORD DISP_CHAR = 1;
inline constexpr WORD DISP_TEXT = 2;
inline constexpr WORD DISP_TEXT2 = 3;

// The form the display uses for a mode: an unknown mode (a hand-edited
// settings file) is shown as text, while the channel keeps the mode as given.
inline constexpr WORD ShownDispMode(WORD mode) {
    return mode <= DISP_TEXT2 ? mode : DISP_TEXT;
}

// What the communication thread does with received bytes: show them, or judge
// them as test frames.
inline constexpr WORD RX_NORMAL = 0;
inline constexpr WORD RX_TEST = 1;

} // namespace ruvo
