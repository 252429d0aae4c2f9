/*
 * Receives one file over the serial line and stores it in the receive folder, as the body of a
 * thread. CFileReceiver::Run waits for a type byte and hands the rest of the frame to OnHeader or
 * OnData; an accepted header opens a temporary file, data frames append to it, and the last one
 * leads to Finish. The handlers return no error codes: each failure clears the running flag in the
 * TransferLine, which ends Run's loop. The frame buffer and the file's details live in the shared
 * CFileTransfer.
 */
#include "transfer/FileRecvThread.h"

#include "base/Cp932.h"
#include "base/MessageBoxService.h"
#include "port/ComPort.h"
#include "receive/CommChannel.h"
#include "transfer/FileNameCodec.h"
#include "transfer/FileTransfer.h"
#include "transfer/ReceiveFolder.h"
#include "transfer/TransferLine.h"
#include "transfer/TransferMessages.h"
#include "transfer/TransferObserver.h"

#include <optional>
#include <string_view>
#include <utility>

namespace ruvo {

namespace {

using Result = TransferLine::Result;

class CFileReceiver {
public:
    CFileReceiver(CFileTransfer& transfer, CCommChannel& channel, CComPort& port,
                  std::string folder)
        : m_transfer(transfer), m_line(port, channel), m_folderPath(std::move(folder)) {}

    void Run() {
        while (m_line.Running()) {
            BYTE type = 0;
            // Before the first ENQ the sender's operator may take any time.
            const Result waited =
                m_bInTransfer ? m_line.WaitByte(type, m_line.PeerLimit()) : m_line.WaitByte(type);
            if (waited == Result::LineGone) {
                Fail(transfer_text::kLineGone);
            } else if (waited == Result::Silent) {
                // An open temporary file means a header was accepted, so data was being awaited;
                // otherwise it was the header. Results other than LineGone, Silent and Ok end the
                // loop without a message.
                Fail(m_folder.HasTemp() ? transfer_text::kDataShort : transfer_text::kHeaderShort);
            }
            if (waited != Result::Ok) {
                break;
            }
            // A byte of no known type is dropped and the wait goes on. An ENQ restarts only the
            // progress count; the counts that guard the file's content restart in Accept.
            if (type == TRANSFER_ENQ) {
                m_wFrameCount = 0;
                m_bInTransfer = true;
                Reply(TRANSFER_ACK);
            } else if (type == TRANSFER_HEADER) {
                OnHeader();
            } else if (type == TRANSFER_DATA || type == TRANSFER_DATA_LAST) {
                OnData(type);
            }
        }
        // An unfinished file leaves the folder as it was.
        m_folder.Discard();
    }

private:
    // Each frame overwrites the one before in this single buffer, so whatever is needed from a
    // header must be copied out before the next read.
    BYTE* Frame() { return m_transfer.m_frame.data(); }

    // Tells the operator but sends nothing to the peer, unlike Refuse, which answers NAK. The
    // running flag is already off while the message is shown.
    void Fail(const char8_t* text) {
        m_line.StopRunning();
        AppMessageBox(Cp932(text));
    }

    // A failed send ends the transfer from in here, so a caller that goes on reading has to look
    // at Running() first.
    void Reply(BYTE reply) {
        if (!m_line.SendByte(reply)) {
            Fail(transfer_text::kLineGone);
        }
    }

    // The receiver's refusal of a frame: the message, then NAK, then the end.
    void Refuse(const char8_t* text) {
        AppMessageBox(Cp932(text));
        Reply(TRANSFER_NAK);
        m_line.StopRunning();
    }

    // A read that failed ends the transfer; one that came short is refused.
    bool ReadWhole(BYTE* p, std::size_t n, const char8_t* shortText) {
        // After false the transfer has already been ended and reported, and the caller only has to
        // return.
        switch (m_line.ReadFrame(p, n)) {
        case Result::Ok:
            return true;
        case Result::Short:
            Refuse(shortText);
            return false;
        default:
            Fail(transfer_text::kLineGone);
            return false;
        }
    }

