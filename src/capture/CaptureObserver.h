#pragma once
// What a running capture tells its owner (the GUI shows it). Called from the
// capture's writer thread: an observer must not wait for the UI thread or call
// Capture::Stop from here; it posts what it has to show and returns.

#include "capture/CaptureFailure.h"

namespace ruvo {

class CaptureObserver {
public:
    virtual ~CaptureObserver() = default;
    // The capture stopped by itself: a file could not be written (full disk,
    // removed folder, write error). Called once; the ports go on as before.
    // The owner still calls Capture::Stop (or Start) to finish it.
    virtual void CaptureFailed(const CaptureFailure& failure) = 0;
};

} // namespace ruvo
