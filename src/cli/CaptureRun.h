#pragma once
// A capture as a command runs it: started with the outputs the command made
// (files, the log on standard output), watched for a failure of its files
// (Failed() becomes readable; the failure is said once, with the file and
// the system's reason), and stopped with its files completed, after which
// what the capture could not keep is said.

#include "base/Wakeup.h"
#include "capture/Capture.h"
#include "capture/CaptureObserver.h"

#include <atomic>
#include <memory>
#include <vector>

namespace ruvo {

class CaptureRun final : public CaptureObserver {
public:
    CaptureRun() = default;
    ~CaptureRun() override;

    // False after saying why when a file cannot be made. The files the
    // desktop program names, in settings.folder:
    bool Start(const CaptureSettings& settings);
    // Or files and outputs of the caller's making:
    bool Start(std::vector<std::unique_ptr<CaptureOutput>> outputs, const CaptureSettings& settings,
               bool lineMonitor);
    // Completes the files (nothing when none was started).
    void Stop();

    int Failed() const { return m_failedWakeup.Fd(); }
    bool HasFailed() const { return m_failed.load(); }
    // The files being written (the names given, or the next free ones).
    std::vector<std::string> Files() const;

    void CaptureFailed(const CaptureFailure& failure) override;

private:
    bool Started(bool started, const CaptureFailure& failure);

    Capture m_capture;
    bool m_started = false;
    std::atomic<bool> m_failed{false};
    Wakeup m_failedWakeup;
};

} // namespace ruvo