    void OnHeader() {
        BYTE* frame = Frame();
        // Run has already taken the type byte off the line; it is put back so that the checks see
        // the whole frame.
        frame[0] = TRANSFER_HEADER;
        if (!ReadWhole(frame + HEADER_LENGTH_OFFSET, 2, transfer_text::kHeaderShort)) {
            return;
        }
        // The length counts the frame from its type byte. Three bytes are in by now, so a length
        // of 60 leaves 57 to read. It must be checked before the subtraction, which would wrap to
        // a huge count for a length below 3.
        const WORD length = GetLe16(frame + HEADER_LENGTH_OFFSET);
        if (!HeaderLengthFits(length)) {
            Refuse(transfer_text::kHeaderFormatNg);
            return;
        }
        Reply(TRANSFER_ACK); // only says that a header is arriving
        if (!m_line.Running() ||
            !ReadWhole(frame + HEADER_STATUS_OFFSET, length - 3u, transfer_text::kHeaderShort)) {
            return;
        }
        const FrameVerdict verdict = CheckHeaderFrame(frame, length);
        if (verdict != FrameVerdict::Ok) {
            Refuse(verdict == FrameVerdict::BadSum ? transfer_text::kHeaderSumNg
                                                   : transfer_text::kHeaderFormatNg);
            return;
        }
        const DWORD nameLength = GetLe32(frame + HEADER_NAME_LENGTH_OFFSET);
        // Only a view into the frame buffer, hence the copy made for Accept.
        const std::string_view lineName(reinterpret_cast<const char*>(frame + HEADER_NAME_OFFSET),
                                        nameLength);
        const std::optional<std::string> name = NameFromCp932(lineName);
        // The check runs on the decoded name because the second byte of a CP932 character can be
        // 0x5C, the code of a backslash; tested as raw bytes, such names would be refused.
        if (!name || !IsSafeReceivedName(*name)) {
            Refuse(transfer_text::kBadFileName);
            return;
        }
        if (!ReceiveFolder::FitsBuffers(m_folderPath, *name)) {
            Refuse(transfer_text::kNameTooLong);
            return;
        }
        Accept(*name, std::string(lineName));
    }

    void Accept(const std::string& name, const std::string& lineName) {
        BYTE* frame = Frame();
        m_transfer.m_strFileName = name;
        m_transfer.m_strLineName = lineName;
        m_transfer.SetFileLength(GetLe32(frame + HEADER_FILE_LENGTH_OFFSET));
        m_transfer.m_fileStatus.FromBytes(frame + HEADER_STATUS_OFFSET);
        if (m_transfer.m_pObserver != nullptr) {
            m_transfer.m_pObserver->ShowFileInfo(name, m_transfer.m_dwFileLength);
        }
        // A further header starts the content counts from zero again, so the order and length
        // checks apply to the new file alone.
        m_dwFramesSinceHeader = 0;
        m_written = 0;
        m_bInTransfer = true;
        switch (m_folder.Begin(m_folderPath, name)) {
        case ReceiveFolder::BeginResult::Ok:
            break;
        case ReceiveFolder::BeginResult::RemoveFailed:
            Fail(transfer_text::kRemoveError);
            break;
        case ReceiveFolder::BeginResult::CreateFailed:
            Fail(transfer_text::kRecvOpenError);
            break;
        }
        // The second reply; also after a failure of the receiver's own files.
        Reply(TRANSFER_ACK);
    }

