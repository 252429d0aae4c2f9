#pragma once
// The test frame of the communication test and the limits of its two values.
//
// A frame is ENQ, the data size N as 32 bits least significant byte first,
// STX, N copies of the digit of the frame number modulo 10 ('0' + number % 10)
// and ETX: N + 7 bytes. The receiving side (receive/CommReceiver.h) judges a
// frame good when its data is as long as announced and all one byte.
//
// Nothing here fails; the limits are checked by the caller through
// CheckCommTestValues before a frame is built.

#include "base/WinTypes.h"

#include <cstddef>
#include <string>

namespace ruvo {

inline constexpr DWORD COMMTEST_MIN_DATA_SIZE = 1;
inline constexpr DWORD COMMTEST_MAX_DATA_SIZE = 2048;
inline constexpr DWORD COMMTEST_MIN_INTERVAL = 50; // milliseconds
inline constexpr DWORD COMMTEST_MAX_INTERVAL = 10000;
// The bytes a frame adds around its data.
inline constexpr std::size_t COMMTEST_FRAME_OVERHEAD = 7;

// What is wrong with a data size and interval; the size is judged first, so
// only one fault is ever reported.
enum class CommTestValues { Ok, DataSizeOutOfRange, IntervalOutOfRange };

CommTestValues CheckCommTestValues(DWORD dataSize, DWORD interval);

// The data byte of frame number frameNo.
BYTE CommTestDigit(DWORD frameNo);

// The whole frame number frameNo with dataSize data bytes.
std::string BuildCommTestFrame(DWORD frameNo, DWORD dataSize);
// A frame whose dataSize data bytes are all dataByte.
std::string BuildCommTestFrameOf(BYTE dataByte, DWORD dataSize);

} // namespace ruvo
