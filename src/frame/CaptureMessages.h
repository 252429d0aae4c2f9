#pragma once
// What the operator is told about a capture, as CP932 texts in the program's
// style: the pane's "CAP" with the size written, and the two messages of a
// failure, each naming the file (or folder) and the reason. The reasons a
// capture meets (a full disk, a folder that is not there or went away, no
// permission, a read-only disk, a write error) are worded in Japanese; any
// other is the system's own text.

#include "capture/CaptureFailure.h"

#include <cstdint>
#include <string>

namespace ruvo {

// "CAP 512 B", "CAP 12.3 KB", "CAP 4.0 MB", "CAP 1.25 GB" (units of 1024).
std::string CapturePaneText(std::uint64_t bytesWritten);

// The reason of a failure in the operator's words.
std::string CaptureReasonText(const CaptureFailure& failure);

// A capture that could not start (nothing runs).
std::string CaptureStartFailedText(const CaptureFailure& failure);
// A capture that stopped by itself (the ports go on).
std::string CaptureStoppedText(const CaptureFailure& failure);

} // namespace ruvo
