#pragma once
// Why a capture could not go on: the file it was writing (or making) and the
// system's reason, for the one message the operator sees.

#include <string>

namespace ruvo {

struct CaptureFailure {
    std::string file;
    std::string reason;

    bool IsFailure() const { return !reason.empty(); }
};

// file and strerror(err).
CaptureFailure MakeCaptureFailure(const std::string& file, int err);

} // namespace ruvo
