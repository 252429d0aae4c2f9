/*
 * Checks received transfer frames and converts their little-endian fields, working on the bytes
 * alone and keeping no state. HeaderLengthFits must pass before CheckHeaderFrame, which uses the
 * length to find the checksum byte.
 */
#include "transfer/TransferProtocol.h"

namespace ruvo {

BYTE Sum8(const BYTE* bytes, WORD count) {
    // Even 65535 bytes of 0xFF fit in the unsigned sum, so one reduction at the end is enough:
    // 0xFF + 0x02 gives 0x01.
    unsigned sum = 0;
    for (WORD i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    return static_cast<BYTE>(sum & 0xFF);
}

bool HeaderLengthFits(WORD length) {
    return length >= HEADER_FIXED_SIZE && length <= TRANSFER_BUFFER_SIZE;
}

FrameVerdict CheckHeaderFrame(const BYTE* frame, WORD length) {
    const DWORD nameLength = GetLe32(frame + HEADER_NAME_LENGTH_OFFSET);
    if (nameLength != length - HEADER_FIXED_SIZE) {
        return FrameVerdict::BadFormat;
    }
    if (Sum8(frame, static_cast<WORD>(length - 1)) != frame[length - 1]) {
        return FrameVerdict::BadSum;
    }
    // The frame buffer admits names of up to 1806 bytes, but only 1023 fit here, so the longest
    // accepted header is 1315 bytes.
    if (nameLength >= TRANSFER_PATH_BUFFER) {
        return FrameVerdict::BadFormat;
    }
    return FrameVerdict::Ok;
}

FrameVerdict CheckDataFrame(const BYTE* frame, std::size_t count, bool inOrder) {
    // count must not exceed 2048, or the sum would run into the checksum byte itself.
    if (Sum8(frame + DATA_CONTENT_OFFSET, static_cast<WORD>(count)) != frame[DATA_SUM_OFFSET]) {
        return FrameVerdict::BadSum;
    }
    if (!inOrder || GetLe16(frame + HEADER_LENGTH_OFFSET) != DATA_FRAME_SIZE) {
        return FrameVerdict::BadFormat;
    }
    return FrameVerdict::Ok;
}

void PutLe16(BYTE* at, WORD value) {
    at[0] = static_cast<BYTE>(value & 0xFF);
    at[1] = static_cast<BYTE>(value >> 8);
}

void PutLe32(BYTE* at, DWORD value) {
    for (int i = 0; i < 4; ++i) {
        at[i] = static_cast<BYTE>((value >> (8 * i)) & 0xFF);
    }
}

WORD GetLe16(const BYTE* at) {
    return static_cast<WORD>(at[0] | (at[1] << 8));
}

DWORD GetLe32(const BYTE* at) {
    // Each byte is widened before its shift, as at[3] << 24 on a plain int could reach the sign
    // bit.
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) |
           (static_cast<DWORD>(at[2]) << 16) | (static_cast<DWORD>(at[3]) << 24);
}

} // namespace ruvo
