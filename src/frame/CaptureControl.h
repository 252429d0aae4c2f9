#pragma once
// The main window's capture: the two commands at the end of the
// communication menu ("ｷｬﾌﾟﾁｬ開始..." opens the capture dialog, OK starts;
// "ｷｬﾌﾟﾁｬ停止"), each enabled only while it can act, the status bar's capture
// pane, and the one Capture of the program's life (capture/Capture.h).
//
// While a capture runs, the pane shows "CAP" and the size written, refreshed
// by a timer once a second; with no capture the timer does not run, so an
// idle program is not woken for it. Line monitor mode tells the capture when
// it is entered and left (SetLineMonitor), so that the sub port's data is
// recorded as TX. Closing the main window stops the capture after the
// communication threads have ended, so the files hold every byte and are
// complete.
//
// Failures: a capture that cannot start shows one message naming the file or
// folder and the reason, and nothing runs. A capture that fails while running
// (full disk, removed folder, write error) is reported by the writer thread;
// the report is posted to the UI thread, which finishes the capture, hides
// the pane and shows one message naming the file and the reason. Reception
// goes on throughout. UI thread only, but for CaptureFailed.

#include "capture/Capture.h"
#include "capture/CaptureObserver.h"
#include "settings/CaptureSection.h"

#include <QObject>
#include <QTimer>

#include <atomic>

namespace ruvo {

class CMainFrame;
class CommandMap;

class CaptureControl : public QObject, public CaptureObserver {
    Q_OBJECT
public:
    static constexpr int kRefreshMs = 1000;

    explicit CaptureControl(CMainFrame& frame);
    ~CaptureControl() override; // stops a capture still running

    // Registers the two commands with their state rules.
    void Register(CommandMap& map);

    // The dialog's choices, as the settings file keeps them.
    void SetChoices(const CaptureSection& choices) { m_choices = choices; }
    const CaptureSection& Choices() const { return m_choices; }
    // Whether the dialog was confirmed since the program started (the
    // settings file gains the section only then, or when it had it).
    bool AreChoicesUsed() const { return m_bChoicesUsed; }

    // The start command: the dialog, then Start with its choices.
    void OnStart();
    // Starts a capture into folder with the choices; false after the message.
    bool Start(const CaptureSection& choices, const QString& folder);
    void Stop();
    bool IsRunning() const { return m_capture.IsRunning(); }
    void SetLineMonitor(bool on) { m_capture.SetLineMonitor(on); }

    Capture& GetCapture() { return m_capture; }
    const QTimer& RefreshTimer() const { return m_refresh; }

    // ---- CaptureObserver (the writer thread) ----
    void CaptureFailed(const CaptureFailure& failure) override;

private:
    void OnFailed(const CaptureFailure& failure, unsigned generation);
    void Refresh();
    void ShowPane(bool running);

    CMainFrame& m_frame;
    Capture m_capture;
    CaptureSection m_choices;
    bool m_bChoicesUsed = false;
    // Counts the starts, so that the report of a capture that failed does not
    // stop one started after it.
    std::atomic<unsigned> m_generation{0};
    QTimer m_refresh;
};

} // namespace ruvo
