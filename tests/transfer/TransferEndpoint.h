#pragma once
// One side of a file transfer in a test: its own channel (run flag), port
// number, transfer record and an observer that records what the thread
// reports. Two endpoints in one process are two Ruvo on the two ends of a line.
//
// WaitEnded waits with a generous deadline for the thread's PostStop; if it
// does not come, the endpoint stops the thread itself so that a fault shows
// as a failed check, never as a test that does not end.

#include "base/WinTypes.h"
#include "receive/CommChannel.h"
#include "transfer/FileTransfer.h"
#include "transfer/TransferObserver.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

namespace ruvo::test {

class RecordingObserver : public TransferObserver {
public:
    void SetProgress(int position) override;
    void SetBytesDone(DWORD bytes) override;
    void ShowFileInfo(const std::string& nameUtf8, DWORD length) override;
    void PostStop() override;

    // Forgets the progress of earlier transfers.
    void ClearProgress();
    std::vector<int> Progress() const;
    std::vector<DWORD> BytesDone() const;
    std::string ShownName() const;
    DWORD ShownLength() const;
    int Stops() const;
    // True once PostStop came more than `after` times (within the deadline).
    bool WaitStop(int after, std::chrono::milliseconds deadline);
    // True once a progress position of at least `position` came.
    bool WaitProgress(int position, std::chrono::milliseconds deadline);

private:
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<int> m_progress;
    std::vector<DWORD> m_bytesDone;
    std::string m_name;
    DWORD m_length = 0;
    int m_stops = 0;
};

class TransferEndpoint {
public:
    // Maps COM<portNo> to devicePath and opens it.
    TransferEndpoint(WORD portNo, const std::string& devicePath);
    ~TransferEndpoint();
    TransferEndpoint(const TransferEndpoint&) = delete;
    TransferEndpoint& operator=(const TransferEndpoint&) = delete;

    bool Ok() const { return m_ok; }
    CFileTransfer& Transfer() { return m_transfer; }
    RecordingObserver& Observer() { return m_observer; }
    CCommChannel& Channel() { return m_channel; }

    // Prepares m_strSendFile (PrepareSendFile, BuildHeaderFrame) and starts the
    // send thread; false (error kept in LastError) when preparing fails.
    bool StartSend(const std::string& path);
    void StartReceive(const std::string& folder, bool discardPending = true);
    // The operator's Stop: clears the run flag.
    void Stop() { m_channel.SetRun(0); }
    // Waits for the thread's end (see above); true when it ended by itself.
    bool WaitEnded(std::chrono::milliseconds deadline = std::chrono::seconds(60));
    const std::string& LastError() const { return m_error; }

private:
    WORD m_portNo;
    std::atomic<WORD> m_portRef;
    CCommChannel m_channel;
    CFileTransfer m_transfer;
    RecordingObserver m_observer;
    std::string m_error;
    int m_stopsBefore = 0;
    bool m_ok = false;
};

} // namespace ruvo::test
