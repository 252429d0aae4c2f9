#include "receive/CommChannel.h"

#include "port/ComPort.h"
#include "port/PortDevice.h"
#include "receive/CommThread.h"
#include "receive/DisplayConvert.h"

namespace ruvo {

CCommChannel::CCommChannel() : CCommChannel(COMM_TEXT_LIMIT) {}

CCommChannel::CCommChannel(std::size_t textLimit) : m_rxTexts(textLimit) {
    PortChangeWakeups().Add(&m_wakeup);
    PortChangeWakeups().Add(&m_modemWakeup);
}

CCommChannel::~CCommChannel() {
    PortChangeWakeups().Remove(&m_modemWakeup);
    PortChangeWakeups().Remove(&m_wakeup);
}

void CCommChannel::SetRun(BOOL run) {
    {
        std::lock_guard lock(m_runLock);
        m_bRun = run;
    }
    m_wakeup.Signal();
}

BOOL CCommChannel::GetRun() const {
    std::lock_guard lock(m_runLock);
    return m_bRun;
}

void CCommChannel::SetModemRun(BOOL run) {
    {
        std::lock_guard lock(m_modemLock);
        m_bModemRun.store(run);
        m_modemChanged.notify_all();
    }
    m_modemWakeup.Signal();
}

BOOL CCommChannel::WaitModemPause(std::chrono::milliseconds ms) {
    std::unique_lock lock(m_modemLock);
    m_modemChanged.wait_for(lock, ms, [this] { return m_bModemRun.load() == 0; });
    return m_bModemRun.load();
}

BOOL CCommChannel::WaitModemChange(std::chrono::milliseconds ms) {
    if (m_modemWakeup.Fd() < 0) {
        return WaitModemPause(ms);
    }
    if (m_bModemRun.load()) {
        WaitForWakeup(m_modemWakeup.Fd(), -1);
    }
    return m_bModemRun.load();
}

void CCommChannel::WaitCommThread() {
    if (!m_pCommThread.IsRunning() || GetRun()) {
        m_pCommThread.Wait();
        return;
    }
    m_forwardHold.BeginWatch(COMM_STOP_GRACE, [this] { return GetRun() == 0; });
    m_pCommThread.Wait();
    m_forwardHold.EndWatch();
}

void CCommChannel::SetRxMode(WORD mode) {
    {
        std::lock_guard lock(m_rxModeLock);
        m_wRxMode = mode;
    }
    m_wakeup.Signal();
}

WORD CCommChannel::GetRxMode() const {
    std::lock_guard lock(m_rxModeLock);
    return m_wRxMode;
}

void CCommChannel::SetDispMode(WORD mode) {
    {
        std::lock_guard lock(m_dispModeLock);
        m_wDispMode = mode;
    }
    m_wakeup.Signal();
}

WORD CCommChannel::GetDispMode() const {
    std::lock_guard lock(m_dispModeLock);
    return m_wDispMode;
}

void CCommChannel::SetDispStop(BOOL stop) {
    {
        std::lock_guard lock(m_dispStopLock);
        m_bDispStop = stop;
    }
    m_wakeup.Signal();
}

BOOL CCommChannel::GetDispStop() const {
    std::lock_guard lock(m_dispStopLock);
    return m_bDispStop;
}

void CCommChannel::ClearRxText() {
    {
        std::lock_guard lock(m_textLock);
        // The received bytes, their copy, the selection, then the forms: the
        // forms and the copy live in m_rxTexts together with the bytes.
        m_rxTexts.Clear();
        m_strSelHex.clear();
        m_strSelHex.shrink_to_fit();
    }
    m_wakeup.Signal();
}

std::string CCommChannel::GetRxData() const {
    std::lock_guard lock(m_textLock);
    const RxBytes& data = m_rxTexts.Data();
    return data.Range(data.First(), data.Size());
}

std::size_t CCommChannel::GetRxDataSize() const {
    std::lock_guard lock(m_textLock);
    return m_rxTexts.Data().Size();
}

std::string CCommChannel::GetRxDataRange(std::size_t first, std::size_t count) const {
    std::lock_guard lock(m_textLock);
    return m_rxTexts.Data().Range(first, count);
}

std::string CCommChannel::GetRxDataCopy() const {
    std::lock_guard lock(m_textLock);
    return m_rxTexts.CopyRange(m_rxTexts.Data().First(), m_rxTexts.CopySize());
}

std::string CCommChannel::GetDispText(WORD dispMode) const {
    std::string source;
    {
        std::lock_guard lock(m_textLock);
        source = m_rxTexts.FormSource();
    }
    // Converted outside the lock, so the worker's appends are held only for a copy.
    std::string form;
    ConvertBlock(dispMode, source, form);
    return form;
}

std::size_t CCommChannel::GetDispTextLength(WORD dispMode) const {
    std::lock_guard lock(m_textLock);
    return m_rxTexts.FormLength(dispMode);
}

std::string CCommChannel::GetSelHex() const {
    std::lock_guard lock(m_textLock);
    return m_strSelHex;
}

void CCommChannel::SetSelHex(const std::string& selHex) {
    std::lock_guard lock(m_textLock);
    m_strSelHex = selHex;
}

bool CCommChannel::SetSelHexFromRxData(std::size_t start, std::size_t end) {
    std::lock_guard lock(m_textLock);
    m_strSelHex.clear();
    if (m_rxTexts.Data().Size() < end) {
        return false;
    }
    if (start >= end) {
        return true;
    }
    if (start < m_rxTexts.Data().First()) {
        return false;
    }
    m_strSelHex.reserve((end - start) * 3);
    m_rxTexts.Data().ForEachPiece(start, end - start, [this](const BYTE* data, std::size_t n) {
        static constexpr char kDigits[] = "0123456789abcdef";
        for (std::size_t i = 0; i < n; ++i) {
            const char cell[3] = {kDigits[data[i] >> 4], kDigits[data[i] & 15], ' '};
            m_strSelHex.append(cell, 3);
        }
    });
    return true;
}

void CCommChannel::ResetTestCount() {
    std::lock_guard lock(m_counterLock);
    m_nTestTotal = 0;
    m_nTestNG = 0;
}

long CCommChannel::GetTestTotal() const {
    std::lock_guard lock(m_counterLock);
    return m_nTestTotal;
}

long CCommChannel::GetTestNG() const {
    std::lock_guard lock(m_counterLock);
    return m_nTestNG;
}

void CCommChannel::AppendRxBlock(const BYTE* data, std::size_t n) {
    std::lock_guard lock(m_textLock);
    m_rxTexts.AppendShown(data, n);
    m_rxTexts.RefreshCopy();
}

void CCommChannel::AppendRxTestByte(BYTE byte) {
    std::lock_guard lock(m_textLock);
    m_rxTexts.AppendRawOnly(&byte, 1);
    m_rxTexts.RefreshCopy();
}

void CCommChannel::RefreshRxDataCopy() {
    std::lock_guard lock(m_textLock);
    m_rxTexts.RefreshCopy();
}

RxFormTail CCommChannel::GetDispTextTail(WORD dispMode, std::size_t limit) const {
    std::lock_guard lock(m_textLock);
    return m_rxTexts.FormTail(dispMode, limit);
}

RxTestFrame CCommChannel::GetTestFrame(std::size_t copyTailLimit) const {
    RxTestFrame frame;
    std::lock_guard lock(m_textLock);
    frame.dataSize = m_rxTexts.Data().Size();
    frame.sameBytes = m_rxTexts.SameBytes();
    frame.copySize = m_rxTexts.CopySize();
    const std::size_t tail = std::min(copyTailLimit, frame.copySize);
    frame.copyTail = m_rxTexts.CopyRange(frame.copySize - tail, tail);
    return frame;
}

void CCommChannel::CountTestFrame(bool bad, long& total, long& ng) {
    std::lock_guard lock(m_counterLock);
    // 32-bit counts that wrap as the platform's did, without signed overflow.
    m_nTestTotal = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nTestTotal) + 1u);
    if (bad) {
        m_nTestNG = static_cast<std::int32_t>(static_cast<std::uint32_t>(m_nTestNG) + 1u);
    }
    total = m_nTestTotal;
    ng = m_nTestNG;
}

CCommChannel& GetMainChannel() {
    static CCommChannel channel;
    return channel;
}

CCommChannel& GetSubChannel() {
    static CCommChannel channel;
    return channel;
}

} // namespace ruvo
