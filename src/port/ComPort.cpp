#include "port/ComPort.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "base/WorkerThread.h"
#include "port/FlowControl.h"
#include "port/OpenAttempt.h"
#include "port/PortConfigDialog.h"
#include "port/PortDevice.h"
#include "port/PortEvents.h"
#include "port/PortMap.h"
#include "port/PortRevival.h"
#include "port/PortTap.h"
#include "port/RemoteUrl.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <thread>
#include <utility>
#include <vector>

namespace ruvo {

std::atomic<WORD> g_wMainComNo{1};
std::atomic<WORD> g_wSubComNo{2};

namespace {

// What GetBlockSize answers when the thread has no slot for the port, either because it never
// stored a count or because its slot was dropped by the bound in StoreBlockSize.
constexpr WORD kDefaultBlockSize = 1024;

// Ids count up and are not reused, so a slot left behind by a destroyed port is not taken for that
// of a later port built at the same address.
std::atomic<unsigned long long> s_nextPortId{1};

// Block sizes of the calling thread, one per port it used. A thread touches
// few ports; the bound only keeps a thread that outlives many short-lived
// port objects (tests) from growing the list.
struct BlockSizeSlot {
    unsigned long long portId;
    WORD size;
};
thread_local std::vector<BlockSizeSlot> t_blockSizes;

// The pointer leads into the calling thread's vector and holds only until StoreBlockSize adds or
// erases a slot.
BlockSizeSlot* FindBlockSlot(unsigned long long id) {
    for (BlockSizeSlot& slot : t_blockSizes) {
        if (slot.portId == id) {
            return &slot;
        }
    }
    return nullptr;
}

void StoreBlockSize(unsigned long long id, WORD n) {
    if (BlockSizeSlot* slot = FindBlockSlot(id)) {
        slot->size = n;
        return;
    }
    // The slot added first goes, not the one least recently used, because an update leaves a slot
    // in its place. The thread then gets kDefaultBlockSize for that port until it stores a count
    // again.
    if (t_blockSizes.size() >= 64) {
        t_blockSizes.erase(t_blockSizes.begin());
    }
    t_blockSizes.push_back({id, n});
}

// Indexed by the parity code of the DCB: 0 none, 1 odd, 2 even, 3 mark, 4 space. The strings are
// static because a reference to them is returned.
const std::string& ParityName(BYTE parity) {
    static const std::array<std::string, 5> names = {
        Cp932(u8"なし"), Cp932(u8"奇数"), Cp932(u8"偶数"), Cp932(u8"ﾏｰｸ"), Cp932(u8"ｽﾍﾟｰｽ")};
    static const std::string unknown = "?";
    return parity < names.size() ? names[parity] : unknown;
}

// The index is the DCB's code, not a number of bits: 0 gives "1", 1 gives "1.5" and 2 gives "2".
const char* StopName(BYTE stopBits) {
    static const char* const names[] = {"1", "1.5", "2"};
    return stopBits < 3 ? names[stopBits] : "?";
}

// Takes the result of GetFlowKind; a kind above 2 is named like 2, hardware flow.
const std::string& FlowName(WORD kind) {
    static const std::array<std::string, 3> names = {Cp932(u8"なし"), "X", Cp932(u8"ﾊｰﾄﾞ")};
    return names[std::min<WORD>(kind, 2)];
}

void SleepMs(int ms) {
    if (ms > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

// Runs body on a thread of its own and waits for it through the thread
// waiter, which on the UI thread keeps the event loop serving: for the calls
// that wait for the network. Where no thread can be made, body runs here.
template <typename Body> void RunServing(Body body) {
    CWorkerThread worker;
    if (!worker.Start([&body] { body(); })) {
        body();
        return;
    }
    worker.Wait();
}

// A device call that may wait for the network (a server's port) is made off
// the calling thread, so that the UI thread never waits for the network.
template <typename Call> bool DeviceCall(const PortDevice& device, Call call) {
    if (!device.Remote()) {
        return call();
    }
    bool ok = false;
    RunServing([&] { ok = call(); });
    return ok;
}

// The out-of-range entry of GetComPort.
class NeverOpenPort final : public CComPort {
public:
    NeverOpenPort() : CComPort(NeverOpenTag{}) {}
};

} // namespace

// ---- table and globals ------------------------------------------------------

CComPort& GetComPort(WORD n) {
    static CComPort table[COM_PORT_MAX];
    static NeverOpenPort outside;
    // Port 1 is table[0] and port 24 is table[23], while 0 and 25 get the dummy.
    return (n >= 1 && n <= COM_PORT_MAX) ? table[n - 1] : outside;
}

namespace {
// Builds the table during static initialisation, before the program runs, so
// it is destroyed (closing every open port) after everything built later.
[[maybe_unused]] const CComPort& s_tableBuilt = GetComPort(1);
} // namespace

WORD GetMainComNo() {
    return g_wMainComNo;
}
void SetMainComNo(WORD n) {
    g_wMainComNo = n;
    PortChangeWakeups().SignalAll();
}
WORD GetSubComNo() {
    return g_wSubComNo;
}
void SetSubComNo(WORD n) {
    g_wSubComNo = n;
    PortChangeWakeups().SignalAll();
}
WakeupList& PortChangeWakeups() {
    // Never destroyed: ports closed by the table's destruction at exit still
    // signal it.
    static WakeupList* wakeups = new WakeupList;
    return *wakeups;
}
std::atomic<WORD>& GetMainComNoPtr() {
    return g_wMainComNo;
}
std::atomic<WORD>& GetSubComNoPtr() {
    return g_wSubComNo;
}

const char* ComPortName(WORD n) {
    if (n == 0) {
        return nullptr;
    }
    thread_local char buffer[16];
    // The longest result, "COM65535", takes nine bytes with its terminator, so the buffer holds
    // the name of every WORD.
    std::snprintf(buffer, sizeof buffer, "COM%d", static_cast<int>(n));
    return buffer;
}

void ComErrorBox(const char* text) {
    MessageRequest request;
    // A null text is shown as an empty message.
    request.text = text != nullptr ? text : "";
    request.caption = Cp932(u8"　ＣＯＭ　ＥＲＲＯＲ　");
    request.icon = MsgIcon::Stop;
    request.buttons = MsgButtons::Ok;
    request.systemModal = true;
    ShowMessage(request);
}

void ComErrorBox(const std::string& text) {
    ComErrorBox(text.c_str());
}

// ---- CComPort ----------------------------------------------------------------

CComPort::CComPort() : m_id(s_nextPortId++) {}

// Open tests this flag before it looks up a path, so the object never gets a device.
CComPort::CComPort(NeverOpenTag) : m_id(s_nextPortId++), m_bNeverOpen(true) {}

// Close also ends a revival, whose callback holds this pointer and must not run once the members
// are gone.
CComPort::~CComPort() {
    Close();
}

// The copied shared_ptr keeps the device object alive for the caller even if Close or Revive takes
// it out of m_hCom meanwhile. The lock covers just the copy, so a blocking read does not hold up
// other users of m_mutex.
std::shared_ptr<PortDevice> CComPort::Device() const {
    std::lock_guard lock(m_mutex);
    return m_hCom;
}

void CComPort::SetLastError(PortError error) const {
    std::lock_guard lock(m_mutex);
    m_lastError = std::move(error);
}

namespace {

// Tells a lost device from a call that merely failed. The error number counts only for an OsError;
// other kinds never start a revival.
bool DeviceGone(const PortError& error) {
    return error.kind == PortErrorKind::OsError &&
           (error.err == EIO || error.err == ENXIO || error.err == ENODEV);
}

} // namespace

void CComPort::Failed(const PortError& error, const PortDevice* device) {
    SetLastError(error);
    if (DeviceGone(error)) {
        NoteLost(device, error.message);
    }
}

void CComPort::NoteLost(const PortDevice* device, const std::string& reason) {
    std::string path;
    std::unique_ptr<PortRevival> finished;
    {
        std::lock_guard lock(m_mutex);
        // Only the port's current device counts: a thread may still hold the
        // one a revival has replaced.
        if (m_lost || !m_hCom || m_hCom.get() != device || m_devicePath == PORT_LOOP) {
            return;
        }
        m_lost = true;
        path = m_devicePath;
        // A revival that brought the device back before has ended, or ends
        // once it has told of it; it is awaited outside the lock.
        finished = std::move(m_revival);
        const std::uint64_t generation = m_generation;
        m_revival = std::make_unique<PortRevival>([this, generation] { return Revive(generation); },
                                                  RemoteUrl::LooksRemote(path));
    }
    finished.reset();
    if (PortEventSink* sink = GetPortEventSink()) {
        sink->PortLost(m_wPortNo, path, reason);
    }
    if (PortTapCall tap; tap) {
        tap->DeviceLost(*this, reason);
    }
}

bool CComPort::Revive(std::uint64_t generation) {
    std::shared_ptr<PortDevice> old;
    std::shared_ptr<OpenAttempt> attempt;
    OpenAttempt::Settings settings{};
    {
        std::lock_guard lock(m_mutex);
        if (generation != m_generation || !m_lost) {
            return true; // closed since: nothing to bring back
        }
        old = m_hCom;
        attempt = std::make_shared<OpenAttempt>(m_identity, m_wPortNo);
        m_attempt = attempt;
        settings = {m_commConfig.dcb, m_timeouts, m_bRts == 1, m_bDtr == 1};
    }
    // The gone device is released on the first attempt; the calls of other
    // threads then fail at once instead of on the dead descriptor.
    PortError error;
    PortError settingError;
    if (old) {
        old->Close(error);
    }
    std::shared_ptr<PortDevice> device = attempt->Run(settings, error, settingError);
    std::string path;
    bool closedSince = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_attempt == attempt) {
            m_attempt.reset();
        }
        closedSince = generation != m_generation;
        if (!closedSince && device) {
            m_hCom = device;
            m_lost = false;
            path = m_devicePath;
        }
    }
    if (closedSince) {
        // Close came while the attempt ran: it cancelled it, so no device is
        // left, or the device came just before and goes with the port.
        if (device) {
            device->Close(error);
        }
        return true;
    }
    if (!device) {
        return false;
    }
    // Workers asleep on the old device look again.
    PortChangeWakeups().SignalAll();
    if (PortEventSink* sink = GetPortEventSink()) {
        sink->PortBack(m_wPortNo, path);
    }
    if (PortTapCall tap; tap) {
        tap->DeviceBack(*this);
    }
    return true;
}

PortError CComPort::LastError() const {
    std::lock_guard lock(m_mutex);
    return m_lastError;
}

PortError CComPort::LastOpenError() const {
    std::lock_guard lock(m_mutex);
    return m_openError;
}

void CComPort::FailOpen(PortError error) {
    std::lock_guard lock(m_mutex);
    // Copied first, because the move in the next statement leaves error without a usable value.
    m_openError = error;
    m_lastError = std::move(error);
}

std::string CComPort::DevicePath() const {
    std::lock_guard lock(m_mutex);
    return m_devicePath;
}

void CComPort::ShowOpenError(WORD n) const {
    const std::string format = Cp932(u8"　COM  %d  オープンエラー　！！　");
    char text[128];
    std::snprintf(text, sizeof text, format.c_str(), static_cast<int>(n));
    ComErrorBox(text);
}

BOOL CComPort::Open(WORD n) {
    m_wPortNo = n;
    if (n == 0) {
        FailOpen(MakeCallerError("port number 0"));
        ComErrorBox(Cp932(u8"　Com Port No が不正です　！！　"));
        return 0;
    }
    if (m_bNeverOpen) {
        FailOpen(MakeCallerError("COM" + std::to_string(n) + ": no such port (1 to 24)"));
        ShowOpenError(n);
        return 0;
    }
    const std::string path = GetPortMap().DevicePath(n);
    std::shared_ptr<OpenAttempt> attempt;
    std::uint64_t generation = 0;
    OpenAttempt::Settings settings{};
    {
        std::lock_guard lock(m_mutex);
        if (m_hCom || m_attempt) {
            return 0; // open already, or being opened
        }
        m_devicePath = path;
        m_identity = StableDevicePath(path);
        generation = m_generation;
        settings = {m_commConfig.dcb, m_timeouts, std::nullopt, std::nullopt};
        if (!path.empty()) {
            attempt = std::make_shared<OpenAttempt>(path, n);
            m_attempt = attempt;
        }
    }
    if (!attempt) {
        FailOpen(MakeCallerError("COM" + std::to_string(n) + ": no device assigned"));
        ShowOpenError(n);
        return 0;
    }
    PortError error;
    PortError settingError;
    std::shared_ptr<PortDevice> device =
        RunOpenAttempt(*attempt, settings, RemoteUrl::LooksRemote(path), error, settingError);
    const bool published = Publish(attempt, generation, device, error);
    if (!published) {
        // An open that a Close ended is no failure to tell of.
        if (!attempt->Cancelled() && !device) {
            ShowOpenError(n);
        }
        return 0;
    }
    // Settings the device rejects do not fail the open; LastOpenError tells
    // why (the first that failed).
    if (settingError.IsError()) {
        Failed(settingError, device.get());
        std::lock_guard lock(m_mutex);
        m_openError = settingError;
    }
    PortChangeWakeups().SignalAll();
    if (PortTapCall tap; tap) {
        tap->Opened(*this);
    }
    return 1;
}

std::shared_ptr<PortDevice> CComPort::RunOpenAttempt(OpenAttempt& attempt,
                                                     const OpenAttempt::Settings& settings,
                                                     bool remote, PortError& error,
                                                     PortError& settingError) {
    if (!remote) {
        return attempt.Run(settings, error, settingError);
    }
    PortEventSink* sink = GetPortEventSink();
    if (sink) {
        sink->PortConnecting(m_wPortNo, DevicePath());
    }
    std::shared_ptr<PortDevice> device;
    RunServing([&] { device = attempt.Run(settings, error, settingError); });
    if (sink) {
        sink->PortConnectEnded(m_wPortNo);
    }
    return device;
}

bool CComPort::Publish(const std::shared_ptr<OpenAttempt>& attempt, std::uint64_t generation,
                       const std::shared_ptr<PortDevice>& device, PortError error) {
    bool published = false;
    {
        std::lock_guard lock(m_mutex);
        if (m_attempt == attempt) {
            m_attempt.reset();
        }
        if (device && generation == m_generation) {
            m_hCom = device;
            error = PortError{};
            published = true;
        } else if (device) {
            error = MakeOsError(ECANCELED, m_devicePath + ": the port was closed while opening");
        }
        m_lastError = error;
        m_openError = std::move(error);
    }
    if (device && !published) {
        PortError ignored;
        device->Close(ignored);
    }
    return published;
}

BOOL CComPort::Close() {
    // A revival or an open under way ends first, at once: its attempt is
    // cancelled, and nothing it opens afterwards becomes the port's device.
    std::unique_ptr<PortRevival> revival;
    std::shared_ptr<OpenAttempt> attempt;
    std::shared_ptr<PortDevice> device;
    {
        std::lock_guard lock(m_mutex);
        ++m_generation;
        revival = std::move(m_revival);
        m_lost = false;
        attempt = m_attempt;
        device = m_hCom;
    }
    if (attempt) {
        attempt->Cancel();
    }
    revival.reset();
    if (!device) {
        return 1;
    }
    PortError error;
    const bool closed = device->Close(error);
    if (error.IsError()) {
        SetLastError(error);
    }
    if (!closed) {
        return 0;
    }
    {
        std::lock_guard lock(m_mutex);
        if (m_hCom == device) {
            m_hCom.reset();
        }
    }
    PortChangeWakeups().SignalAll();
    if (PortTapCall tap; tap) {
        tap->Closed(*this);
    }
    return 1;
}

BOOL CComPort::IsOpen() const {
    return Device() != nullptr;
}

BOOL CComPort::Purge() {
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        return 1;
    }
    PortError error;
    const auto purge = [&](PurgeWhich which) {
        return DeviceCall(*device, [&] { return device->Purge(which, error); });
    };
    if (purge(PurgeWhich::Rx)) {
        return 1;
    }
    Failed(error, device.get());
    if (purge(PurgeWhich::Tx)) {
        return 1;
    }
    Failed(error, device.get());
    return 0;
}

