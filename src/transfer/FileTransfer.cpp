#include "transfer/FileTransfer.h"

#include "base/Cp932.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "transfer/FileNameCodec.h"
#include "transfer/FileRecvThread.h"
#include "transfer/FileSendThread.h"
#include "transfer/TransferMessages.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

namespace {

std::string Text(const char8_t* utf8) {
    return Cp932(utf8);
}

// Closes the descriptor when the preparation leaves.
struct FdCloser {
    int fd;
    ~FdCloser() {
        if (fd >= 0) {
            ::close(fd);
        }
    }
};

bool StartThread(CCommChannel& channel, CWorkerThread& record, CFileTransfer& transfer,
                 std::atomic<WORD>& portNo, bool send) {
    // Set before the thread starts, so the new thread does not find the flag cleared and end at
    // once; a failed start takes it back.
    channel.SetRun(1);
    CFileTransfer* job = &transfer;
    CCommChannel* owner = &channel;
    std::atomic<WORD>* port = &portNo;
    // The path is the thread's own copy: the dialog may refresh its fields
    // (a direction update after Stop) while the thread is still ending.
    std::string path = send ? transfer.m_strSendFile : transfer.m_strRecvFolder;
    // The captured pointers are not owned: the transfer, the channel and the port number must
    // outlive the thread. The path is moved into the closure and belongs to it.
    const bool started = record.Start([job, owner, port, send, path = std::move(path)] {
        CComPort& line = GetComPort(port->load());
        if (send) {
            FileSendThreadProc(*job, *owner, line, path);
        } else {
            FileRecvThreadProc(*job, *owner, line, path);
        }
    });
    if (!started) {
        channel.SetRun(0);
    }
    return started;
}

} // namespace

// The one place that sets the three length fields, which keeps the split in step with the length.
// Sender and receiver both derive their frame count from it. A length of 0 gives no full blocks
// and 0 last bytes.
void CFileTransfer::SetFileLength(DWORD length) {
    m_dwFileLength = length;
    m_dwFullBlocks = length >> DATA_BLOCK_SHIFT;
    m_wLastBytes = static_cast<WORD>(length & DATA_LAST_MASK);
}

WORD BuildHeaderFrame(CFileTransfer& transfer) {
    BYTE* frame = transfer.m_frame.data();
    transfer.m_frame.fill(0);
    const std::size_t n = std::min(transfer.m_strLineName.size(), HEADER_NAME_MAX);
    const auto length = static_cast<WORD>(n + HEADER_FIXED_SIZE);
    frame[0] = TRANSFER_HEADER;
    PutLe32(frame + HEADER_NAME_LENGTH_OFFSET, static_cast<DWORD>(n));
    PutLe16(frame + HEADER_LENGTH_OFFSET, length);
    PutLe32(frame + HEADER_FILE_LENGTH_OFFSET, transfer.m_dwFileLength);
    transfer.m_fileStatus.ToBytes(frame + HEADER_STATUS_OFFSET);
    std::memcpy(frame + HEADER_NAME_OFFSET, transfer.m_strLineName.data(), n);
    // Computed last, since it covers every byte before it: a name of 8 bytes gives length 300, and
    // the sum of offsets 0 to 299 exclusive of the last goes to offset 299.
    frame[HEADER_NAME_OFFSET + n] = Sum8(frame, static_cast<WORD>(length - 1));
    return length;
}

bool PrepareSendFile(CFileTransfer& transfer, std::string& errorCp932) {
    namespace fs = std::filesystem;
    const std::string& path = transfer.m_strSendFile;
    FdCloser file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
    struct stat st {};
    if (file.fd < 0 || ::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int err = file.fd < 0 ? errno : (S_ISREG(st.st_mode) ? errno : EISDIR);
        errorCp932 = Text(transfer_text::kFileOpenFailed) + Utf8ToCp932(path) + " (" +
                     std::strerror(err) + ")";
        return false;
    }
    // The header carries the length in 32 bits: 4294967295 bytes still pass, one more is refused.
    // The cast to DWORD further down relies on this check.
    if (static_cast<unsigned long long>(st.st_size) > 0xFFFFFFFFULL) {
        errorCp932 = Text(transfer_text::kFileTooLarge);
        return false;
    }
    const std::string name = fs::path(path).filename().string();
    const std::optional<std::string> lineName = NameToCp932(name);
    if (!lineName || lineName->empty()) {
        errorCp932 = Text(transfer_text::kNameNotCp932);
        return false;
    }
    // The same bound as in the receiver's OnHeader, so a name that passes here is not refused
    // there for its length in bytes.
    if (lineName->size() >= TRANSFER_PATH_BUFFER) {
        errorCp932 = Text(transfer_text::kNameTooLong);
        return false;
    }
    CFileStatus status;
    std::error_code ec;
    const std::string fullPath = fs::absolute(fs::path(path), ec).string();
    // If the absolute path cannot be formed, the path as given goes into the record instead of
    // failing the preparation.
    if (!status.Read(file.fd, Utf8ToCp932(ec ? path : fullPath))) {
        errorCp932 = Text(transfer_text::kFileOpenFailed) + Utf8ToCp932(path) + " (" +
                     std::strerror(errno) + ")";
        return false;
    }
    // The transfer is changed after the last check that can fail, so an error return leaves its
    // fields as they were.
    transfer.m_strFileName = name;
    transfer.m_strLineName = *lineName;
    transfer.SetFileLength(static_cast<DWORD>(st.st_size));
    transfer.m_fileStatus = status;
    return true;
}

bool StartFileSendThread(CCommChannel& channel, CFileTransfer& transfer,
                         std::atomic<WORD>& portNo) {
    return StartThread(channel, channel.m_pFileSendThread, transfer, portNo, true);
}

bool StartFileRecvThread(CCommChannel& channel, CFileTransfer& transfer, std::atomic<WORD>& portNo,
                         bool discardPending) {
    // What an earlier run left unread (the rest of a refused frame, the frame
    // a sender sent after our NAK) would be taken for the start of this one.
    // Discarded here rather than in the thread, so that a sender started
    // right after this returns is never discarded with it.
    if (discardPending) {
        GetComPort(portNo.load()).Purge();
    }
    return StartThread(channel, channel.m_pFileRecvThread, transfer, portNo, false);
}

} // namespace ruvo
