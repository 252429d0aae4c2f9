/*
 * Runs a capture from the menu commands: the dialog's choices become settings, the capture starts
 * with this object as its observer, and a timer keeps the status pane current. A failure comes in
 * through CaptureFailed, which only queues a call to OnFailed on this object's thread. OnFailed
 * stops the capture if no other was started since, and shows the message either way.
 */
#include "frame/CaptureControl.h"

#include "base/MessageBoxService.h"
#include "frame/CaptureDlg.h"
#include "frame/CaptureMessages.h"
#include "frame/FrameStatusBar.h"
#include "frame/MainFrame.h"
#include "resources/CommandIds.h"
#include "ui/CommandMap.h"
#include "ui/Cp932Codec.h"
#include "ui/ModalUi.h"

#include <QFile>
#include <QMetaObject>

namespace ruvo {

CaptureControl::CaptureControl(CMainFrame& frame) : m_frame(frame) {
    m_refresh.setInterval(kRefreshMs);
    connect(&m_refresh, &QTimer::timeout, this, &CaptureControl::Refresh);
}

CaptureControl::~CaptureControl() {
    // The writer must be gone before this object: it may report to it.
    m_capture.Stop();
}

void CaptureControl::Register(CommandMap& map) {
    map.On(ID_CAPTURE_START, [this] { OnStart(); });
    map.OnUpdate(ID_CAPTURE_START, [this](CmdUI& ui) { ui.Enable(!IsRunning()); });
    map.On(ID_CAPTURE_STOP, [this] { Stop(); });
    map.OnUpdate(ID_CAPTURE_STOP, [this](CmdUI& ui) { ui.Enable(IsRunning()); });
}

void CaptureControl::OnStart() {
    CCaptureDlg dialog(m_choices, &m_frame);
    if (GetModalUi().Exec(dialog) != QDialog::Accepted)
        return;
    // Kept before the start is tried, so the choices stay even when it fails; a cancelled dialog
    // leaves the old ones.
    m_choices = dialog.Result();
    m_bChoicesUsed = true;
    Start(m_choices, dialog.Folder());
}

bool CaptureControl::Start(const CaptureSection& choices, const QString& folder) {
    const CaptureSettings settings =
        choices.ToCaptureSettings(QFile::encodeName(folder).toStdString());
    m_capture.SetLineMonitor(m_frame.IsLineMonitor());
    // Raised before the capture starts, so a failure reported at once already carries the new
    // number.
    ++m_generation;
    CaptureFailure failure;
    const bool started = m_capture.Start(settings, this, failure);
    ShowPane(started);
    m_frame.Commands().RequestIdleUpdate();
    if (!started)
        AppMessageBox(CaptureStartFailedText(failure));
    return started;
}

void CaptureControl::Stop() {
    m_capture.Stop();
    ShowPane(false);
    m_frame.Commands().RequestIdleUpdate();
}

void CaptureControl::CaptureFailed(const CaptureFailure& failure) {
    // Read now, not when the queued call runs: if capture 3 fails and 4 starts before the call is
    // handled, 3 no longer matches and 4 runs on. The failure is copied into the call, which
    // outlives the reference.
    const unsigned generation = m_generation.load();
    QMetaObject::invokeMethod(
        this, [this, failure, generation] { OnFailed(failure, generation); }, Qt::QueuedConnection);
}

void CaptureControl::OnFailed(const CaptureFailure& failure, unsigned generation) {
    if (generation == m_generation.load())
        Stop();
    AppMessageBox(CaptureStoppedText(failure));
}

void CaptureControl::ShowPane(bool running) {
    if (running) {
        m_refresh.start();
        // The first tick comes only after kRefreshMs, so the pane is filled at once.
        Refresh();
    } else {
        m_refresh.stop();
        m_frame.StatusBar()->SetCaptureText({});
    }
}

void CaptureControl::Refresh() {
    if (!m_capture.IsRunning())
        return; // a failure is on its way to OnFailed
    m_frame.StatusBar()->SetCaptureText(
        cp932::ToQString(CapturePaneText(m_capture.Stats().bytesWritten)));
}

} // namespace ruvo
