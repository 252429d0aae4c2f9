/*
 * Buffers the bytes of one newly made file and tracks how much has reached the system: m_size
 * counts the bytes accepted, m_written those covered by the last successful fflush. Reserve
 * flushes before the buffer would overflow, so stdio does not write out part of a record that fits
 * the buffer, and Abandon can cut the file back to m_written. A writer calls Write, or calls
 * Reserve, fills the stream itself and reports the length to Wrote.
 */
#include "capture/CaptureFile.h"

#include <cerrno>
#include <fcntl.h>
#include <stdio_ext.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

namespace {
// Names tried before a folder full of same-second files counts as a failure.
constexpr int kNameAttempts = 1000;
} // namespace

CaptureFile::~CaptureFile() {
    Abandon();
}

// Returns false so that callers can return its result directly; an error number of 0 becomes EIO,
// so the reason is never that of success.
bool CaptureFile::Fail(int err, CaptureFailure& failure) const {
    failure = MakeCaptureFailure(m_path, err != 0 ? err : EIO);
    return false;
}

bool CaptureFile::Create(const CaptureFileNames& names, std::int64_t timeNs,
                         const std::string& extension, CaptureFailure& failure) {
    Abandon();
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < kNameAttempts; ++attempt) {
        m_path = names.Path(timeNs, extension, attempt);
        // O_EXCL keeps an existing file from being overwritten: a taken name leads to the next
        // attempt, while other errors end the search.
        fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST) {
            return Fail(errno, failure);
        }
    }
    if (fd < 0) {
        return Fail(EEXIST, failure);
    }
    m_stream = ::fdopen(fd, "wb");
    if (m_stream == nullptr) {
        const int err = errno;
        ::close(fd);
        return Fail(err, failure);
    }
    m_fd = fd;
    m_buffer = std::make_unique<char[]>(kBufferBytes);
    // setvbuf must precede any output on the stream, and the buffer must live until fclose.
    std::setvbuf(m_stream, m_buffer.get(), _IOFBF, kBufferBytes);
    m_size = 0;
    m_written = 0;
    return true;
}

bool CaptureFile::WriteOut(CaptureFailure& failure) {
    if (std::fflush(m_stream) != 0) {
        return Fail(errno, failure);
    }
    m_written = m_size;
    return true;
}

bool CaptureFile::Reserve(std::size_t n, CaptureFailure& failure) {
    // Were the buffer 100 bytes with 70 unflushed, a request for 30 would still fit, while 40
    // would flush the 70 first.
    if (m_size - m_written + n > kBufferBytes && !WriteOut(failure)) {
        return false;
    }
    errno = 0; // what a write into the stream sets is then its own (Wrote)
    return true;
}

bool CaptureFile::Write(const void* p, std::size_t n, CaptureFailure& failure) {
    if (!Reserve(n, failure)) {
        return false;
    }
    if (std::fwrite(p, 1, n, m_stream) != n) {
        return Fail(errno, failure);
    }
    m_size += n;
    return true;
}

bool CaptureFile::Wrote(std::size_t n, CaptureFailure& failure) {
    m_size += n;
    if (std::ferror(m_stream) != 0) {
        return Fail(errno, failure);
    }
    return true;
}

bool CaptureFile::Flush(CaptureFailure& failure) {
    if (!WriteOut(failure)) {
        return false;
    }
    // EINVAL means this kind of file cannot be synced, which is not counted as a failure.
    if (::fdatasync(m_fd) != 0 && errno != EINVAL) {
        return Fail(errno, failure);
    }
    struct stat status {};
    if (::fstat(m_fd, &status) != 0) {
        return Fail(errno, failure);
    }
    // Writes to a deleted file still succeed while it is open, so only the link count reveals the
    // removal.
    if (status.st_nlink == 0) {
        failure = CaptureFailure{m_path, "the file or its folder was removed", ENOENT};
        return false;
    }
    return true;
}

bool CaptureFile::Close(CaptureFailure& failure) {
    if (m_stream == nullptr) {
        return true;
    }
    if (!Flush(failure)) {
        Abandon();
        return false;
    }
    const int closed = std::fclose(m_stream);
    const int err = errno;
    // fclose ends the stream even when it fails, so the members are cleared either way and the
    // destructor does not close it again.
    Released();
    return closed == 0 || Fail(err, failure);
}

void CaptureFile::Released() {
    m_stream = nullptr;
    m_fd = -1;
    m_buffer.reset();
    m_size = 0;
    m_written = 0;
}

// Unflushed bytes are purged first, otherwise fclose would write them after the cut.
void CaptureFile::Abandon(bool closeStream) {
    if (m_stream == nullptr) {
        return;
    }
    ::__fpurge(m_stream);
    if (::ftruncate(m_fd, static_cast<off_t>(m_written)) != 0) {
        // Nothing more can be done for a file the disk refuses to cut.
    }
    if (closeStream) {
        std::fclose(m_stream);
        Released();
    }
}

} // namespace ruvo
