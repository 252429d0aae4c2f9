#pragma once
// The file send thread: ENQ, the header already built in the frame buffer,
// then the data frames of m_strSendFile, each answered by one reply byte that
// belongs to the frame before (the receiver answers a header twice). Every
// failure is shown in a message box and ends the transfer; the thread's last
// act is the observer's PostStop.
//
// Beyond the protocol's own failures it ends, with a message, when the line
// goes away (hang-up, closed port), when a reply does not come within
// TransferLine::PeerLimit (a receiver stopped, gone or never started: the
// wait's own text with "タイムアウト" for "エラー"), and when the file cannot
// be read as far as the header said, so a shrunk file is never sent padded
// with stale bytes.

#include <string>

namespace ruvo {

class CComPort;
class CCommChannel;
class CFileTransfer;

// Runs the thread on the calling thread until the transfer has ended. path is
// the file to send, copied from m_strSendFile when the thread was started, so
// the dialog may refresh its fields while the thread runs.
void FileSendThreadProc(CFileTransfer& transfer, CCommChannel& channel, CComPort& port,
                        std::string path);

} // namespace ruvo
