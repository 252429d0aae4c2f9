#pragma once
// The file receive thread: answers ENQ, takes headers and data frames into a
// file that has no final name yet and, after a good last frame, gives the file
// the header's status and moves it over its final name in the receive folder
// (see ReceiveFolder.h). It runs until the transfer ends (success, failure or
// the operator's Stop) and posts Stop as its last act. A transfer that ends in
// any other way than success leaves the folder as it found it: an earlier
// file of the same name stays, and the unfinished file is removed.
//
// Waiting for the first ENQ or header has no limit (the sender's operator
// starts after ours); once a transfer is under way a sender silent for
// TransferLine::PeerLimit ends it with "Header 受信タイムアウト !!" (after an
// ENQ) or "データ受信タイムアウト !!" (after a header).
//
// Whatever arrives on the line, nothing is written, truncated, deleted or
// renamed outside the receive folder: every file operation works on one plain
// entry of the folder through a descriptor of the folder, and the header is
// refused (message, NAK, transfer ended) unless its length field lies within
// 292..2098 and equals 292 plus its name length, its checksum matches, its
// name fits the 1024-byte buffers, decodes from CP932 and is a plain name
// (IsSafeReceivedName). Data frames are refused the same way when they come
// before an accepted header, out of the header's order, without the length
// field 2052 every data frame carries, or did not arrive whole within the
// port's read time-outs; a final file exists only when every frame arrived
// whole with matching checksums and the length written equals the header's.

#include <string>

namespace ruvo {

class CComPort;
class CCommChannel;
class CFileTransfer;

// Runs the thread on the calling thread until the transfer has ended. folder
// is the receive folder, copied from m_strRecvFolder when the thread was
// started, so the dialog may refresh its fields while the thread runs.
void FileRecvThreadProc(CFileTransfer& transfer, CCommChannel& channel, CComPort& port,
                        std::string folder);

} // namespace ruvo