BOOL CComPort::SetState() {
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        SetLastError(MakeCallerError("line settings: port not open"));
        ComErrorBox(Cp932(u8"　Set State　！！　"));
        return 0;
    }
    PortError error;
    const DCB dcb = m_commConfig.dcb;
    if (!DeviceCall(*device, [&] { return device->Apply(dcb, error); })) {
        Failed(error, device.get());
        return 0;
    }
    if (PortTapCall tap; tap) {
        tap->SettingsChanged(*this);
    }
    return 1;
}

BOOL CComPort::SetTimeouts() {
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        SetLastError(MakeCallerError("time-outs: port not open"));
        ComErrorBox(Cp932(u8"　Set Time Out　！！　"));
        return 0;
    }
    PortError error;
    if (!device->SetTimeouts(m_timeouts, error)) {
        Failed(error, device.get());
        return 0;
    }
    return 1;
}

BOOL CComPort::ConfigDialog() {
    if (!IsOpen()) {
        SetLastError(MakeCallerError("configuration: port not open"));
        ComErrorBox(Cp932(u8"　Com Config Error　！！　"));
        return 0;
    }
    PortConfigDialog* dialog = GetPortConfigDialog();
    if (!dialog) {
        SetLastError(MakeUnsupported("no port configuration dialog"));
        return 0;
    }
    // The dialog works directly on the stored DCB. When it returns false, the device is not
    // touched.
    if (!dialog->Edit(m_wPortNo, m_commConfig.dcb)) {
        return 0;
    }
    // The result is not passed on: 1 means that the operator confirmed, and a refusal by the
    // device is found in LastError().
    SetState();
    return 1;
}

