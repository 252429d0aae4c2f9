#pragma once
// One file of a capture as its writer fills it: made new (never over an
// existing file), written through a stdio stream with a buffer of its own,
// and written out so that the file on the disk always ends with a whole
// record: Reserve writes out what is buffered when the next record would not
// fit beside it, so the stream never writes part of a record. Flush writes
// the buffer out and asks the disk to keep it (fdatasync).
//
// Failures return false and fill a CaptureFailure with the path and the
// system's reason: a full disk, a write error, a file or folder that was
// removed under the capture (noticed at each Flush: the open file is no
// longer on the disk). After a failure, Abandon cuts the file back to its last
// whole record and closes it, so it still opens in a reader.

#include "capture/CaptureFailure.h"
#include "capture/CaptureFileNames.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace ruvo {

class CaptureFile {
public:
    static constexpr std::size_t kBufferBytes = 256u << 10;

    CaptureFile() = default;
    ~CaptureFile(); // abandons a file still open
    CaptureFile(const CaptureFile&) = delete;
    CaptureFile& operator=(const CaptureFile&) = delete;

    // Makes the file names gives for timeNs with the extension, trying the
    // next name while one is taken.
    bool Create(const CaptureFileNames& names, std::int64_t timeNs, const std::string& extension,
                CaptureFailure& failure);
    bool IsOpen() const { return m_stream != nullptr; }
    FILE* Stream() const { return m_stream; }
    const std::string& Path() const { return m_path; }
    std::uint64_t Size() const { return m_size; } // of the open file (0: none)

    // Room for a record of n bytes: writes the buffer out first when they
    // would not fit beside what it holds.
    bool Reserve(std::size_t n, CaptureFailure& failure);
    // Reserve, then the bytes.
    bool Write(const void* p, std::size_t n, CaptureFailure& failure);
    // n bytes were put into Stream() by someone else (libpcap); false when the
    // stream has failed meanwhile.
    bool Wrote(std::size_t n, CaptureFailure& failure);
    // Writes out the buffer, makes the disk keep it, and checks that the file
    // is still there.
    bool Flush(CaptureFailure& failure);
    // Flush, then close (a failed flush abandons the file).
    bool Close(CaptureFailure& failure);
    // The stream was closed by its other user (pcap_dump_close) after a
    // Flush or an Abandon(false): this object forgets it.
    void Released();
    // Drops what is buffered, cuts the file back to the end of its last whole
    // record and closes it (when the other user closes the stream, call
    // Released afterwards instead of closing here: closeStream false).
    void Abandon(bool closeStream = true);

private:
    bool Fail(int err, CaptureFailure& failure) const;
    bool WriteOut(CaptureFailure& failure);

    FILE* m_stream = nullptr;
    int m_fd = -1;
    std::unique_ptr<char[]> m_buffer;
    std::string m_path;
    std::uint64_t m_size = 0;    // bytes put into the stream
    std::uint64_t m_written = 0; // bytes known to be on the disk whole
};

} // namespace ruvo
