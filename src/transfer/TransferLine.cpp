/*
 * Gives a transfer thread waits, reads and writes on the port, all of which end in a result rather
 * than an exception or an endless retry. Both WaitByte forms feed one polling loop, which checks
 * the channel's run flag on each pass, so StopRunning ends a wait at its next check. ReadFrame and
 * Send make a single port call and do not look at that flag.
 */
#include "transfer/TransferLine.h"

#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "transfer/TransferProtocol.h"

#include <algorithm>

namespace ruvo {

namespace {

using Clock = std::chrono::steady_clock;

// Two data frames at baud / 10 bytes per second (one start and one stop bit).
std::chrono::milliseconds TwoFramesAt(DWORD baud) {
    // A rate of 0 would divide by zero, so it counts as 1. At 9600 baud the result is 2 * 2052 *
    // 10 * 1000 / 9600 = 4275 ms, which makes the peer limit 9275 ms.
    const unsigned long long rate = std::max<DWORD>(baud, 1);
    return std::chrono::milliseconds(2ULL * DATA_FRAME_SIZE * 10 * 1000 / rate);
}

} // namespace

TransferLine::TransferLine(CComPort& port, CCommChannel& channel)
    : m_port(port), m_channel(channel), m_peerLimit(std::chrono::milliseconds(TRANSFER_SILENCE_MS) +
                                                    TwoFramesAt(port.GetDcb().BaudRate)) {}

bool TransferLine::Running() const {
    return m_channel.GetRun() == 1;
}

void TransferLine::StopRunning() {
    m_channel.SetRun(0);
}

void TransferLine::Purge() {
    m_port.Purge();
}

TransferLine::Result TransferLine::WaitByte(BYTE& byte) {
    return Wait(byte, false, Clock::time_point());
}

TransferLine::Result TransferLine::WaitByte(BYTE& byte, std::chrono::milliseconds limit) {
    return Wait(byte, true, Clock::now() + limit);
}

TransferLine::Result TransferLine::Wait(BYTE& byte, bool bounded, Clock::time_point deadline) {
    while (Running()) {
        int pollMs = TRANSFER_POLL_MS;
        if (bounded) {
            // Rounded up, so a remainder of 0.4 ms still gets a 1 ms poll instead of ending the
            // wait early. A 50 ms limit is polled as at most 20, 20 and 10 ms.
            const auto left =
                std::chrono::ceil<std::chrono::milliseconds>(deadline - Clock::now()).count();
            if (left <= 0) {
                return Result::Silent;
            }
            pollMs = static_cast<int>(std::min<long long>(pollMs, left));
        }
        // A hung-up device is not readable: WaitForData sleeps its bound and
        // the read below then fails, so the wait ends instead of spinning.
        const bool ready = m_port.WaitForData(pollMs);
        std::size_t done = 0;
        if (!ready && !Running()) {
            break;
        }
        if (!m_port.ReadBlock(&byte, 1, &done)) {
            return Result::LineGone;
        }
        // A successful read of no bytes is no error: the loop checks the flag and the deadline
        // again.
        if (done == 1) {
            return Result::Ok;
        }
    }
    return Result::Stopped;
}

TransferLine::Result TransferLine::ReadFrame(BYTE* p, std::size_t n) {
    std::size_t done = 0;
    if (!m_port.ReadBlock(p, n, &done)) {
        return Result::LineGone;
    }
    return done == n ? Result::Ok : Result::Short;
}

bool TransferLine::Send(const BYTE* p, std::size_t n) {
    std::size_t done = 0;
    return m_port.WriteBlock(p, n, &done) && done == n;
}

} // namespace ruvo