void CComPort::CopySettings(const CComPort& from) {
    if (&from == this) {
        return;
    }
    // Only the stored records are copied. An open device keeps its old settings until SetState and
    // SetTimeouts or the next Open, and the line levels, port number and block sizes are not
    // carried over.
    m_timeouts = from.m_timeouts;
    m_commConfig = from.m_commConfig;
}

WORD CComPort::GetFlowKind() const {
    return FlowKindOf(m_commConfig.dcb);
}

// For 9600 baud, 8 data bits, parity 0, stop code 0 and no flow control the text is " Baud= 9600,
// Data= 8,  Parity= なし,  Stop= 1,  Flow= なし", with the Japanese names in CP932.
const char* CComPort::GetParamText() const {
    thread_local char buffer[256];
    if (!IsOpen()) {
        std::snprintf(buffer, sizeof buffer, " Invalid Com Port !!");
        return buffer;
    }
    const DCB& dcb = m_commConfig.dcb;
    std::snprintf(buffer, sizeof buffer, " Baud= %ld,  Data= %d,  Parity= %s,  Stop= %s,  Flow= %s",
                  static_cast<long>(dcb.BaudRate), static_cast<int>(dcb.ByteSize),
                  ParityName(dcb.Parity).c_str(), StopName(dcb.StopBits),
                  FlowName(GetFlowKind()).c_str());
    return buffer;
}

