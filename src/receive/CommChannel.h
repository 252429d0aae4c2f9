#pragma once
// A receive channel: everything one receive path shares between the UI thread
// and the worker that serves it. Two exist for the life of the program, the
// main channel (reads the main port; also carries the modem-status and file
// transfer threads and the test counters) and the sub channel (reads the sub
// port in line monitor mode).
//
// Locks. Seven mutexes: run, modem, display mode, reception mode, display stop,
// texts, counters; all but the modem lock come with the value they guard
// (base/Locked.h). Each accessor takes exactly one of them for the time of a
// copy; no operation holds two at once, and none is held while waiting for a
// thread or while a pane is updated. The modem-status run flag is also atomic,
// because the modem-status thread reads it without the lock.
//
// Texts. The received bytes (m_strRxData) are kept once; their copy
// (m_strRxDataCopy) is a prefix of them and kept as a length; the display
// forms (m_strDispHex, m_strDispChar, m_strDispText, m_strDispText2) are
// derived from the bytes when asked for (RxTexts). Only the newest bytes that
// a pane of the channel's text limit can still show or use are kept (see
// RxTexts.h); sizes, lengths and indexes still count everything since the last
// clear. Readers get copies of what they ask for, taken under the text lock.
//
// Waking. The communication thread sleeps in poll on its port and on the
// channel's wake-up (WakeFd), with no time-out. Every setter it must react to
// (run flag, reception mode, display mode, display stop, clear) signals the
// wake-up after the change; the port numbers and a port's open and close
// signal it through PortChangeWakeups. So the thread reacts at once and does
// not wake while nothing changes.
//
// Threads. The four thread records belong to the UI thread: only it starts
// threads and waits for them. The starters of the communication thread are in
// CommThread.cpp. Nothing here fails.

#include "base/Locked.h"
#include "base/Wakeup.h"
#include "base/WinTypes.h"
#include "base/WorkerThread.h"
#include "receive/DispMode.h"
#include "receive/ForwardHold.h"
#include "receive/RxTexts.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <string>

namespace ruvo {

// What a test verdict needs of the texts, taken in one go under the text lock.
struct RxTestFrame {
    std::size_t dataSize = 0; // length of m_strRxData
    bool sameBytes = true;    // IsSameByteFrame(m_strRxData)
    std::size_t copySize = 0; // length of m_strRxDataCopy
    std::string copyTail;     // its last bytes, as many as were asked for
};

class CCommChannel {
public:
    CCommChannel(); // for panes of COMM_TEXT_LIMIT bytes
    // For panes that keep at most textLimit bytes: what is kept follows it.
    explicit CCommChannel(std::size_t textLimit);
    ~CCommChannel();
    CCommChannel(const CCommChannel&) = delete;
    CCommChannel& operator=(const CCommChannel&) = delete;

    // ---- flags and modes, each under its own lock ----
    // The setters wake the communication thread after the change.
    void SetRun(BOOL run) { SetAndWake(m_bRun, run); }
    BOOL GetRun() const { return m_bRun.Get(); }
    void SetModemRun(BOOL run);
    BOOL GetModemRun() const { return m_bModemRun.load(); } // without the lock
    // The modem status thread's pause: waits up to ms, less when the modem-status
    // run flag is cleared meanwhile; returns the flag.
    BOOL WaitModemPause(std::chrono::milliseconds ms);
    // The modem status thread's rest while its port cannot tell more: waits,
    // with no time-out, until the run flag is cleared or a port changes (the
    // port numbers, a port opened or closed) since the last DrainModemWakeup;
    // returns the flag. Without a wake-up descriptor it is WaitModemPause(ms).
    BOOL WaitModemChange(std::chrono::milliseconds ms);
    void DrainModemWakeup() const { m_modemWakeup.Drain(); }
    void SetRxMode(WORD mode) { SetAndWake(m_wRxMode, mode); }
    WORD GetRxMode() const { return m_wRxMode.Get(); }
    void SetDispMode(WORD mode) { SetAndWake(m_wDispMode, mode); }
    WORD GetDispMode() const { return m_wDispMode.Get(); }
    void SetDispStop(BOOL stop) { SetAndWake(m_bDispStop, stop); }
    BOOL GetDispStop() const { return m_bDispStop.Get(); }

