#include "transfer/TransferLine.h"

#include "port/ComPort.h"
#include "receive/CommChannel.h"

namespace ruvo {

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
    while (Running()) {
        // A hung-up device is not readable: WaitForData sleeps its bound and
        // the read below then fails, so the wait ends instead of spinning.
        const bool ready = m_port.WaitForData(TRANSFER_POLL_MS);
        std::size_t done = 0;
        if (!ready && !Running()) {
            break;
        }
        if (!m_port.ReadBlock(&byte, 1, &done)) {
            return Result::LineGone;
        }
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