void CComPort::SetBlockSize(WORD n) {
    StoreBlockSize(m_id, n);
}

WORD CComPort::GetBlockSize() const {
    const BlockSizeSlot* slot = FindBlockSlot(m_id);
    return slot != nullptr ? slot->size : kDefaultBlockSize;
}

WORD CComPort::GetInQueueCount() {
    std::shared_ptr<PortDevice> device = Device();
    COMSTAT stat{};
    DWORD errors = 0;
    PortError error;
    const bool ok = device && device->QueueStatus(stat, errors, error);
    if (device && !ok) {
        Failed(error, device.get());
        stat = COMSTAT{};
    }
    // Saturate rather than cut: a count cut to 16 bits could read 0 with
    // 65536 bytes waiting and leave them there.
    const WORD count = static_cast<WORD>(std::min<DWORD>(stat.cbInQue, 0xFFFF));
    {
        std::lock_guard lock(m_mutex);
        m_comStat = stat;
        m_dwErrors = errors;
    }
    SetBlockSize(count);
    return count;
}

COMSTAT CComPort::GetComStat() const {
    std::lock_guard lock(m_mutex);
    return m_comStat;
}

DWORD CComPort::GetErrors() const {
    std::lock_guard lock(m_mutex);
    return m_dwErrors;
}

