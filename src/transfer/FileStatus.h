#pragma once
// The file status record a header carries (offsets 3 to 282 of the header):
// creation, modification and access times in seconds since 1970 (signed
// 32-bit), the size (signed 32-bit), the attribute byte, one reserved byte,
// the sender's full path (260 bytes, zero-terminated, CP932) and two reserved
// bytes.
//
// On Linux: the creation time is the birth time where the file system keeps
// one (statx), else the modification time; read-only means that no write
// permission bit is set. Times outside the 32-bit range are clamped to it.
// Receiving, the modification and access times are given through futimens and
// the read-only attribute clears the write permission bits; a creation time
// cannot be given on Linux and is kept only on the line. The other attribute
// bits have no Linux counterpart.

#include "base/WinTypes.h"
#include "transfer/TransferProtocol.h"

#include <cstdint>
#include <string>

namespace ruvo {

class CFileStatus {
public:
    std::int32_t m_ctime = 0;
    std::int32_t m_mtime = 0;
    std::int32_t m_atime = 0;
    std::int32_t m_size = 0;
    BYTE m_attribute = 0;
    BYTE m_reserved = 0;
    char m_szFullName[STATUS_FULL_NAME_SIZE] = {};

    // The 280 bytes of the header, reserved bytes 0.
    void ToBytes(BYTE* out) const;
    // Takes the first 278 bytes (every field up to the end of the full path);
    // the full path is kept zero-terminated whatever arrived.
    void FromBytes(const BYTE* in);

    // Fills the record from an open file; fullNameCp932 goes into the full
    // path field, cut to fit. False when the file cannot be examined.
    bool Read(int fd, const std::string& fullNameCp932);
    // Gives an open file the record's times (when the modification time is
    // not 0; an access time of 0 is left as it is) and its
    // read-only attribute. False, with errno set, when the system refuses.
    bool ApplyTo(int fd) const;
};

} // namespace ruvo
