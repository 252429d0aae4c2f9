/*
 * Drives one transfer thread at a time on the main channel and works out how it ended. Send and
 * Receive hold back the thread's messages, start it and go into Wait, which sleeps until the
 * observer signals the end or a stop signal comes, then finds the outcome among the messages. A
 * send reported done goes on to AwaitLastReply, which reads the receiver's final answer from the
 * port itself.
 */
#include "cli/TransferRun.h"

#include "base/Cp932.h"
#include "cli/CliContext.h"
#include "cli/Deadline.h"
#include "cli/StopSignals.h"
#include "cli/TerminalMessages.h"
#include "cli/WaitAny.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "transfer/TransferLine.h"
#include "transfer/TransferMessages.h"
#include "transfer/TransferProtocol.h"

#include <algorithm>
#include <unistd.h>

namespace ruvo {

TransferRun::TransferRun(CliContext& context, WORD portNo)
    : m_context(context), m_portNo(portNo), m_progress(::isatty(STDERR_FILENO) == 1) {
    SetMainComNo(portNo);
    m_transfer.m_pObserver = &m_progress;
    GetMainChannel().SetRun(0);
}

bool TransferRun::PrepareSend(const std::string& path) {
    // m_transfer describes a single file: each call replaces the one prepared before, and Send
    // takes the latest.
    m_transfer.m_strSendFile = path;
    std::string error;
    if (!PrepareSendFile(m_transfer, error)) {
        TerminalMessages::Say(TerminalMessages::Worded(error));
        return false;
    }
    BuildHeaderFrame(m_transfer);
    return true;
}

TransferRun::End TransferRun::Send() {
    m_progress.Begin(m_transfer.m_strFileName, m_transfer.m_dwFileLength);
    // Held before the thread starts, so that its first message is already kept for Wait. If the
    // start fails, Wait is not reached and the hold has to be released here.
    m_context.Messages().Hold(true);
    if (!StartFileSendThread(GetMainChannel(), m_transfer, GetMainComNoPtr())) {
        m_context.Messages().Hold(false);
        TerminalMessages::Say("no thread for the transfer");
        return End::Failed;
    }
    const End end = Wait(transfer_text::kSendDone);
    return end == End::Done ? AwaitLastReply() : end;
}

TransferRun::End TransferRun::Receive(const std::string& folder, bool discardPending) {
    m_transfer.m_strRecvFolder = folder;
    m_context.Messages().Hold(true);
    if (!StartFileRecvThread(GetMainChannel(), m_transfer, GetMainComNoPtr(), discardPending)) {
        m_context.Messages().Hold(false);
        TerminalMessages::Say("no thread for the transfer");
        return End::Failed;
    }
    if (discardPending) {
        CliContext::SayStarted(m_portNo, "waiting for files into " + folder);
    }
    return Wait(transfer_text::kRecvDone);
}

TransferRun::End TransferRun::Wait(const char8_t* doneText) {
    CCommChannel& channel = GetMainChannel();
    StopSignals& signals = m_context.Signals();
    bool interrupted = false;
    for (;;) {
        const int ready = WaitAny({signals.Fd(), m_progress.Ended()}, -1);
        if (ready == 1) {
            break;
        }
        if (ready == 0 && signals.Caught()) {
            interrupted = true;
            channel.SetRun(0); // the dialog's Stop
            break;
        }
    }
    // Wait serves both directions, hence both threads. The end is signalled from within the
    // thread, so it has to be over before its messages are taken.
    channel.m_pFileSendThread.Wait();
    channel.m_pFileRecvThread.Wait();
    // Otherwise the next transfer's wait would end at once on this one's signal.
    m_progress.ClearEnded();
    const std::vector<std::string> texts = m_context.Messages().Take();
    m_context.Messages().Hold(false);
    // Looked for before the interrupt is considered: a transfer that completed just as the stop
    // signal came counts as done. Otherwise an interrupt drops the messages unsaid.
    if (std::find(texts.begin(), texts.end(), Cp932(doneText)) != texts.end()) {
        return End::Done;
    }
    if (interrupted) {
        return End::Interrupted;
    }
    for (const std::string& text : texts) {
        TerminalMessages::Say(TerminalMessages::Worded(text));
    }
    if (std::find(texts.begin(), texts.end(), Cp932(transfer_text::kLineGone)) != texts.end()) {
        SayLineFailure();
    }
    return End::Failed;
}

TransferRun::End TransferRun::AwaitLastReply() {
    CComPort& port = GetComPort(m_portNo);
    StopSignals& signals = m_context.Signals();
    const TransferLine line(port, GetMainChannel());
    const Deadline deadline(std::chrono::duration<double>(line.PeerLimit()).count());
    for (;;) {
        BYTE reply = 0;
        std::size_t got = 0;
        // Reading comes before the look at the deadline, so an answer that arrived during the last
        // wait is still accepted.
        port.ReadWaiting(&reply, 1, &got);
        if (got == 1 && reply == TRANSFER_ACK) {
            return End::Done;
        }
        // Any byte but TRANSFER_ACK counts as a refusal, and the frame is not sent again.
        if (got == 1) {
            TerminalMessages::Say("the receiver refused the last frame");
            return End::Failed;
        }
        if (deadline.Passed()) {
            TerminalMessages::Say("the receiver did not answer the last frame");
            SayLineFailure();
            return End::Failed;
        }
        // The signal descriptor lets a stop signal cut the wait short; a wake-up without one tries
        // the read again.
        port.WaitForData(deadline.LeftMs(), signals.Fd());
        if (signals.Caught()) {
            return End::Interrupted;
        }
    }
}

// Adds a line only when the port's last error came from the operating system; a receiver that
// merely stayed silent gets none.
void TransferRun::SayLineFailure() const {
    const PortError error = GetComPort(m_portNo).LastError();
    if (error.kind == PortErrorKind::OsError) {
        TerminalMessages::Say("COM" + std::to_string(m_portNo) + ": " + error.message);
    }
}

} // namespace ruvo
