#include "cli/PortWriter.h"

#include "capture/LogGapRule.h"
#include "cli/StopSignals.h"
#include "cli/WaitAny.h"
#include "port/ComPort.h"

#include <chrono>

namespace ruvo {

namespace {

// How long the line may take beyond its pace before the bytes count as held.
constexpr int kSlackMs = 2000;

} // namespace

PortWriter::PortWriter(WORD portNo) : m_portNo(portNo) {}

void PortWriter::Send(std::string bytes) {
    m_busy = true;
    const SendQueue::Outcome outcome =
        m_queue.Send(m_portNo, std::move(bytes), std::chrono::milliseconds(0), [this](bool ok) {
            m_ok = ok;
            m_written.Signal();
        });
    // Answered at once (no sender thread): no completion follows.
    if (outcome != SendQueue::Outcome::Pending) {
        m_ok = outcome == SendQueue::Outcome::Sent;
        m_written.Signal();
    }
}

bool PortWriter::TakeResult() {
    m_written.Drain();
    m_busy = false;
    return m_ok.load();
}

bool PortWriter::WaitSent(StopSignals& signals) {
    CComPort& port = GetComPort(m_portNo);
    const double charMs = static_cast<double>(LogGapRule::CharTimeNs(port.GetDcb())) / 1e6;
    DWORD before = 0;
    int heldMs = 0;
    for (;;) {
        port.GetInQueueCount();
        const DWORD queued = port.GetComStat().cbOutQue;
        if (queued == 0) {
            return true;
        }
        // Sleep for as long as the queue takes at the line's pace; a queue
        // that does not shrink for longer than the slack is held.
        heldMs = queued < before ? 0 : heldMs;
        const int ms = static_cast<int>(queued * charMs) + 10;
        if (heldMs > kSlackMs) {
            return false;
        }
        if (WaitAny({signals.Fd()}, ms) == 0 && signals.Caught()) {
            return false;
        }
        heldMs += ms;
        before = queued;
    }
}

} // namespace ruvo
