#pragma once
// One kind of file a capture writes (PcapFile, CaptureLog), as its writer
// thread drives it: records in time order, a look at the clock after each
// batch, a flush about once a second and a close at the end. Each output
// starts a new file (CaptureFileNames) before one would grow beyond its
// rotation size, so every file is whole on its own.
//
// Every member runs on the writer thread alone. Failures return false with
// the file and the reason; the writer then abandons the output (its file cut
// back to the last whole record) and the capture stops.

#include "capture/CaptureFailure.h"
#include "capture/CaptureRecord.h"

#include <cstdint>
#include <string>

namespace ruvo {

class CaptureOutput {
public:
    virtual ~CaptureOutput() = default;

    // Makes the first file, named for timeNs.
    virtual bool Open(std::int64_t timeNs, CaptureFailure& failure) = 0;
    virtual bool Write(const CaptureRecord& record, CaptureFailure& failure) = 0;
    // Every record still to come is later than nowNs: what waited for the
    // line to stay quiet may be written.
    virtual bool Idle(std::int64_t nowNs, CaptureFailure& failure) = 0;
    virtual bool Flush(CaptureFailure& failure) = 0;
    // Whether something waits to be written (by Idle, once the line is quiet).
    virtual bool Holds() const { return false; }
    // Writes what is held and completes the file.
    virtual bool Close(CaptureFailure& failure) = 0;
    virtual void Abandon() = 0;
    // Bytes in all the files so far, and the file now being written.
    virtual std::uint64_t BytesWritten() const = 0;
    virtual std::string CurrentPath() const = 0;
};

} // namespace ruvo