    // ---- texts, under the text lock ----
    // Empties, in this order, the received bytes, their copy, the HEX selection
    // and the display forms.
    void ClearRxText();
    // The received bytes still kept: the newest ones, all of them while fewer
    // than the limit's worth have arrived since the last clear.
    std::string GetRxData() const;
    // All bytes received since the last clear, the ones given up included.
    std::size_t GetRxDataSize() const;
    // Bytes first .. first + count - 1 of the received data (cut to the kept ones).
    std::string GetRxDataRange(std::size_t first, std::size_t count) const;
    // The kept end of the copy, as GetRxData.
    std::string GetRxDataCopy() const;
    // The accumulated text of a display form derived from the kept bytes: its
    // end, at least what a pane can show (the whole form while nothing has been
    // given up); empty for an unknown mode. The lock is held only while the
    // bytes are copied.
    std::string GetDispText(WORD dispMode) const;
    std::size_t GetDispTextLength(WORD dispMode) const;
    std::string GetSelHex() const;
    void SetSelHex(const std::string& selHex);
    // The HEX display's filling of m_strSelHex: empties it; if the received
    // data holds fewer than end bytes returns false; otherwise appends "%02x "
    // for every byte from start up to, not including, end and returns true.
    // A range reaching back to bytes already given up (no selection in a pane
    // maps there) also returns false: those bytes are not received data any
    // pane shows.
    bool SetSelHexFromRxData(std::size_t start, std::size_t end);

    // ---- counters, under the counter lock ----
    void ResetTestCount() { m_testCounts.Set({}); }
    long GetTestTotal() const { return m_testCounts.Get().nTestTotal; }
    long GetTestNG() const { return m_testCounts.Get().nTestNG; }

    // ---- used by the communication thread ----
    // Readable from the first change after the last DrainWakeup (see above).
    int WakeFd() const { return m_wakeup.Fd(); }
    void DrainWakeup() const { m_wakeup.Drain(); }
    // Normal reception of one block: appends the bytes to the received data and
    // to every form, then refreshes the copy.
    void AppendRxBlock(const BYTE* data, std::size_t n);
    // Test reception of one data byte: appends it raw, then refreshes the copy.
    void AppendRxTestByte(BYTE byte);
    void RefreshRxDataCopy();
    // The end of a display form that fits limit bytes (see RxTexts::FormTail).
    RxFormTail GetDispTextTail(WORD dispMode, std::size_t limit) const;
    RxTestFrame GetTestFrame(std::size_t copyTailLimit) const;
    // Counts one test frame (bad: also one bad frame); returns the new counts.
    void CountTestFrame(bool bad, long& total, long& ng);

    // ---- starters of the communication thread (CommThread.cpp) ----
    // A starter first stops and awaits a thread still recorded for the
    // channel, so that two never serve one channel.
    void StartCommThread();      // main channel: normal reception into the receive pane
    void StartLineMonitorMain(); // main channel: forwarding, shown in the send pane
    void StartLineMonitorSub();  // sub channel: forwarding, shown in the receive pane
    // ---- starter of the modem status thread (ModemStatusThread.cpp) ----
    void StartModemStatusThread();

    // The forwarding write of the communication thread in hand (line monitor).
    ForwardHold& GetForwardHold() { return m_forwardHold; }

    // ---- threads (UI thread only) ----
    // If a communication / modem-status thread is recorded: waits without time
    // limit until it has ended (serving the UI meanwhile), then records none.
    // While the communication thread is awaited with its run flag cleared, a
    // forwarding write that the other device holds up longer than
    // COMM_STOP_GRACE is failed by closing the port it writes to (ForwardHold.h),
    // so the wait always ends.
    void WaitCommThread();
    void WaitModemThread() { m_pModemThread.Wait(); }

    // The thread records. Starters record the thread they start with Start().
    CWorkerThread m_pCommThread;
    CWorkerThread m_pModemThread;
    CWorkerThread m_pFileSendThread;
    CWorkerThread m_pFileRecvThread;

private:
    // The texts, under the text lock.
    struct Texts {
        explicit Texts(std::size_t textLimit) : rxTexts(textLimit) {}
        RxTexts rxTexts; // m_strRxData, m_strRxDataCopy and the forms
        std::string strSelHex;
    };
    // The test counters, under the counter lock.
    struct TestCounts {
        std::int32_t nTestTotal = 0;
        std::int32_t nTestNG = 0;
    };

    template <typename T> void SetAndWake(Locked<T>& value, T newValue) {
        value.Set(newValue);
        m_wakeup.Signal();
    }

    Locked<BOOL> m_bRun{1};
    std::atomic<BOOL> m_bModemRun{0};
    Locked<WORD> m_wRxMode{RX_NORMAL};
    Locked<WORD> m_wDispMode{DISP_TEXT};
    Locked<BOOL> m_bDispStop{0};
    Locked<Texts> m_texts;
    Locked<TestCounts> m_testCounts;
    ForwardHold m_forwardHold;

    mutable std::mutex m_modemLock;
    std::condition_variable m_modemChanged; // the modem-status run flag was written
    Wakeup m_wakeup;
    Wakeup m_modemWakeup; // the modem-status run flag was written, or a port changed
};

CCommChannel& GetMainChannel();
CCommChannel& GetSubChannel();

} // namespace ruvo
