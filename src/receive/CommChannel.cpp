/*
 * Guards one receive path's texts, flags and counters so the UI thread and the worker can use them
 * together. Text operations run as lambdas under the text lock and hand back copies, so callers
 * get no references into the buffers. Positions are counted from the last clear, so readers start
 * at First() rather than zero once old bytes have been given up. Clearing the text or changing the
 * modem run flag also signals a wake-up, which ends the sleep of the thread concerned.
 */
#include "receive/CommChannel.h"

#include "port/ComPort.h"
#include "port/PortDevice.h"
#include "receive/CommThread.h"
#include "receive/DisplayConvert.h"

namespace ruvo {

CCommChannel::CCommChannel() : CCommChannel(COMM_TEXT_LIMIT) {}

CCommChannel::CCommChannel(std::size_t textLimit) : m_texts(textLimit) {
    // Both wake-ups are registered by address, so the destructor has to take them out before the
    // members go away.
    PortChangeWakeups().Add(&m_wakeup);
    PortChangeWakeups().Add(&m_modemWakeup);
}

CCommChannel::~CCommChannel() {
    PortChangeWakeups().Remove(&m_modemWakeup);
    PortChangeWakeups().Remove(&m_wakeup);
}

void CCommChannel::SetModemRun(BOOL run) {
    {
        // Writing the flag under the lock keeps the change from falling between a waiter's test of
        // the flag and its going to sleep, where the notification would be lost.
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
        // A change made after the flag was tested still ends this wait, because the signal stays
        // pending until DrainModemWakeup.
        WaitForWakeup(m_modemWakeup.Fd(), -1);
    }
    return m_bModemRun.load();
}

void CCommChannel::WaitCommThread() {
    // The grace watch applies only to a recorded thread that has been told to stop; otherwise this
    // is a plain wait.
    if (!m_pCommThread.IsRunning() || GetRun()) {
        m_pCommThread.Wait();
        return;
    }
    // The condition reads the run flag afresh at each call, so it reflects a flag set again during
    // the wait.
    m_forwardHold.BeginWatch(COMM_STOP_GRACE, [this] { return GetRun() == 0; });
    m_pCommThread.Wait();
    m_forwardHold.EndWatch();
}

void CCommChannel::ClearRxText() {
    m_texts.With([](Texts& texts) {
        // The received bytes, their copy, the selection, then the forms: the
        // forms and the copy live in rxTexts together with the bytes.
        texts.rxTexts.Clear();
        texts.strSelHex.clear();
        // clear() keeps the capacity; this asks for the memory of a large selection to be given
        // back.
        texts.strSelHex.shrink_to_fit();
    });
    m_wakeup.Signal();
}

std::string CCommChannel::GetRxData() const {
    return m_texts.With([](const Texts& texts) {
        const RxBytes& data = texts.rxTexts.Data();
        // Size() also counts bytes given up, so the count may reach past the end and is cut. With
        // First() 1000 and Size() 5000, the result is the 4000 bytes from 1000 to 4999.
        return data.Range(data.First(), data.Size());
    });
}

std::size_t CCommChannel::GetRxDataSize() const {
    return m_texts.With([](const Texts& texts) { return texts.rxTexts.Data().Size(); });
}

std::string CCommChannel::GetRxDataRange(std::size_t first, std::size_t count) const {
    return m_texts.With(
        [=](const Texts& texts) { return texts.rxTexts.Data().Range(first, count); });
}

std::string CCommChannel::GetRxDataCopy() const {
    return m_texts.With([](const Texts& texts) {
        return texts.rxTexts.CopyRange(texts.rxTexts.Data().First(), texts.rxTexts.CopySize());
    });
}

std::string CCommChannel::GetDispText(WORD dispMode) const {
    const std::string source =
        m_texts.With([](const Texts& texts) { return texts.rxTexts.FormSource(); });
    // Converted outside the lock, so the worker's appends are held only for a copy.
    std::string form;
    ConvertBlock(dispMode, source, form);
    return form;
}

std::size_t CCommChannel::GetDispTextLength(WORD dispMode) const {
    return m_texts.With([=](const Texts& texts) { return texts.rxTexts.FormLength(dispMode); });
}

std::string CCommChannel::GetSelHex() const {
    return m_texts.With([](const Texts& texts) { return texts.strSelHex; });
}

void CCommChannel::SetSelHex(const std::string& selHex) {
    m_texts.With([&selHex](Texts& texts) { texts.strSelHex = selHex; });
}

bool CCommChannel::SetSelHexFromRxData(std::size_t start, std::size_t end) {
    return m_texts.With([=](Texts& texts) {
        std::string& hex = texts.strSelHex;
        const RxBytes& data = texts.rxTexts.Data();
        // Emptied before the checks, so a false return leaves no earlier selection behind.
        hex.clear();
        // Tested before the empty range: with 10 bytes received, start 20 and end 20 give false,
        // while start 5 and end 5 give true.
        if (data.Size() < end) {
            return false;
        }
        if (start >= end) {
            return true;
        }
        if (start < data.First()) {
            return false;
        }
        hex.reserve((end - start) * 3);
        data.ForEachPiece(start, end - start, [&hex](const BYTE* bytes, std::size_t n) {
            static constexpr char kDigits[] = "0123456789abcdef";
            for (std::size_t i = 0; i < n; ++i) {
                // High nibble first: byte 0x4f becomes "4f ", with the space kept after the last
                // byte too.
                const char cell[3] = {kDigits[bytes[i] >> 4], kDigits[bytes[i] & 15], ' '};
                hex.append(cell, 3);
            }
        });
        return true;
    });
}

void CCommChannel::AppendRxBlock(const BYTE* data, std::size_t n) {
    m_texts.With([=](Texts& texts) {
        // Both steps share one lock, so no reader sees the new bytes with a copy that lags behind
        // them.
        texts.rxTexts.AppendShown(data, n);
        texts.rxTexts.RefreshCopy();
    });
}

void CCommChannel::AppendRxTestByte(BYTE byte) {
    m_texts.With([byte](Texts& texts) {
        texts.rxTexts.AppendRawOnly(&byte, 1);
        texts.rxTexts.RefreshCopy();
    });
}

void CCommChannel::RefreshRxDataCopy() {
    m_texts.With([](Texts& texts) { texts.rxTexts.RefreshCopy(); });
}

RxFormTail CCommChannel::GetDispTextTail(WORD dispMode, std::size_t limit) const {
    return m_texts.With(
        [=](const Texts& texts) { return texts.rxTexts.FormTail(dispMode, limit); });
}

RxTestFrame CCommChannel::GetTestFrame(std::size_t copyTailLimit) const {
    return m_texts.With([=](const Texts& texts) {
        const RxTexts& rx = texts.rxTexts;
        RxTestFrame frame;
        frame.dataSize = rx.Data().Size();
        frame.sameBytes = rx.SameBytes();
        frame.copySize = rx.CopySize();
        // The minimum keeps the unsigned subtraction below from wrapping: a limit of 100 with a
        // copy of 30 takes 30 bytes from position 0.
        const std::size_t tail = std::min(copyTailLimit, frame.copySize);
        frame.copyTail = rx.CopyRange(frame.copySize - tail, tail);
        return frame;
    });
}

void CCommChannel::CountTestFrame(bool bad, long& total, long& ng) {
    // The counts are copied out under the same lock as the increment, so total and ng belong to
    // the same frame.
    const TestCounts counts = m_testCounts.With([bad](TestCounts& c) {
        // 32-bit counts that wrap as the platform's did, without signed overflow.
        c.nTestTotal = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.nTestTotal) + 1u);
        if (bad) {
            c.nTestNG = static_cast<std::int32_t>(static_cast<std::uint32_t>(c.nTestNG) + 1u);
        }
        return c;
    });
    total = counts.nTestTotal;
    ng = counts.nTestNG;
}

CCommChannel& GetMainChannel() {
    // Built on the first call, and the language makes that safe even when two threads call at
    // once.
    static CCommChannel channel;
    return channel;
}

CCommChannel& GetSubChannel() {
    static CCommChannel channel;
    return channel;
}

} // namespace ruvo