    void OnData(BYTE type) {
        BYTE* frame = Frame();
        frame[0] = type;
        // Data frames have one fixed size on the line, the last one too; how much of it is content
        // is decided by count below. The frame is read whole even when it is then refused for want
        // of a header.
        if (!ReadWhole(frame + 1, DATA_FRAME_SIZE - 1, transfer_text::kDataShort)) {
            return;
        }
        if (!m_folder.HasTemp()) {
            Refuse(transfer_text::kNoHeader);
            return;
        }
        const bool last = type == TRANSFER_DATA_LAST;
        const std::size_t count = last ? m_transfer.m_wLastBytes : DATA_CONTENT_SIZE;
        const BYTE* content = frame + DATA_CONTENT_OFFSET;
        // Frames in the header's order, each with the length field every data
        // frame carries: a frame read out of step with the sender (after a
        // lost byte) is refused even when its 8-bit checksum happens to match.
        const bool inOrder = last ? m_dwFramesSinceHeader == m_transfer.m_dwFullBlocks
                                  : m_dwFramesSinceHeader < m_transfer.m_dwFullBlocks;
        const FrameVerdict verdict = CheckDataFrame(frame, count, inOrder);
        if (verdict == FrameVerdict::BadSum) {
            Refuse(transfer_text::kDataSumNg);
            Progress();
            return;
        }
        if (verdict != FrameVerdict::Ok) {
            Refuse(transfer_text::kDataFrameNg);
            return;
        }
        ++m_dwFramesSinceHeader;
        bool written = m_folder.WriteTemp(content, count);
        if (written) {
            m_written += count;
        } else {
            // The frame itself arrived intact, so it is still acknowledged below; the cleared flag
            // then ends the loop.
            m_line.StopRunning();
            AppMessageBox(Cp932(transfer_text::kRecvWriteError));
        }
        Reply(TRANSFER_ACK);
        Progress();
        // Comes after the ACK, so the sender has its reply before the file is put in place,
        // whatever the outcome. Without the test of written, a failed write would be reported a
        // second time as a wrong length.
        if (last && written) {
            Finish();
        }
    }

    void Progress() {
        ++m_wFrameCount;
        const DWORD blocks = m_transfer.m_dwFullBlocks;
        // A file shorter than one block has no full blocks, which would divide by zero. Otherwise
        // the first of 4 blocks gives 100 / 4 = 25.
        const int position =
            blocks == 0 ? 100 : static_cast<int>((m_wFrameCount * 100u / blocks) & 0xFFFFu);
        if (m_transfer.m_pObserver != nullptr) {
            m_transfer.m_pObserver->SetProgress(position);
            m_transfer.m_pObserver->SetBytesDone(static_cast<DWORD>(m_written));
        }
    }

    void Finish() {
        // Compares the bytes really written with the length the header announced before the file
        // gets its final name. On a mismatch the temporary file is left to the Discard at the end
        // of Run.
        if (m_written != m_transfer.m_dwFileLength) {
            Fail(transfer_text::kRecvLengthNg);
            return;
        }
        switch (m_folder.Finish(m_transfer.m_fileStatus)) {
        case ReceiveFolder::FinishResult::Ok:
            m_line.StopRunning();
            AppMessageBox(Cp932(transfer_text::kRecvDone));
            break;
        case ReceiveFolder::FinishResult::StatusFailed:
            Fail(transfer_text::kStatusError);
            break;
        case ReceiveFolder::FinishResult::WriteFailed:
            Fail(transfer_text::kRecvWriteError);
            break;
        case ReceiveFolder::FinishResult::RenameFailed:
            Fail(transfer_text::kRenameError);
            break;
        }
    }

    CFileTransfer& m_transfer;
    TransferLine m_line;
    const std::string m_folderPath;
    ReceiveFolder m_folder;
    // Serves the progress display only; the order of frames is checked with the 32-bit
    // m_dwFramesSinceHeader.
    WORD m_wFrameCount = 0;
    bool m_bInTransfer = false; // from an ENQ or a header on, the sender must keep talking
    DWORD m_dwFramesSinceHeader = 0;
    // Wider than the header's 32-bit length, so the sum cannot wrap round and match it by
    // accident.
    unsigned long long m_written = 0;
};

} // namespace

// transfer must outlive this call, as its observer is used after the receiver is done. folder
// comes by value, so the thread has its own copy.
void FileRecvThreadProc(CFileTransfer& transfer, CCommChannel& channel, CComPort& port,
                        std::string folder) {
    {
        // The inner block destroys the receiver, with its line and folder objects, before the
        // observer hears that the transfer has stopped.
        CFileReceiver receiver(transfer, channel, port, std::move(folder));
        receiver.Run();
    }
    if (transfer.m_pObserver != nullptr) {
        transfer.m_pObserver->PostStop();
    }
}

} // namespace ruvo
