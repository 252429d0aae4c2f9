/*
 * Builds a failure record, copying strerror's text before a later call can overwrite it.
 */
#include "capture/CaptureFailure.h"

#include <cstring>

namespace ruvo {

CaptureFailure MakeCaptureFailure(const std::string& file, int err) {
    return CaptureFailure{file, std::strerror(err), err};
}

} // namespace ruvo