BOOL CComPort::WriteByte(const BYTE* p) {
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        SetLastError(MakeCallerError("write: port not open"));
        return 0;
    }
    size_t done = 0;
    return Write(*device, p, 1, &done) && done == 1;
}

BOOL CComPort::ReadByte(BYTE* p) {
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        SetLastError(MakeCallerError("read: port not open"));
        return 0;
    }
    size_t done = 0;
    // A read that times out succeeds with done at 0, so the count has to be tested as well.
    return Read(*device, p, 1, &done) && done == 1;
}

BOOL CComPort::WriteBlock(const void* p) {
    return WriteBlock(p, GetBlockSize());
}

// The buffer must have room for this thread's count, which is 1024 if this thread has set none,
// even when another thread has set a smaller one.
BOOL CComPort::ReadBlock(void* p) {
    return ReadBlock(p, GetBlockSize());
}

BOOL CComPort::WriteBlock(const void* p, size_t n, size_t* pDone) {
    // Cleared before the port is tested, so the caller never reads a stale count after a
    // closed-port failure.
    if (pDone != nullptr) {
        *pDone = 0;
    }
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        SetLastError(MakeCallerError("write: port not open"));
        ComErrorBox(Cp932(u8"　Write Block Error　！！　"));
        return 0;
    }
    return Write(*device, p, n, pDone);
}

