/*
 * Starts and ends a recording: the outputs are opened, the tap is attached to a new queue and
 * installed in the port layer, and a writer empties the queue into the files. m_mutex serialises
 * Start, Stop, Stats and HoldWriter. Failed runs on the writer thread without taking it, because
 * Finish holds it while joining that thread. A closed queue tells Finish that a failure has
 * already removed the tap.
 */
#include "capture/Capture.h"

#include "capture/CaptureFileNames.h"
#include "capture/CaptureLog.h"
#include "capture/PcapFile.h"
#include "port/ComPort.h"

#include <cstdio>
#include <utility>

namespace ruvo {

Capture::~Capture() {
    Stop();
}

bool Capture::Start(const CaptureSettings& settings, CaptureObserver* observer,
                    CaptureFailure& failure) {
    const char* port = ComPortName(GetMainComNo());
    const CaptureFileNames names(settings.folder, port != nullptr ? port : "COM");
    std::vector<std::unique_ptr<CaptureOutput>> outputs;
    if (settings.writePcap) {
        outputs.push_back(std::make_unique<PcapFile>(names, settings.rotateBytes));
    }
    if (settings.writeLog) {
        outputs.push_back(
            std::make_unique<CaptureLog>(names, settings.rotateBytes, settings.gapNs));
    }
    if (outputs.empty()) {
        failure = CaptureFailure{settings.folder, "no file to write was chosen"};
        return false;
    }
    return Start(std::move(outputs), settings, observer, failure);
}

bool Capture::Start(std::vector<std::unique_ptr<CaptureOutput>> outputs,
                    const CaptureSettings& settings, CaptureObserver* observer,
                    CaptureFailure& failure) {
    std::lock_guard lock(m_mutex);
    Finish();
    // The writer holds a reference to the queue, so it is destroyed first.
    m_writer.reset();
    m_queue.reset();
    if (outputs.empty()) {
        failure = CaptureFailure{settings.folder, "no file to write was chosen"};
        return false;
    }
    const std::int64_t now = CaptureNowNs();
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        if (!outputs[i]->Open(now, failure)) {
            // The files made so far hold nothing: no trace of a start that failed.
            for (std::size_t j = 0; j < i; ++j) {
                outputs[j]->Abandon();
                std::remove(outputs[j]->CurrentPath().c_str());
            }
            return false;
        }
    }
    CaptureQueueLimits limits;
    limits.bytes = settings.queueBytes;
    limits.records = settings.queueRecords;
    limits.batchDelay = settings.batchDelay;
    m_queue = std::make_unique<CaptureQueue>(limits);
    // The start record is queued before the tap is installed, so it precedes whatever the port
    // threads push.
    m_tap.Attach(m_queue.get());
    m_tap.PushStart();
    if (!InstallPortTap(&m_tap)) {
        failure = CaptureFailure{outputs.front()->CurrentPath(), "another capture is running"};
        for (const auto& output : outputs) {
            output->Abandon();
            std::remove(output->CurrentPath().c_str());
        }
        m_tap.Attach(nullptr);
        m_queue.reset();
        return false;
    }
    // Observer and m_running are set before the writer thread starts: Failed may run at once, and
    // its false must not be overwritten by a later true.
    m_observer = observer;
    m_writer = std::make_unique<CaptureWriter>(*m_queue, std::move(outputs),
                                               [this](const CaptureFailure& f) { Failed(f); });
    m_running = true;
    m_writer->Start();
    return true;
}

// Leaves the writer and the queue in place, since this thread cannot join itself; the next Stop or
// Start does that through Finish.
void Capture::Failed(const CaptureFailure& failure) {
    RemovePortTap(&m_tap);
    m_queue->Close();
    m_running = false;
    if (m_observer != nullptr) {
        m_observer->CaptureFailed(failure);
    }
}

void Capture::Finish() {
    if (!m_writer) {
        return;
    }
    if (!m_queue->IsClosed()) {
        // The tap is removed before the Stop record is queued, and the queue is closed only after
        // taking that record.
        RemovePortTap(&m_tap);
        CaptureRecord stop;
        stop.kind = CaptureKind::Stop;
        stop.portNo = GetMainComNo();
        stop.lines = CaptureTap::LinesOf(GetComPort(stop.portNo));
        m_queue->Push(std::move(stop));
        m_queue->Close();
    }
    m_writer->Join(); // the writer and the queue stay for Stats until the next Start
    m_running = false;
}

void Capture::Stop() {
    std::lock_guard lock(m_mutex);
    Finish();
}

// Waits while Start or Stop holds the lock, including the time Stop spends joining the writer.
// After a failed Start the counts are zero and no files are listed.
CaptureStats Capture::Stats() const {
    std::lock_guard lock(m_mutex);
    CaptureStats stats;
    stats.running = m_running.load();
    if (m_queue) {
        stats.counts = m_queue->Counts();
    }
    if (m_writer) {
        stats.bytesWritten = m_writer->BytesWritten();
        stats.files = m_writer->CurrentPaths();
    }
    return stats;
}

// Applies to the present queue only, as Start makes a new one; without a queue it does nothing.
void Capture::HoldWriter(bool held) {
    std::lock_guard lock(m_mutex);
    if (m_queue) {
        m_queue->SetHeld(held);
    }
}

} // namespace ruvo
