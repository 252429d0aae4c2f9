/*
 * Computes the transfer's checksum and moves 16- and 32-bit fields to and from bytes by shifts, so
 * host byte order does not matter.
 */
#include "transfer/TransferProtocol.h"

namespace ruvo {

BYTE Sum8(const BYTE* bytes, WORD count) {
    unsigned sum = 0;
    for (WORD i = 0; i < count; ++i) {
        sum += bytes[i];
    }
    // Bytes 0xFF and 0x02 add up to 0x101 and yield 0x01; a count of 0 yields 0.
    return static_cast<BYTE>(sum & 0xFF);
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
    return static_cast<DWORD>(at[0]) | (static_cast<DWORD>(at[1]) << 8) |
           (static_cast<DWORD>(at[2]) << 16) | (static_cast<DWORD>(at[3]) << 24);
}

} // namespace ruvo
