#pragma once
// The fields of one transfer that the file transfer dialog holds and hands to
// the transfer threads, with the frame buffer both threads use (one transfer
// runs at a time).
//
// m_strSendFile, m_strRecvFolder and m_strFileName are local (UTF-8) paths and
// names; the name goes on the line in CP932 (m_strLineName). The UI thread
// writes the fields before a thread starts and reads them only when no thread
// runs; the threads write them while they run, except the send file and the
// receive folder, which a thread never reads: it is given its own copy when
// it starts, so the dialog may refresh those two from its controls at any time.

#include "base/WinTypes.h"
#include "transfer/FileStatus.h"
#include "transfer/TransferProtocol.h"

#include <array>
#include <atomic>
#include <string>

namespace ruvo {

class CCommChannel;
class TransferObserver;

class CFileTransfer {
public:
    std::string m_strSendFile;
    std::string m_strRecvFolder;
    std::string m_strFileName;
    std::string m_strLineName; // m_strFileName in CP932, as the header carries it
    DWORD m_dwFileLength = 0;
    DWORD m_dwFullBlocks = 0;
    WORD m_wLastBytes = 0;
    CFileStatus m_fileStatus;

    std::array<BYTE, TRANSFER_BUFFER_SIZE> m_frame{};

    // Where the threads report; may be null.
    TransferObserver* m_pObserver = nullptr;

    // Sets the length and its split into full frames and last-frame bytes.
    void SetFileLength(DWORD length);
};

// The header for m_strLineName, m_dwFileLength and m_fileStatus, assembled at
// the start of the cleared frame buffer; returns its length L = 292 + N. The
// caller keeps N within HEADER_NAME_MAX (PrepareSendFile does).
WORD BuildHeaderFrame(CFileTransfer& transfer);

// The send side's preparation of Start: fills the name, its line form, the
// length and the status from m_strSendFile. A failure gives the operator's
// message (CP932) and leaves nothing prepared: a file that cannot be opened or
// examined, one of 4 GiB or more, a name without a CP932 form or too long for
// a header.
bool PrepareSendFile(CFileTransfer& transfer, std::string& errorCp932);

// Thread starters: each sets the channel's run flag and starts the thread on
// the port that portNo names when the thread starts, recording it in the
// channel's m_pFileSendThread / m_pFileRecvThread. Neither waits. False when
// the system refuses a thread (the run flag is then cleared again). The
// receive starter first discards the port's pending input (no other thread
// may read the port then), as the send thread does at its start; a receiver
// that takes the next file right after one that arrived whole keeps it
// (discardPending false), since the sender's ENQ for that file may be there
// already.
bool StartFileSendThread(CCommChannel& channel, CFileTransfer& transfer, std::atomic<WORD>& portNo);
bool StartFileRecvThread(CCommChannel& channel, CFileTransfer& transfer, std::atomic<WORD>& portNo,
                         bool discardPending = true);

} // namespace ruvo
