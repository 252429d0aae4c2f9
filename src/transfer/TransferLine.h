#pragma once
// The main port as a transfer thread uses it: one-byte replies waited for
// while the run flag is set, frames written in one write and read in one read
// under the port's read time-outs.
//
// Waiting costs no processor: each pass waits in poll for data (at most
// TRANSFER_POLL_MS) before it reads, so a silent peer, a port whose time-outs
// return at once and a line that has hung up are all waited on without
// spinning. A read or write that fails (device gone, peer closed, port closed)
// is reported as LineGone, never retried.
//
// A wait for the peer in the middle of a transfer is bounded by PeerLimit():
// TRANSFER_SILENCE_MS without a byte, plus the time two data frames take on
// the line at the port's baud rate (a frame written may sit behind the one
// before in the driver's queue before the peer has it all and answers). A
// peer that was stopped, hung in a message box or gone therefore ends the
// wait with Silent instead of leaving its partner waiting for ever.

#include "base/WinTypes.h"

#include <chrono>
#include <cstddef>

namespace ruvo {

class CComPort;
class CCommChannel;

inline constexpr int TRANSFER_POLL_MS = 20;
inline constexpr int TRANSFER_SILENCE_MS = 5000;

class TransferLine {
public:
    enum class Result { Ok, Short, Stopped, Silent, LineGone };

    TransferLine(CComPort& port, CCommChannel& channel);

    bool Running() const;
    void StopRunning();
    void Purge();

    // The bound of a wait for the peer (see above).
    std::chrono::milliseconds PeerLimit() const { return m_peerLimit; }
    // Waits for one byte while the run flag is 1: Ok (byte set), Stopped or
    // LineGone; with a limit, also Silent once it has passed without a byte.
    Result WaitByte(BYTE& byte);
    Result WaitByte(BYTE& byte, std::chrono::milliseconds limit);
    // One read of n bytes under the port's time-outs: Ok when all n arrived,
    // Short when fewer did (the rest of the buffer is as it was), LineGone.
    Result ReadFrame(BYTE* p, std::size_t n);
    bool Send(const BYTE* p, std::size_t n);
    bool SendByte(BYTE byte) { return Send(&byte, 1); }

private:
    Result Wait(BYTE& byte, bool bounded, std::chrono::steady_clock::time_point deadline);

    CComPort& m_port;
    CCommChannel& m_channel;
    std::chrono::milliseconds m_peerLimit;
};

} // namespace ruvo
