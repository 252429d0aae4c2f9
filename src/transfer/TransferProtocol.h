#pragma once
// The wire format of the file transfer between two Ruvo: control bytes, the
// header frame (292 + N bytes), the 2052-byte data frames and their 8-bit
// additive checksum. All multi-byte fields are little-endian.
//
// Header frame: type 0x11, total length L (2 bytes), the 280-byte file status
// record (three times, size, attribute, reserved, 260-byte full path, two
// reserved bytes), N (4 bytes), the file length (4 bytes), the N name bytes,
// and the checksum of the first L - 1 bytes. Data frame: type 0x12 (full) or
// 0x13 (last), 2052 (2 bytes), 2048 content bytes, the checksum of the content
// bytes that carry file data.

#include "base/WinTypes.h"

#include <cstddef>
#include <cstdint>

namespace ruvo {

inline constexpr BYTE TRANSFER_ENQ = 0x05;
inline constexpr BYTE TRANSFER_ACK = 0x06;
inline constexpr BYTE TRANSFER_NAK = 0x15;
inline constexpr BYTE TRANSFER_HEADER = 0x11;    // DC1
inline constexpr BYTE TRANSFER_DATA = 0x12;      // DC2, a full data frame
inline constexpr BYTE TRANSFER_DATA_LAST = 0x13; // DC3, the last data frame

// The frame buffer: large enough for the longest header.
inline constexpr std::size_t TRANSFER_BUFFER_SIZE = 2098;
inline constexpr std::size_t DATA_FRAME_SIZE = 2052;
inline constexpr std::size_t DATA_CONTENT_SIZE = 2048;
inline constexpr std::size_t DATA_CONTENT_OFFSET = 3;
inline constexpr std::size_t DATA_SUM_OFFSET = 2051;
inline constexpr int DATA_BLOCK_SHIFT = 11; // 2048 = 1 << 11
inline constexpr DWORD DATA_LAST_MASK = 0x7FF;

// Header layout.
inline constexpr std::size_t HEADER_FIXED_SIZE = 292; // L without the name
inline constexpr std::size_t HEADER_LENGTH_OFFSET = 1;
inline constexpr std::size_t HEADER_STATUS_OFFSET = 3;
inline constexpr std::size_t HEADER_STATUS_SIZE = 280;
inline constexpr std::size_t HEADER_STATUS_COPIED = 278; // up to the end of the full path
inline constexpr std::size_t HEADER_NAME_LENGTH_OFFSET = 283;
inline constexpr std::size_t HEADER_FILE_LENGTH_OFFSET = 287;
inline constexpr std::size_t HEADER_NAME_OFFSET = 291;
// Longest name a header can carry within the frame buffer.
inline constexpr std::size_t HEADER_NAME_MAX = TRANSFER_BUFFER_SIZE - HEADER_FIXED_SIZE;

// Offsets inside the status record (relative to its start).
inline constexpr std::size_t STATUS_CTIME = 0;
inline constexpr std::size_t STATUS_MTIME = 4;
inline constexpr std::size_t STATUS_ATIME = 8;
inline constexpr std::size_t STATUS_SIZE = 12;
inline constexpr std::size_t STATUS_ATTRIBUTE = 16;
inline constexpr std::size_t STATUS_FULL_NAME = 18;
inline constexpr std::size_t STATUS_FULL_NAME_SIZE = 260;

// The receiver's buffers for the name, the final path and the temporary path,
// terminator included.
inline constexpr std::size_t TRANSFER_PATH_BUFFER = 1024;

// Attribute bits of the sending platform.
inline constexpr BYTE FILE_ATTR_READONLY = 0x01;
inline constexpr BYTE FILE_ATTR_HIDDEN = 0x02;
inline constexpr BYTE FILE_ATTR_SYSTEM = 0x04;
inline constexpr BYTE FILE_ATTR_ARCHIVE = 0x20;

// The sum of count bytes modulo 256, from 0.
BYTE Sum8(const BYTE* bytes, WORD count);

// The receiver's checks of the frames, on the bytes alone (FileRecvThread
// makes them in this order and refuses a frame with the message of the
// verdict).
enum class FrameVerdict { Ok, BadFormat, BadSum };
// A header's length field L, read before the rest of the header: 292..2098.
bool HeaderLengthFits(WORD length);
// A whole header of length L (its length field fits): the name length field
// is L - 292, the last byte is the checksum of the first L - 1, and the name
// fits the receiver's 1024-byte path buffers with its terminator.
FrameVerdict CheckHeaderFrame(const BYTE* frame, WORD length);
// A whole data frame whose count content bytes carry file data: its checksum
// first, then whether it came in the header's order (inOrder, the receiver's
// count of frames) with 2052 in its length field.
FrameVerdict CheckDataFrame(const BYTE* frame, std::size_t count, bool inOrder);

void PutLe16(BYTE* at, WORD value);
void PutLe32(BYTE* at, DWORD value);
WORD GetLe16(const BYTE* at);
DWORD GetLe32(const BYTE* at);

} // namespace ruvo
