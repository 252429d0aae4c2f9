#pragma once
// The capture's listener on the ports (port/PortTap.h): turns what the ports
// of the table do into records and pushes them into the queue, on the thread
// that did it, without waiting.
//
// Which port is which is read at every call: the main port is
// GetComPort(g_wMainComNo), the sub port GetComPort(g_wSubComNo).
//   normal mode:        main port read -> RX, main port written -> TX
//   line monitor mode:  main port read -> RX, sub port read -> TX; the
//                       forwarding writes carry the same bytes again and are
//                       not recorded
// Port events are recorded for the main port, and for the sub port in line
// monitor mode; line changes (RTS/DTR set, CTS/DSR/RI/DCD read) for the main
// port, one Lines record per change. Every record carries the main port's
// lines as they stand. Other ports are ignored.

#include "capture/CaptureQueue.h"
#include "capture/CaptureRecord.h"
#include "port/PortTap.h"

#include <atomic>
#include <cstdint>
#include <mutex>
#include <string>

namespace ruvo {

class CaptureTap final : public PortTap {
public:
    // The queue records go to (nullptr: none); change it only while the tap
    // is not installed.
    void Attach(CaptureQueue* queue) { m_queue = queue; }
    // Line monitor mode on or off; any thread, any time.
    void SetLineMonitor(bool on) { m_lineMonitor.store(on, std::memory_order_relaxed); }
    bool IsLineMonitor() const { return m_lineMonitor.load(std::memory_order_relaxed); }
    // Start records of the ports recorded now, as they stand.
    void PushStart();

    void Received(CComPort& port, const void* p, std::size_t n) override;
    void Sent(CComPort& port, const void* p, std::size_t n) override;
    void LinesSet(CComPort& port) override;
    void LinesRead(CComPort& port) override;
    void Opened(CComPort& port) override;
    void SettingsChanged(CComPort& port) override;
    void Closed(CComPort& port) override;
    void DeviceLost(CComPort& port, const std::string& reason) override;
    void DeviceBack(CComPort& port) override;

    // CaptureRecord::lines of a port as it stands.
    static std::uint8_t LinesOf(const CComPort& port);

private:
    // The number of port when it is the main port, or the sub port in line
    // monitor mode; 0 otherwise. *isMain tells which.
    WORD Recorded(const CComPort& port, bool* isMain) const;
    void PushData(WORD portNo, CaptureDirection direction, const void* p, std::size_t n);
    void PushEvent(CComPort& port, CapturePortEvent event, std::string text);
    void NoteLines(CComPort& port);

    CaptureQueue* m_queue = nullptr;
    std::atomic<bool> m_lineMonitor{false};
    std::mutex m_linesMutex; // one line change judged at a time
    std::uint8_t m_lastLines = 0;
};

} // namespace ruvo
