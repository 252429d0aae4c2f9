#pragma once
// The request to end a command: SIGINT (Ctrl+C), SIGTERM and SIGHUP, taken
// through a signalfd instead of a handler, so that every wait of the program
// ends for them without polling. A signal the program was started with
// ignored (nohup, a background job) stays ignored. SIGPIPE is ignored: a
// reader that goes away makes a write fail, which the writer handles.
//
// Fd() is one descriptor to wait on for the signals and for a change of the
// ports (a device that went away brought back, a port opened or closed): it
// is readable as soon as either has happened, and is handed to the port
// layer's waits (CComPort::WaitForData) as their wake-up. Caught() takes what
// made it readable.
//
// Make it first, on the main thread, before any other thread starts: the
// signals are blocked in the threads started afterwards, so none of them is
// ended by one.

#include "base/Wakeup.h"

#include <csignal>

namespace ruvo {

class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    int Fd() const { return m_epollFd; }
    // Takes what came (a signal, a port change); true once a signal came.
    bool Caught();
    // The first signal that came (0: none).
    int Signal() const { return m_signal; }

private:
    sigset_t m_set;
    int m_signalFd = -1;
    int m_epollFd = -1;
    Wakeup m_portChange;
    int m_signal = 0;
};

} // namespace ruvo
