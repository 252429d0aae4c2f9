#pragma once
// The serial port object and the table of the 24 ports.
//
// A CComPort owns one open device (see PortDevice.h: a POSIX tty or the built-in
// "loop" plug) and a stored configuration (time-outs and a DCB) that is applied
// at every Open, so a port keeps its settings while closed. Open(n) finds the
// device for "COM<n>" through the global port map (PortMap.h).
//
// Failures: every operation returns its result (BOOL 0/1); the failures the
// operator must see are shown through ComErrorBox with the fixed texts; the
// system's reason of the last failure is kept in LastError().
//
// Threads: a port is used from the UI thread and from workers at once. The
// device is reached through a snapshot taken under a small lock, so Close from
// one thread wakes and fails the blocked reads and writes of the others instead
// of pulling the descriptor away under them. Whole blocks written by different
// threads never interleave.
//
// Block size: the byte count set by SetBlockSize (or by GetInQueueCount) is kept
// per calling thread and per port, so one thread's count never feeds another
// thread's ReadBlock/WriteBlock. New code should use the count-carrying forms
// WriteBlock(p, n) / ReadBlock(p, n).
//
// A device that goes away while open (hang-up, EIO, ENXIO; a dropped server
// connection) is noticed whether a thread reads, writes or only waits for
// data, released once and looked for again in the background; the port stays
// open meanwhile (its calls fail), and when the device returns it is reopened
// with the stored settings. PortEvents.h tells the operator.
//
// No port call waits for the network on the calling thread: opening a
// server's port, and the calls that wait for its answers (SetState, SetRts,
// SetDtr, Purge), run on a thread of their own while the caller waits through
// the thread waiter (ThreadWaiter.h), which keeps the UI thread serving its
// event loop. A Close ends an open or a revival under way at once, whatever
// it waits for; an open that a Close ended fails without a message box.
//
// A capture listens through the installed PortTap (PortTap.h): every byte read
// or written, RTS/DTR set, modem lines read, and the open, settings change,
// close, loss and return of the device are told to it by the port itself.
//
// Port numbers outside 1..24: GetComPort returns a separate dummy port that can
// never be opened (its Open fails with the same messages as a missing device),
// so no lookup ever reaches memory outside the table.

#include "base/WakeupList.h"
#include "base/WinTypes.h"
#include "port/CommRecords.h"
#include "port/OpenAttempt.h"
#include "port/PortError.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string>

namespace ruvo {

class PortDevice;
class PortRevival;

class CComPort {
public:
    CComPort();
    virtual ~CComPort(); // closes the port
    CComPort(const CComPort&) = delete;
    CComPort& operator=(const CComPort&) = delete;

    BOOL Open(WORD n);
    BOOL Close();
    BOOL IsOpen() const;
    BOOL Purge();
    BOOL SetState();
    BOOL SetTimeouts();
    // Runs the installed configuration dialog (PortConfigDialog.h) on the
    // stored DCB and applies it (SetState) when the operator confirms.
    BOOL ConfigDialog();
    void CopySettings(const CComPort& from);
    WORD GetFlowKind() const;
    // " Baud= ..." summary, in a buffer of the calling thread valid until its
    // next call. A Parity above 4 or StopBits above 2 is named "?".
    const char* GetParamText() const;

    void SetBlockSize(WORD n); // for the calling thread only
    WORD GetBlockSize() const; // the calling thread's count (1024 until set)
    // Bytes waiting (cut to 16 bits); also the calling thread's block size.
    // 0 for a closed or hung-up port. Clears the line error flags into GetErrors().
    WORD GetInQueueCount();

    BOOL WriteByte(const BYTE* p);
    BOOL WriteBlock(const void* p);
    BOOL ReadByte(BYTE* p);
    BOOL ReadBlock(void* p);
    // Count-carrying forms: *pDone (if given) receives the bytes moved. A read
    // that ends by time-out with fewer bytes still returns true, as ReadBlock does.
    BOOL WriteBlock(const void* p, size_t n, size_t* pDone = nullptr);
    BOOL ReadBlock(void* p, size_t n, size_t* pDone = nullptr);

    // Reads what is waiting now, at most n bytes, without waiting for more
    // (*pDone 0 when nothing is). No message box: a closed port fails quietly.
    BOOL ReadWaiting(void* p, size_t n, size_t* pDone);

    // Waits at most ms (ms < 0: without time-out) for received data without
    // using the processor: true at once when data is waiting. Returns false as
    // soon as wakeFd (-1: none) is readable, leaving it to the caller to drain.
    // A closed or hung-up port waits on wakeFd alone and returns false, so a
    // polling loop never spins.
    bool WaitForData(int ms, int wakeFd = -1);

    BOOL SetRts(BOOL on);
    BOOL GetRts() const { return m_bRts; }
    BOOL SetDtr(BOOL on);
    BOOL GetDtr() const { return m_bDtr; }
    // Polls CTS/DSR/RING/RLSD. On a closed port or a failed query (for example a
    // pseudo-terminal, which has no modem lines) every line reads 0. False when
    // polling again cannot tell more until the port changes: it is closed, or
    // its device has no modem lines at all.
    bool ReadModemStatus();
    BOOL GetCts() const { return m_bCts; }
    BOOL GetDsr() const { return m_bDsr; }
    BOOL GetRing() const { return m_bRing; }
    BOOL GetRlsd() const { return m_bRlsd; }
    BOOL CtsChanged() const { return m_bCts != m_bCtsPrev; }
    BOOL DsrChanged() const { return m_bDsr != m_bDsrPrev; }
    BOOL RingChanged() const { return m_bRing != m_bRingPrev; }
    BOOL RlsdChanged() const { return m_bRlsd != m_bRlsdPrev; }

