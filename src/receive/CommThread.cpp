#include "receive/CommThread.h"

#include "port/ComPort.h"
#include "port/PortDevice.h"
#include "receive/CommChannel.h"
#include "receive/CommReceiver.h"

#include <algorithm>
#include <chrono>
#include <vector>

namespace ruvo {

namespace {

constexpr BYTE kEnq = 0x05;
// Gathering (CCommThread::Gather) is for lines slower than this (bytes a
// second); at this rate a refresh interval brings about 10 KB, far less than
// the system buffers of a serial device.
constexpr double kGatherMaxRate = 200000;
constexpr auto kRateSpell = std::chrono::milliseconds(100);
// A read this large means the line is fast whatever the spell says.
constexpr std::size_t kGatherMaxRead = 2048;

// The two records the starters fill: one for the main channel's thread (normal
// and line monitor alike), one for the sub channel's.
CommThreadParam g_mainThreadParam;
CommThreadParam g_subThreadParam;

class CCommThread {
public:
    explicit CCommThread(const CommThreadParam& param)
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
            // Nothing to read in an unknown mode: sleep until something changes.
            WaitFor(nullptr);
            break;
        }
    }

    // Sleeps until data waits at port (nullptr: no port to watch) or the
    // channel's wake-up is signalled; true when data is waiting. A signalled
    // wake-up is drained here, before the next pass looks at what changed.
    bool WaitFor(CComPort* port) {
        const int wakeFd = m_channel.WakeFd();
        const int bound = wakeFd < 0 ? COMM_DATA_WAIT_MS : -1;
        bool ready = false;
        if (port != nullptr) {
            ready = port->WaitForData(bound, wakeFd);
        } else {
            WaitForWakeup(wakeFd, bound);
        }
        if (!ready) {
            m_channel.DrainWakeup();
        }
        return ready;
    }

    // Reads what is waiting, at most one buffer. A device that was reported
    // readable but gives nothing is read for one byte within the read
    // time-outs, so that it can never make the passes spin.
    std::size_t ReadBlock(CComPort& own) {
        std::size_t got = 0;
        own.ReadWaiting(m_buffer.data(), COMM_RX_BUFFER_SIZE, &got);
        if (got == 0 && m_readable) {
            own.ReadBlock(m_buffer.data(), 1, &got);
        }
        m_readable = false;
        return got;
    }

    void NormalPass(CComPort& own, CComPort& other) {
        m_receiver.FollowDispMode();
        const std::size_t n = ReadBlock(own); // only what really arrived goes on
        if (n == 0) {
            m_receiver.RefreshCopy();
            m_readable = WaitFor(&own);
            return;
        }
        if (m_param.bForward) {
            // A stop may fail this write by closing the other port when the
            // device there holds it up (CCommChannel::WaitCommThread).
            const ForwardHold::Scope held(m_channel.GetForwardHold(), other);
            other.WriteBlock(m_buffer.data(), n);
        }
        if (m_channel.GetDispStop()) {
            return;
        }
        m_receiver.ShowBlock(m_buffer.data(), n);
        if (!m_param.bForward && !FastLine(n)) {
            Gather();
        }
    }

    // While the pane would not show new data before its next refresh anyway,
    // what arrives is left at the port and read in one go just before it: a
    // line that trickles costs a wake-up per refresh, not one per chunk. A
    // setter still wakes the thread at once. Forwarded data never waits.
    void Gather() {
        const int ms = m_receiver.GatherMs();
        const int wakeFd = m_channel.WakeFd();
        if (ms > 0 && wakeFd >= 0) {
            WaitForWakeup(wakeFd, ms); // a signalled wake-up is drained by a later wait
        }
    }

    // Whether the line brings more than kGatherMaxRate bytes a second, measured
    // over spells of kRateSpell: a fast line is read as fast as it comes, so
    // the system's buffer of a device that cannot be held up never fills.
    bool FastLine(std::size_t n) {
        const auto now = std::chrono::steady_clock::now();
        m_spellBytes += n;
        const auto spell = now - m_spellStart;
        if (spell >= kRateSpell) {
            const double seconds = std::chrono::duration<double>(spell).count();
            m_fast = static_cast<double>(m_spellBytes) / seconds > kGatherMaxRate;
            m_spellStart = now;
            m_spellBytes = 0;
        }
        return m_fast || n >= kGatherMaxRead;
    }

    void TestPass(CComPort& own) {
        BYTE byte = 0;
        if (!WaitFor(&own) || !own.ReadByte(&byte)) {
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
    CommReceiver m_receiver;
    std::vector<BYTE> m_buffer;
    bool m_readable = false; // the last wait found data waiting
    // The rate of the line, for FastLine.
    std::chrono::steady_clock::time_point m_spellStart = std::chrono::steady_clock::now();
    std::size_t m_spellBytes = 0;
    bool m_fast = false;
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
    CCommThread thread(*param);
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
