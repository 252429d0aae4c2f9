#pragma once
// The display modes and reception modes of a receive channel, shared by the
// channel, its worker threads, the conversions and the views. Both are 16-bit
// values; anything other than the values below is treated as unknown by the
// code that reads them.

#include "base/WinTypes.h"

namespace ruvo {

// How received bytes are shown: the forms, one row each, are in
// DisplayForm.h, which also says how an unknown mode is shown. The values are
// those of the settings file.
inline constexpr WORD DISP_HEX = 0;
inline constexpr WORD DISP_CHAR = 1;
inline constexpr WORD DISP_TEXT = 2;
inline constexpr WORD DISP_TEXT2 = 3;

// What the communication thread does with received bytes: show them, or judge
// them as test frames.
inline constexpr WORD RX_NORMAL = 0;
inline constexpr WORD RX_TEST = 1;

} // namespace ruvo
