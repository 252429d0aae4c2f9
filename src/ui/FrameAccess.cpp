#include "ui/FrameAccess.h"

#include <atomic>

namespace ruvo {

namespace {

// Atomic because a worker may ask for the frame while the UI thread registers it.
std::atomic<FrameAccess*> g_frame{nullptr};

} // namespace

FrameAccess* GetFrameAccess() {
    return g_frame.load();
}

void SetFrameAccess(FrameAccess* frame) {
    g_frame.store(frame);
}

} // namespace ruvo
