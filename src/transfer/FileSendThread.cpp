#include "transfer/FileSendThread.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferLine.h"
#include "transfer/TransferMessages.h"
#include "transfer/TransferObserver.h"

#include <cerrno>
#include <fcntl.h>
#include <unistd.h>
#include <utility>

namespace ruvo {

namespace {

using Result = TransferLine::Result;

// The three waits for a reply and what each shows when it fails.
struct ReplyWait {
    const char8_t* failText;   // a reply other than ACK
    const char8_t* silentText; // no reply within the line's PeerLimit
    bool purgeOnError;
};
constexpr ReplyWait kEnqReply{transfer_text::kEnqError, transfer_text::kEnqTimeout, true};
constexpr ReplyWait kHeaderReply{transfer_text::kHeaderError, transfer_text::kHeaderTimeout, false};
constexpr ReplyWait kDataReply{transfer_text::kSendError, transfer_text::kSendTimeout, false};

class CFileSender {
public:
    CFileSender(CFileTransfer& transfer, CCommChannel& channel, CComPort& port, std::string path)
        : m_transfer(transfer), m_line(port, channel), m_path(std::move(path)) {}
    // Covers the early returns of Run; after a normal end the descriptor is already -1 and nothing
    // happens.
    ~CFileSender() { CloseFile(); }

    void Run() {
        m_line.Purge();
        if (!m_line.SendByte(TRANSFER_ENQ)) {
            Fail(transfer_text::kLineGone);
            return;
        }
        if (!ExpectAck(kEnqReply) || !SendHeader() || !ExpectAck(kHeaderReply) || !OpenFile() ||
            !SendFullFrames() || !SendLastFrame()) {
            return;
        }
        if (ExpectAck(kDataReply)) {
            Progress(100, m_transfer.m_dwFileLength);
            CloseFile();
            m_line.StopRunning();
            AppMessageBox(Cp932(transfer_text::kSendDone));
        }
    }

private:
    void Fail(const char8_t* text) {
        m_line.StopRunning();
        AppMessageBox(Cp932(text));
    }

    // Waits for a reply, at most the line's PeerLimit: true on ACK. Any
    // other byte shows the wait's failure text, silence its time-out text.
    bool ExpectAck(const ReplyWait& wait) {
        BYTE reply = 0;
        switch (m_line.WaitByte(reply, m_line.PeerLimit())) {
        case Result::Ok:
            if (reply == TRANSFER_ACK) {
                return true;
            }
            AppMessageBox(Cp932(wait.failText));
            if (wait.purgeOnError) {
                m_line.Purge();
            }
            m_line.StopRunning();
            return false;
        case Result::Silent:
            Fail(wait.silentText);
            return false;
        case Result::LineGone:
            Fail(transfer_text::kLineGone);
            return false;
        default:
            return false;
        }
    }

    bool SendHeader() {
        if (!m_line.Running()) {
            return false;
        }
        // Must equal the length BuildHeaderFrame wrote into the frame: a name of 8 bytes gives 300
        // in both places. This holds while the name is within HEADER_NAME_MAX.
        const WORD length = static_cast<WORD>(m_transfer.m_strLineName.size() + HEADER_FIXED_SIZE);
        if (!m_line.Send(m_transfer.m_frame.data(), length)) {
            Fail(transfer_text::kLineGone);
            return false;
        }
        return m_line.Running();
    }

    bool OpenFile() {
        if (!m_line.Running()) {
            return false;
        }
        m_fd = ::open(m_path.c_str(), O_RDONLY | O_CLOEXEC);
        if (m_fd < 0) {
            Fail(transfer_text::kSendOpenError);
            return false;
        }
        return true;
    }

    // Reads count bytes of the file into the frame's content; a file that
    // ends early or fails to read ends the transfer.
    bool ReadContent(std::size_t count) {
        BYTE* content = m_transfer.m_frame.data() + DATA_CONTENT_OFFSET;
        std::size_t done = 0;
        while (done < count) {
            // read may deliver less than asked: if 60 of 100 bytes arrive, the next call asks for
            // 40 at content + 60. A signal is retried, and end of file counts as a failure because
            // the header has promised the length. A count of 0 reads nothing and succeeds.
            const ssize_t r = ::read(m_fd, content + done, count - done);
            if (r < 0 && errno == EINTR) {
                continue;
            }
            if (r <= 0) {
                Fail(transfer_text::kSendReadError);
                return false;
            }
            done += static_cast<std::size_t>(r);
        }
        return true;
    }

    // Fills in content and checksum; the caller has set the type and length field beforehand. The
    // whole frame is sent even for a small count, but the sum covers count bytes, the same ones
    // the receiver sums and writes.
    bool SendDataFrame(std::size_t count) {
        BYTE* frame = m_transfer.m_frame.data();
        if (!ReadContent(count)) {
            return false;
        }
        frame[DATA_SUM_OFFSET] = Sum8(frame + DATA_CONTENT_OFFSET, static_cast<WORD>(count));
        if (!m_line.Send(frame, DATA_FRAME_SIZE)) {
            Fail(transfer_text::kLineGone);
            return false;
        }
        return true;
    }

    bool SendFullFrames() {
        BYTE* frame = m_transfer.m_frame.data();
        frame[0] = TRANSFER_DATA;
        PutLe16(frame + HEADER_LENGTH_OFFSET, static_cast<WORD>(DATA_FRAME_SIZE));
        const DWORD blocks = m_transfer.m_dwFullBlocks;
        for (DWORD k = 1; k <= blocks; ++k) {
            if (!m_line.Running()) {
                return false;
            }
            if (!SendDataFrame(DATA_CONTENT_SIZE) || !ExpectAck(kDataReply)) {
                return false;
            }
            Progress(static_cast<int>(100u * k / blocks), k * DATA_CONTENT_SIZE);
        }
        return m_line.Running();
    }

    // Sent even when m_wLastBytes is 0, because the receiver completes the file on this frame
    // type.
    bool SendLastFrame() {
        m_transfer.m_frame[0] = TRANSFER_DATA_LAST;
        return SendDataFrame(m_transfer.m_wLastBytes) && m_line.Running();
    }

    void Progress(int position, DWORD bytes) {
        if (m_transfer.m_pObserver != nullptr) {
            m_transfer.m_pObserver->SetProgress(position);
            m_transfer.m_pObserver->SetBytesDone(bytes);
        }
    }

    void CloseFile() {
        if (m_fd >= 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }

    CFileTransfer& m_transfer;
    TransferLine m_line;
    const std::string m_path;
    // Negative while no file is open; CloseFile restores -1 so that a descriptor is not closed
    // twice.
    int m_fd = -1;
};

} // namespace

void FileSendThreadProc(CFileTransfer& transfer, CCommChannel& channel, CComPort& port,
                        std::string path) {
    {
        // The sender is destroyed at the end of the block, which closes the file on every path
        // before PostStop is called.
        CFileSender sender(transfer, channel, port, std::move(path));
        sender.Run();
    }
    if (transfer.m_pObserver != nullptr) {
        transfer.m_pObserver->PostStop();
    }
}

} // namespace ruvo