    WORD GetPortNo() const { return m_wPortNo; }
    // The stored records, edited by the settings file and the configuration
    // dialog; applied by SetState/SetTimeouts and at every Open.
    DCB& GetDcb() { return m_commConfig.dcb; }
    const DCB& GetDcb() const { return m_commConfig.dcb; }
    COMMCONFIG& GetCommConfig() { return m_commConfig; }
    const COMMCONFIG& GetCommConfig() const { return m_commConfig; }
    COMMTIMEOUTS& GetTimeouts() { return m_timeouts; }
    const COMMTIMEOUTS& GetTimeouts() const { return m_timeouts; }
    COMSTAT GetComStat() const; // as filled by the last GetInQueueCount
    DWORD GetErrors() const;    // line error flags of the last GetInQueueCount

    PortError LastError() const;
    // Why the last Open failed, or which line setting an Open that went well
    // could not apply (no error when all went well). Unlike LastError it
    // tells of that Open alone, whatever other threads have tried on the port
    // before or since (a read of the closed port while the open's message
    // box was up, say).
    PortError LastOpenError() const;
    // Device path the last Open used ("" when none), for messages.
    std::string DevicePath() const;

protected:
    struct NeverOpenTag {};
    explicit CComPort(NeverOpenTag); // the out-of-range dummy of GetComPort

private:
    std::shared_ptr<PortDevice> Device() const;
    // A call of device failed: keeps the reason and, when the device has gone
    // away, starts bringing the port back (PortRevival).
    void Failed(const PortError& error, const PortDevice* device);
    void NoteLost(const PortDevice* device, const std::string& reason);
    // One attempt of the revival begun in generation: true when it is over
    // (the port is back, or closed since).
    bool Revive(std::uint64_t generation);
    std::shared_ptr<PortDevice> RunOpenAttempt(OpenAttempt& attempt,
                                               const OpenAttempt::Settings& settings, bool remote,
                                               PortError& error, PortError& settingError);
    // Makes the device the port's unless a Close came since generation (the
    // device is then closed); records the open's error. True when made.
    bool Publish(const std::shared_ptr<OpenAttempt>& attempt, std::uint64_t generation,
                 const std::shared_ptr<PortDevice>& device, PortError error);
    void SetLastError(PortError error) const;
    void FailOpen(PortError error); // sets LastError and LastOpenError
    void ShowOpenError(WORD n) const;
    BOOL Write(PortDevice& device, const void* p, size_t n, size_t* pDone);
    BOOL Read(PortDevice& device, void* p, size_t n, size_t* pDone);

    const unsigned long long m_id; // key of the per-thread block sizes
    const bool m_bNeverOpen = false;

    // Guards m_hCom, m_devicePath, m_identity, m_lost, m_revival, m_attempt,
    // m_generation, m_comStat, m_dwErrors, m_lastError, m_openError.
    mutable std::mutex m_mutex;
    std::shared_ptr<PortDevice> m_hCom;
    std::string m_devicePath;
    std::string m_identity; // what a returning device is found by (StableDevicePath)
    bool m_lost = false;    // the device went away; m_revival brings it back
    std::unique_ptr<PortRevival> m_revival;
    std::shared_ptr<OpenAttempt> m_attempt; // the open or revival attempt under way
    std::uint64_t m_generation = 0;         // counts the Closes
    std::atomic<WORD> m_wPortNo{1};
    std::atomic<BOOL> m_bCts{0}, m_bCtsPrev{0};
    std::atomic<BOOL> m_bDsr{0}, m_bDsrPrev{0};
    std::atomic<BOOL> m_bRing{0}, m_bRingPrev{0};
    std::atomic<BOOL> m_bRlsd{0}, m_bRlsdPrev{0};
    std::atomic<BOOL> m_bRts{0};
    std::atomic<BOOL> m_bDtr{0};
    COMMTIMEOUTS m_timeouts;
    COMMCONFIG m_commConfig;
    COMSTAT m_comStat;
    DWORD m_dwErrors = 0;
    mutable PortError m_lastError;
    PortError m_openError; // guarded by m_mutex
};

// Ports 1..24: the table entry n - 1. Any other n: the never-openable dummy.
CComPort& GetComPort(WORD n);
inline constexpr WORD COM_PORT_MAX = 24;

// The current main and sub port numbers. Atomic, because the UI thread changes
// them while workers re-read them on every pass (a plain load: WORD n = ref;).
extern std::atomic<WORD> g_wMainComNo; // initially 1
extern std::atomic<WORD> g_wSubComNo;  // initially 2
WORD GetMainComNo();
void SetMainComNo(WORD n);
WORD GetSubComNo();
void SetSubComNo(WORD n);
// Woken whenever a port number changes or a port of the table opens or
// closes: a worker waiting on a port it looks up by number adds its wake-up.
WakeupList& PortChangeWakeups();
// References to the two numbers, handed to the workers.
std::atomic<WORD>& GetMainComNoPtr();
std::atomic<WORD>& GetSubComNoPtr();

// "COM<n>" in a buffer of the calling thread (overwritten by its next call);
// nullptr for n == 0.
const char* ComPortName(WORD n);

// System-modal stop box captioned "　ＣＯＭ　ＥＲＲＯＲ　"; text is CP932.
// Blocks the calling thread until dismissed.
void ComErrorBox(const char* text);
void ComErrorBox(const std::string& text);

} // namespace ruvo
