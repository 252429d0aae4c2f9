#include "receive/CommThread.h"

#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "receive/CommReceiver.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <vector>

namespace ruvo {

namespace {

constexpr BYTE kEnq = 0x05;

// The two records the starters fill: one for the main channel's thread (normal
// and line monitor alike), one for the sub channel's.
CommThreadParam g_mainThreadParam;
CommThreadParam g_subThreadParam;

class CommThread {
public:
    explicit CommThread(const CommThreadParam& param)
        : m_param(param), m_channel(*param.pChannel), m_receiver(m_channel, param.view),
          m_buffer(COMM_RX_BUFFER_SIZE) {}

    void Run() {
        m_receiver.Begin();
        if (!m_channel.GetRun()) {
            return;
        }
        do {
            Pass();
        } while (m_channel.GetRun());
    }

private:
    void Pass() {
        CComPort& own = GetComPort(m_param.pwOwnPortNo->load());
        CComPort& other = GetComPort(m_param.pwOtherPortNo->load());
        switch (m_channel.GetRxMode()) {
        case RX_NORMAL:
            NormalPass(own, other);
            break;
        case RX_TEST:
            TestPass(own);
            break;
        default:
            m_receiver.RefreshCopy();
            // Nothing to read in an unknown mode: wait as long as an idle pass.
            std::this_thread::sleep_for(std::chrono::milliseconds(COMM_DATA_WAIT_MS));
            break;
        }
    }

    // Waits (at most the pass's bound) until something can be read; the number
    // of bytes waiting, at most one buffer. Waiting first costs one poll when
    // data is flowing and saves the count when the port is idle.
    static std::size_t WaitingBytes(CComPort& port) {
        if (!port.WaitForData(COMM_DATA_WAIT_MS)) {
            return 0;
        }
        // Readable but counted as none: read one byte (bounded by the read
        // time-outs), so that such a device can never make the pass spin.
        const std::size_t n = std::max<std::size_t>(port.GetInQueueCount(), 1);
        return std::min(n, COMM_RX_BUFFER_SIZE);
    }

    void NormalPass(CComPort& own, CComPort& other) {
        m_receiver.FollowDispMode();
        std::size_t n = WaitingBytes(own);
        if (n > 0) {
            std::size_t got = 0;
            own.ReadBlock(m_buffer.data(), n, &got);
            n = got; // only what really arrived is passed on and shown
        }
        if (n == 0) {
            m_receiver.RefreshCopy();
            return;
        }
        if (m_param.bForward) {
            // A stop may fail this write by closing the other port when the
            // device there holds it up (CCommChannel::WaitCommThread).
            const CForwardHold::Scope held(m_channel.ForwardHold(), other);
            other.WriteBlock(m_buffer.data(), n);
        }
        if (m_channel.GetDispStop()) {
            return;
        }
        m_receiver.ShowBlock(m_buffer.data(), n);
    }

    void TestPass(CComPort& own) {
        BYTE byte = 0;
        if (!own.WaitForData(COMM_DATA_WAIT_MS) || !own.ReadByte(&byte)) {
            m_receiver.RefreshCopy();
            return;
        }
        if (byte == kEnq) {
            ReadAnnouncedSize(own);
        } else {
            m_receiver.TestByte(byte);
        }
    }

    // A short read leaves the bytes it did not get as they were.
    void ReadAnnouncedSize(CComPort& own) {
        std::uint32_t size = m_receiver.GetAnnouncedSize();
        BYTE bytes[4];
        for (int i = 0; i < 4; ++i) {
            bytes[i] = static_cast<BYTE>(size >> (8 * i));
        }
        own.ReadBlock(bytes, sizeof bytes);
        size = 0;
        for (int i = 0; i < 4; ++i) {
            size |= static_cast<std::uint32_t>(bytes[i]) << (8 * i);
        }
        m_receiver.SetAnnouncedSize(size);
    }

    const CommThreadParam m_param;
    CCommChannel& m_channel;
    CCommReceiver m_receiver;
    std::vector<BYTE> m_buffer;
};

// One thread per channel: a thread still recorded (started without a stop, or
// from an event loop that a wait served) is stopped and awaited first. The wait
// serves the event loop too, so the check is repeated until none is left.
void StopRecordedThread(CCommChannel& channel) {
    while (channel.m_pCommThread.IsRecorded()) {
        channel.SetRun(0);
        channel.WaitCommThread();
    }
}

// Purges, fills the record and starts the thread; the thread gets its own copy
// of the record, so refilling it later cannot race with the thread's start.
void StartThread(CCommChannel& channel, CommThreadParam& record, const CommThreadParam& values) {
    record = values;
    const CommThreadParam copy = record;
    channel.m_pCommThread.Start([copy] { CommThreadProc(&copy); });
}

} // namespace

unsigned CommThreadProc(const CommThreadParam* param) {
    CommThread thread(*param);
    thread.Run();
    return 0;
}

bool IsSameByteFrame(std::string_view data) {
    if (data.empty()) {
        return true;
    }
    const auto first = static_cast<unsigned char>(data[0]);
    for (std::size_t i = 1; i < data.size(); ++i) {
        if (static_cast<unsigned char>(data[i]) != first) {
            return false;
        }
    }
    return true;
}

void CCommChannel::StartCommThread() {
    StopRecordedThread(*this);
    SetDispStop(0);
    SetRun(1);
    GetComPort(GetMainComNo()).Purge();
    StartThread(*this, g_mainThreadParam,
                {0, this, DisplayPane::Receive, &GetSubComNoPtr(), &GetMainComNoPtr()});
}

void CCommChannel::StartLineMonitorMain() {
    StopRecordedThread(*this);
    SetDispStop(0);
    SetRun(1);
    GetComPort(GetMainComNo()).Purge();
    GetComPort(GetSubComNo()).Purge();
    StartThread(*this, g_mainThreadParam,
                {1, this, DisplayPane::Send, &GetSubComNoPtr(), &GetMainComNoPtr()});
}

void CCommChannel::StartLineMonitorSub() {
    StopRecordedThread(*this);
    SetDispStop(0);
    SetRun(1);
    GetComPort(GetMainComNo()).Purge();
    GetComPort(GetSubComNo()).Purge();
    StartThread(*this, g_subThreadParam,
                {1, this, DisplayPane::Receive, &GetMainComNoPtr(), &GetSubComNoPtr()});
}

} // namespace ruvo