BOOL CComPort::ReadBlock(void* p, size_t n, size_t* pDone) {
    if (pDone != nullptr) {
        *pDone = 0;
    }
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        SetLastError(MakeCallerError("read: port not open"));
        ComErrorBox(Cp932(u8"　Read Block Error　！！　"));
        return 0;
    }
    return Read(*device, p, n, pDone);
}

BOOL CComPort::Write(PortDevice& device, const void* p, size_t n, size_t* pDone) {
    size_t done = 0;
    PortError error;
    const bool ok = n == 0 || device.Write(p, n, done, error);
    if (pDone != nullptr) {
        *pDone = done;
    }
    if (PortTapCall tap; tap && done > 0) {
        tap->Sent(*this, p, done);
    }
    if (!ok) {
        Failed(error, &device);
    }
    return ok ? 1 : 0;
}

BOOL CComPort::Read(PortDevice& device, void* p, size_t n, size_t* pDone) {
    size_t done = 0;
    PortError error;
    const bool ok = n == 0 || device.Read(p, n, done, error);
    if (pDone != nullptr) {
        *pDone = done;
    }
    if (PortTapCall tap; tap && done > 0) {
        tap->Received(*this, p, done);
    }
    if (!ok) {
        Failed(error, &device);
    }
    return ok ? 1 : 0;
}

BOOL CComPort::ReadWaiting(void* p, size_t n, size_t* pDone) {
    *pDone = 0;
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        SetLastError(MakeCallerError("read: port not open"));
        return 0;
    }
    PortError error;
    if (!device->ReadWaiting(p, n, *pDone, error)) {
        Failed(error, device.get());
        return 0;
    }
    if (PortTapCall tap; tap && *pDone > 0) {
        tap->Received(*this, p, *pDone);
    }
    return 1;
}

bool CComPort::WaitForData(int ms, int wakeFd) {
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        if (wakeFd < 0) {
            SleepMs(ms);
        } else {
            WaitForWakeup(wakeFd, ms);
        }
        return false;
    }
    if (device->WaitReadable(ms, wakeFd)) {
        return true;
    }
    // A receiver that only waits must notice a device that went away too.
    if (const std::optional<std::string> reason = device->GoneReason()) {
        NoteLost(device.get(), *reason);
    }
    return false;
}

BOOL CComPort::SetRts(BOOL on) {
    m_bRts = on;
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        SetLastError(MakeCallerError("RTS: port not open"));
        return 0;
    }
    PortError error;
    if (!DeviceCall(*device, [&] { return device->SetLine(ModemLine::Rts, on == 1, error); })) {
        Failed(error, device.get());
        return 0;
    }
    if (PortTapCall tap; tap) {
        tap->LinesSet(*this);
    }
    return 1;
}

BOOL CComPort::SetDtr(BOOL on) {
    m_bDtr = on;
    std::shared_ptr<PortDevice> device = Device();
    if (!device) {
        SetLastError(MakeCallerError("DTR: port not open"));
        return 0;
    }
    PortError error;
    if (!DeviceCall(*device, [&] { return device->SetLine(ModemLine::Dtr, on == 1, error); })) {
        Failed(error, device.get());
        return 0;
    }
    if (PortTapCall tap; tap) {
        tap->LinesSet(*this);
    }
    return 1;
}

bool CComPort::ReadModemStatus() {
    DWORD bits = 0;
    bool readable = false;
    if (std::shared_ptr<PortDevice> device = Device()) {
        PortError error;
        readable = device->GetModemStatus(bits, error);
        if (!readable) {
            Failed(error, device.get());
            bits = 0;
            // A device that is still there but has no lines will never have them.
            readable = error.kind != PortErrorKind::Unsupported;
        }
    }
    m_bCtsPrev = m_bCts.load();
    m_bDsrPrev = m_bDsr.load();
    m_bRingPrev = m_bRing.load();
    m_bRlsdPrev = m_bRlsd.load();
    m_bCts = (bits & MS_CTS_ON) ? 1 : 0;
    m_bDsr = (bits & MS_DSR_ON) ? 1 : 0;
    m_bRing = (bits & MS_RING_ON) ? 1 : 0;
    m_bRlsd = (bits & MS_RLSD_ON) ? 1 : 0;
    if (PortTapCall tap; tap) {
        tap->LinesRead(*this);
    }
    return readable;
}

} // namespace ruvo
