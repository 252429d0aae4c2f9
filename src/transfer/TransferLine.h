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

#include "base/WinTypes.h"

#include <cstddef>

namespace ruvo {

class CComPort;
class CCommChannel;

inline constexpr int TRANSFER_POLL_MS = 20;

class TransferLine {
public:
    enum class Result { Ok, Short, Stopped, LineGone };

    TransferLine(CComPort& port, CCommChannel& channel) : m_port(port), m_channel(channel) {}

    bool Running() const;
    void StopRunning();
    void Purge();

    // Waits for one byte while the run flag is 1: Ok (byte set), Stopped or LineGone.
    Result WaitByte(BYTE& byte);
    // One read of n bytes under the port's time-outs: Ok when all n arrived,
    // Short when fewer did (the rest of the buffer is as it was), LineGone.
    Result ReadFrame(BYTE* p, std::size_t n);
    bool Send(const BYTE* p, std::size_t n);
    bool SendByte(BYTE byte) { return Send(&byte, 1); }

private:
    CComPort& m_port;
    CCommChannel& m_channel;
};

} // namespace ruvo
