#pragma once
// Writes of a command to its port through the send view's sender (a worker
// thread, send/SendQueue.h), so that the main thread stays free to notice a
// stop signal while a line that flow control holds keeps a write waiting.
// One write at a time: Written() becomes readable when it has ended, and
// TakeResult() tells how it went.
//
// WaitSent waits until the port's device has put out what the writes left in
// its queue (the line's pace), so that closing the port, which gives the line
// back its settings as found, cuts nothing off.

#include "base/Wakeup.h"
#include "base/WinTypes.h"
#include "send/SendQueue.h"

#include <atomic>
#include <string>

namespace ruvo {

class StopSignals;

class PortWriter {
public:
    explicit PortWriter(WORD portNo);

    void Send(std::string bytes);
    bool Busy() const { return m_busy; }
    int Written() const { return m_written.Fd(); }
    // The end of the write under way, once Written() was readable: false when
    // it failed. Busy() is false afterwards.
    bool TakeResult();
    // Drops what is not written yet (a write under way is failed after a
    // short grace when the line holds it).
    void Stop() { m_queue.Stop(); }
    // False when a stop signal came first, or the line took nothing for
    // longer than its pace explains.
    bool WaitSent(StopSignals& signals);

private:
    const WORD m_portNo;
    SendQueue m_queue;
    bool m_busy = false;
    std::atomic<bool> m_ok{true};
    Wakeup m_written;
};

} // namespace ruvo
