#pragma once
// Why a capture could not go on: the file it was writing (or making) and the
// system's reason, for the one message the operator sees. error is the
// system's error number where there is one (ENOENT also for a file or folder
// removed under the capture), so that a program can word the reason in its
// own language; 0 where the reason is the capture's own.

#include <string>

namespace ruvo {

struct CaptureFailure {
    std::string file;
    std::string reason;
    int error = 0;

    bool IsFailure() const { return !reason.empty(); }
};

// file, strerror(err) and err.
CaptureFailure MakeCaptureFailure(const std::string& file, int err);

} // namespace ruvo
