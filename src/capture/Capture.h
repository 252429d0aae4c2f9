#pragma once
// A capture: every byte that goes over the main port (both directions of the
// line in line monitor mode) kept with its time, direction and the modem
// lines, with the ports' events, in pcap files that Wireshark and tshark read
// (PcapFile.h) and a text log for people (CaptureLog.h and LogLayout.h),
// named by port and start time in a folder of the user's choice and rotated
// by size.
//
// How it runs: while a capture runs, its tap (CaptureTap.h) is installed in
// the port layer (port/PortTap.h), so every read, write, line change and
// port event of the main port (and of the sub port in line monitor mode)
// becomes a record, on the thread that did it, without any caller doing
// anything. The records go through a bounded queue (CaptureQueue.h) that
// never makes a port's thread wait; a span it cannot hold is written as a
// Lost record with its byte count. One writer thread (CaptureWriter.h) writes
// the files and flushes them about once a second. With no capture running,
// the port layer costs one relaxed atomic load per call.
//
// The owner (the GUI, one Capture for the program's life) calls Start, Stop
// and SetLineMonitor from one thread; Stats and IsRunning from any.
//
// Failures: Start returns false with the file and the reason when a file
// cannot be made (nothing runs then). A failure while running (full disk,
// removed folder, write error) stops the capture: the tap is removed, the
// files are cut back to their last whole record, and the observer is told
// once, from the writer thread; the ports go on as before. Stop then only
// finishes it.

#include "capture/CaptureFailure.h"
#include "capture/CaptureObserver.h"
#include "capture/CaptureOutput.h"
#include "capture/CaptureQueue.h"
#include "capture/CaptureSettings.h"
#include "capture/CaptureTap.h"
#include "capture/CaptureWriter.h"

#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace ruvo {

struct CaptureStats {
    bool running = false;
    CaptureCounts counts;           // data bytes pushed, taken, lost
    std::uint64_t bytesWritten = 0; // in all files of this capture
    std::vector<std::string> files; // being written now (or last)
};

class Capture {
public:
    Capture() = default;
    ~Capture(); // stops a capture still running
    Capture(const Capture&) = delete;
    Capture& operator=(const Capture&) = delete;

    // Makes the first files and starts recording. observer (may be nullptr,
    // not owned) must outlive the capture.
    bool Start(const CaptureSettings& settings, CaptureObserver* observer, CaptureFailure& failure);
    // The same with outputs the caller made (not open yet): files of names of
    // its own choosing (CaptureFileNames::Given), or an output of its own
    // kind. Of the settings only the queue's bounds count. A failure of one
    // output stops the whole capture, so an output that must not (a
    // terminal) keeps its own failures to itself.
    bool Start(std::vector<std::unique_ptr<CaptureOutput>> outputs, const CaptureSettings& settings,
               CaptureObserver* observer, CaptureFailure& failure);
    // Writes what is queued, completes the files and ends (waits for the
    // writer). Nothing happens when no capture was started.
    void Stop();
    bool IsRunning() const { return m_running.load(); }

    // Tells the capture whether the program is in line monitor mode (the sub
    // port's reads are then TX); kept across captures.
    void SetLineMonitor(bool on) { m_tap.SetLineMonitor(on); }
    bool IsLineMonitor() const { return m_tap.IsLineMonitor(); }

    CaptureStats Stats() const;

    // Test seam: a held writer takes nothing from the queue (until Stop), as
    // one that cannot keep up.
    void HoldWriter(bool held);

private:
    void Failed(const CaptureFailure& failure); // on the writer thread
    void Finish();                              // m_mutex held

    CaptureTap m_tap;
    mutable std::mutex m_mutex; // guards the two pointers below against Stats
    std::unique_ptr<CaptureQueue> m_queue;
    std::unique_ptr<CaptureWriter> m_writer;
    CaptureObserver* m_observer = nullptr;
    std::atomic<bool> m_running{false};
};

} // namespace ruvo
