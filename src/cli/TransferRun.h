#pragma once
// One file transfer as a command runs it, on the core's transfer threads and
// with the desktop program's wire format and receiver rules: the thread is
// started on the port, the main thread waits for its end or a stop signal
// (which ends the thread as the dialog's Stop does: a receive's unfinished
// file is removed), and the thread's messages are taken to tell how it
// ended; a failure is said with them and, when the line failed, the system's
// reason.
//
// A send that the thread reports done is over only once the receiver has
// answered the last frame (the answer the sender thread leaves unread): that
// says the receiver has the whole file, and leaves nothing on the line for
// the next file.

#include "base/WinTypes.h"
#include "cli/TransferProgress.h"
#include "transfer/FileTransfer.h"

#include <string>

namespace ruvo {

class CliContext;

class TransferRun {
public:
    enum class End { Done, Failed, Interrupted };

    // The transfers go over port portNo, which becomes the main port.
    TransferRun(CliContext& context, WORD portNo);

    // False after saying why the file cannot be sent.
    bool PrepareSend(const std::string& path);
    End Send();
    // discardPending: as StartFileRecvThread (false for a file right after
    // one that arrived whole).
    End Receive(const std::string& folder, bool discardPending);

    TransferProgress& Progress() { return m_progress; }

private:
    End Wait(const char8_t* doneText);
    End AwaitLastReply();
    void SayLineFailure() const;

    CliContext& m_context;
    const WORD m_portNo;
    CFileTransfer m_transfer;
    TransferProgress m_progress;
};

} // namespace ruvo
