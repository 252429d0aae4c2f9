/*
 * Runs one end of a transfer for a test and records what its thread reports. The constructor maps
 * and opens the port, a start call launches the send or receive thread, and that thread's reports
 * land in RecordingObserver, whose mutex guards them while the test reads. A start notes the
 * number of stops so far, and WaitEnded waits for that number to be passed, so one endpoint can
 * serve several transfers in turn.
 */
#include "TransferEndpoint.h"

#include "port/ComPort.h"
#include "port/PortMap.h"

namespace ruvo::test {

void RecordingObserver::SetProgress(int position) {
    std::lock_guard lock(m_mutex);
    m_progress.push_back(position);
    m_changed.notify_all();
}

void RecordingObserver::SetBytesDone(DWORD bytes) {
    std::lock_guard lock(m_mutex);
    m_bytesDone.push_back(bytes);
}

void RecordingObserver::ShowFileInfo(const std::string& nameUtf8, DWORD length) {
    std::lock_guard lock(m_mutex);
    m_name = nameUtf8;
    m_length = length;
}

void RecordingObserver::PostStop() {
    std::lock_guard lock(m_mutex);
    ++m_stops;
    m_changed.notify_all();
}

// The stop count stays, because WaitStop compares it with a number noted earlier.
void RecordingObserver::ClearProgress() {
    std::lock_guard lock(m_mutex);
    m_progress.clear();
    m_bytesDone.clear();
}

std::vector<DWORD> RecordingObserver::BytesDone() const {
    std::lock_guard lock(m_mutex);
    return m_bytesDone;
}

std::vector<int> RecordingObserver::Progress() const {
    std::lock_guard lock(m_mutex);
    return m_progress;
}

std::string RecordingObserver::ShownName() const {
    std::lock_guard lock(m_mutex);
    return m_name;
}

DWORD RecordingObserver::ShownLength() const {
    std::lock_guard lock(m_mutex);
    return m_length;
}

int RecordingObserver::Stops() const {
    std::lock_guard lock(m_mutex);
    return m_stops;
}

bool RecordingObserver::WaitStop(int after, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    // The predicate is tested before sleeping, so a PostStop that came before this call counts
    // too.
    return m_changed.wait_for(lock, deadline, [this, after] { return m_stops > after; });
}

bool RecordingObserver::WaitProgress(int position, std::chrono::milliseconds deadline) {
    std::unique_lock lock(m_mutex);
    return m_changed.wait_for(lock, deadline, [this, position] {
        return !m_progress.empty() && m_progress.back() >= position;
    });
}

TransferEndpoint::TransferEndpoint(WORD portNo, const std::string& devicePath)
    : m_portNo(portNo), m_portRef(portNo) {
    m_transfer.m_pObserver = &m_observer;
    m_channel.SetRun(0);
    // The port is opened only when the mapping was made.
    m_ok = GetPortMap().SetEntry(portNo, devicePath) && GetComPort(portNo).Open(portNo) == 1;
}

TransferEndpoint::~TransferEndpoint() {
    m_channel.SetRun(0);
    // The threads use the port, so they must end before it is closed and unmapped.
    m_channel.m_pFileSendThread.Wait();
    m_channel.m_pFileRecvThread.Wait();
    GetComPort(m_portNo).Close();
    GetPortMap().ClearEntry(m_portNo);
}

bool TransferEndpoint::StartSend(const std::string& path) {
    m_transfer.m_strSendFile = path;
    if (!PrepareSendFile(m_transfer, m_error)) {
        return false;
    }
    BuildHeaderFrame(m_transfer);
    // Noted before the thread starts: a quick PostStop would otherwise be part of the count, and
    // WaitEnded would run out its deadline.
    m_stopsBefore = m_observer.Stops();
    m_observer.ClearProgress();
    return StartFileSendThread(m_channel, m_transfer, m_portRef);
}

void TransferEndpoint::StartReceive(const std::string& folder, bool discardPending) {
    m_transfer.m_strRecvFolder = folder;
    m_stopsBefore = m_observer.Stops();
    m_observer.ClearProgress();
    StartFileRecvThread(m_channel, m_transfer, m_portRef, discardPending);
}

bool TransferEndpoint::WaitEnded(std::chrono::milliseconds deadline) {
    if (!m_channel.m_pFileSendThread.IsRecorded() && !m_channel.m_pFileRecvThread.IsRecorded()) {
        return true; // nothing started since the last wait
    }
    const bool ended = m_observer.WaitStop(m_stopsBefore, deadline);
    // After a missed deadline the cleared flag lets the waits below finish; the result still says
    // false.
    m_channel.SetRun(0);
    m_channel.m_pFileSendThread.Wait();
    m_channel.m_pFileRecvThread.Wait();
    return ended;
}

} // namespace ruvo::test
