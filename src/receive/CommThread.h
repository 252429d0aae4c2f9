#pragma once
// The communication thread: the worker that serves one receive channel.
//
// It reads one port (looked up through the port-number reference at every
// pass, so a port change reaches it at once) and, by the channel's reception
// mode, either shows every block (normal reception: the block joins the
// channel's texts and the current display form is appended to the pane), or
// judges test frames (ENQ, 4-byte size, STX, data, ETX) and shows the running
// verdict. In line monitor mode every block is first written to the other port,
// also while the display is stopped.
//
// Waiting: a pass first reads what is waiting (one read, no count). When
// nothing is, the thread sleeps in poll on the device and on the channel's
// wake-up with no time-out (a closed or hung-up port: on the wake-up alone).
// Every change it follows (run flag, modes, display stop, clear, the port
// numbers, a port opened or closed) signals that wake-up, so it reacts at once
// and makes no pass at all while nothing happens.
//
// The pane is reached through the display sink registered for it
// (GetDisplaySink), looked up at every update, so a pane that registers late
// or goes away is simply followed. The thread never ends on an error: a port
// error box (forwarding to a closed port) holds the thread until dismissed.
// It ends, returning 0, when it sees the channel's run flag cleared after a
// pass.

#include "base/WinTypes.h"
#include "receive/DisplaySink.h"

#include <atomic>
#include <chrono>
#include <cstddef>
#include <string_view>

namespace ruvo {

class CCommChannel;

// The record handed to a communication thread at its start.
struct CommThreadParam {
    BOOL bForward = 0;                          // pass every block on to the other port
    CCommChannel* pChannel = nullptr;           // the channel served
    DisplayPane view = DisplayPane::Receive;    // the pane that shows the data
    std::atomic<WORD>* pwOtherPortNo = nullptr; // the port to forward to
    std::atomic<WORD>* pwOwnPortNo = nullptr;   // the port read
};

// Most bytes one pass reads; more waiting bytes are left for the next passes.
inline constexpr std::size_t COMM_RX_BUFFER_SIZE = 10000;
// The pane's text limit, in bytes.
inline constexpr std::size_t COMM_TEXT_LIMIT = 100000;
// Longest wait for data in one pass, in milliseconds, used only when the
// system gave the channel no wake-up descriptor (otherwise waits are unbounded).
inline constexpr int COMM_DATA_WAIT_MS = 10;
// How long a stop lets a held forwarding write finish before it closes the
// port that holds it (CCommChannel::WaitCommThread).
inline constexpr std::chrono::milliseconds COMM_STOP_GRACE{500};

// Runs the thread on the calling thread until the channel's run flag is found
// cleared after a pass; the record is copied first. Returns 0.
unsigned CommThreadProc(const CommThreadParam* param);

// True if data is empty or every byte equals the first (as unsigned bytes).
bool IsSameByteFrame(std::string_view data);

} // namespace ruvo
