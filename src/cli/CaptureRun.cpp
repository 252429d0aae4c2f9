/*
 * Runs a Capture for a command and turns its failures into messages. Both Start() overloads pass
 * this object as the observer and hand the result to Started(), whose flag decides whether Stop()
 * has anything to do. A later failure arrives through CaptureFailed(), which wakes the command
 * through the descriptor of Failed().
 */
#include "cli/CaptureRun.h"

#include "cli/TerminalMessages.h"

namespace ruvo {

CaptureRun::~CaptureRun() {
    Stop();
}

bool CaptureRun::Start(const CaptureSettings& settings) {
    m_capture.SetLineMonitor(false);
    CaptureFailure failure;
    return Started(m_capture.Start(settings, this, failure), failure);
}

bool CaptureRun::Start(std::vector<std::unique_ptr<CaptureOutput>> outputs,
                       const CaptureSettings& settings, bool lineMonitor) {
    m_capture.SetLineMonitor(lineMonitor);
    CaptureFailure failure;
    return Started(m_capture.Start(std::move(outputs), settings, this, failure), failure);
}

bool CaptureRun::Started(bool started, const CaptureFailure& failure) {
    if (!started) {
        TerminalMessages::Say(failure.file + ": " + failure.reason);
    }
    m_started = started;
    return started;
}

void CaptureRun::Stop() {
    if (!m_started) {
        return;
    }
    // Cleared first, so that a second call, such as the destructor's, neither stops again nor
    // repeats the message about lost bytes.
    m_started = false;
    m_capture.Stop();
    const CaptureStats stats = m_capture.Stats();
    if (stats.counts.lostBytes > 0) {
        TerminalMessages::Say("capture: " + std::to_string(stats.counts.lostBytes) +
                              " bytes could not be kept (the disk fell behind)");
    }
}

std::vector<std::string> CaptureRun::Files() const {
    std::vector<std::string> files;
    for (std::string& file : m_capture.Stats().files) {
        if (!file.empty()) {
            files.push_back(std::move(file));
        }
    }
    return files;
}

void CaptureRun::CaptureFailed(const CaptureFailure& failure) {
    TerminalMessages::Say("capture stopped: " + failure.file + ": " + failure.reason);
    // Set before the signal, so that whoever wakes on Failed() finds HasFailed() true.
    m_failed = true;
    m_failedWakeup.Signal();
}

} // namespace ruvo
