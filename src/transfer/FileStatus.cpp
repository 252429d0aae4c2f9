/*
 * Moves file metadata between an open file, a status record and the record's byte form in the
 * transfer header. The sender fills the record with Read and writes it out with ToBytes; the
 * receiver takes it in with FromBytes and puts it on the received file with ApplyTo. Both file
 * operations work on a descriptor, so no path is looked up again.
 */
#include "transfer/FileStatus.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

namespace {

// Limits instead of wrapping: 4294967296 becomes 2147483647, so a far date does not turn into an
// early one.
std::int32_t Clamp32(long long value) {
    return static_cast<std::int32_t>(std::clamp<long long>(
        value, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max()));
}

// The cast keeps the bit pattern, so -1 travels as 0xFFFFFFFF and GetTime turns it back into -1.
void PutTime(BYTE* at, std::int32_t value) {
    PutLe32(at, static_cast<DWORD>(value));
}

std::int32_t GetTime(const BYTE* at) {
    return static_cast<std::int32_t>(GetLe32(at));
}

} // namespace

void CFileStatus::ToBytes(BYTE* out) const {
    std::memset(out, 0, HEADER_STATUS_SIZE);
    PutTime(out + STATUS_CTIME, m_ctime);
    PutTime(out + STATUS_MTIME, m_mtime);
    PutTime(out + STATUS_ATIME, m_atime);
    PutTime(out + STATUS_SIZE, m_size);
    out[STATUS_ATTRIBUTE] = m_attribute;
    out[STATUS_ATTRIBUTE + 1] = m_reserved;
    std::memcpy(out + STATUS_FULL_NAME, m_szFullName, STATUS_FULL_NAME_SIZE);
}

void CFileStatus::FromBytes(const BYTE* in) {
    m_ctime = GetTime(in + STATUS_CTIME);
    m_mtime = GetTime(in + STATUS_MTIME);
    m_atime = GetTime(in + STATUS_ATIME);
    m_size = GetTime(in + STATUS_SIZE);
    m_attribute = in[STATUS_ATTRIBUTE];
    m_reserved = in[STATUS_ATTRIBUTE + 1];
    std::memcpy(m_szFullName, in + STATUS_FULL_NAME, STATUS_FULL_NAME_SIZE);
    // The bytes come from the line and may lack a terminator, so the last one is forced to zero.
    m_szFullName[STATUS_FULL_NAME_SIZE - 1] = '\0';
}

bool CFileStatus::Read(int fd, const std::string& fullNameCp932) {
    struct statx sx {};
    // With AT_EMPTY_PATH and an empty name, statx examines the descriptor itself.
    if (::statx(fd, "", AT_EMPTY_PATH, STATX_BASIC_STATS | STATX_BTIME, &sx) != 0) {
        return false;
    }
    m_mtime = Clamp32(sx.stx_mtime.tv_sec);
    m_atime = Clamp32(sx.stx_atime.tv_sec);
    m_ctime = (sx.stx_mask & STATX_BTIME) != 0 ? Clamp32(sx.stx_btime.tv_sec) : m_mtime;
    // Wraps, unlike the times: 3221225472 bytes is stored as -1073741824. The receiver takes the
    // length from the header's separate length field.
    m_size = static_cast<std::int32_t>(static_cast<DWORD>(sx.stx_size));
    const bool readOnly = (sx.stx_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0;
    m_attribute = static_cast<BYTE>(FILE_ATTR_ARCHIVE | (readOnly ? FILE_ATTR_READONLY : 0));
    m_reserved = 0;
    std::memset(m_szFullName, 0, sizeof m_szFullName);
    std::memcpy(m_szFullName, fullNameCp932.data(),
                std::min(fullNameCp932.size(), sizeof m_szFullName - 1));
    return true;
}

bool CFileStatus::ApplyTo(int fd) const {
    // A modification time of 0 leaves both times alone, whatever the access time says.
    if (m_mtime != 0) {
        timespec times[2] = {};
        times[0].tv_sec = m_atime;
        if (m_atime == 0) {
            times[0].tv_nsec = UTIME_OMIT;
        }
        times[1].tv_sec = m_mtime;
        if (::futimens(fd, times) != 0) {
            return false;
        }
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        return false;
    }
    mode_t mode = st.st_mode & 07777;
    if ((m_attribute & FILE_ATTR_READONLY) != 0) {
        // Write bits are taken away but never added: 0644 becomes 0444, while a record without the
        // attribute leaves the mode as it is and skips fchmod.
        mode &= ~static_cast<mode_t>(S_IWUSR | S_IWGRP | S_IWOTH);
    }
    return mode == (st.st_mode & 07777) || ::fchmod(fd, mode) == 0;
}

} // namespace ruvo
