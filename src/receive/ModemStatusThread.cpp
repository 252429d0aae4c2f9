#include "receive/ModemStatusThread.h"

#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/LampSink.h"

#include <pthread.h>

namespace ruvo {

namespace {

// Sets the input lamps of the lines that changed, or all of them.
void ShowInputLines(const CComPort& port, BOOL refresh) {
    struct Line {
        ModemLamp lamp;
        BOOL changed;
        BOOL state;
    };
    // The order in which the lines are looked at: CTS, RLSD, RING, DSR.
    const Line lines[] = {{ModemLamp::Cts, port.CtsChanged(), port.GetCts()},
                          {ModemLamp::Rsd, port.RlsdChanged(), port.GetRlsd()},
                          {ModemLamp::Rng, port.RingChanged(), port.GetRing()},
                          {ModemLamp::Dsr, port.DsrChanged(), port.GetDsr()}};
    WithLampSink([&lines, refresh](LampSink& bar) {
        for (const Line& line : lines) {
            if (line.changed || refresh) {
                bar.SetLamp(line.lamp, line.state != 0);
            }
        }
        bar.SetRefreshAll(0);
    });
}

} // namespace

unsigned ModemStatusThread(CCommChannel& channel) {
    // Named, so that the thread can be told apart in a debugger or in /proc.
    ::pthread_setname_np(::pthread_self(), MODEM_THREAD_NAME);
    std::atomic<WORD>& mainComNo = GetMainComNoPtr();
    BOOL refresh = 0;
    WithLampSink([&refresh](LampSink& bar) { refresh = bar.GetRefreshAll(); });
    if (!channel.GetModemRun()) {
        return 0;
    }
    BOOL run = 1;
    while (run) {
        // A port change from here on ends a rest below at once.
        channel.DrainModemWakeup();
        CComPort& port = GetComPort(mainComNo.load());
        const bool more = port.ReadModemStatus();
        ShowInputLines(port, refresh);
        // A closed port or a device without modem lines (a pseudo-terminal)
        // reads the same until a port changes: no polls meanwhile.
        run = more ? channel.WaitModemPause(MODEM_POLL_MS) : channel.WaitModemChange(MODEM_POLL_MS);
    }
    return 0;
}

void CCommChannel::StartModemStatusThread() {
    // A thread told to stop may still be in its pass; it must end before a new
    // one starts, or two would poll side by side.
    SetModemRun(0);
    WaitModemThread();
    // The wait serves the UI's events; a start run meanwhile stands.
    if (m_pModemThread.IsRunning()) {
        return;
    }
    SetModemRun(1);
    WithLampSink([](LampSink& bar) { bar.SetRefreshAll(1); });
    m_pModemThread.Start([this] { ModemStatusThread(*this); });
}

} // namespace ruvo
