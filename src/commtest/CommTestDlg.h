#pragma once
// The modal dialog "通信テスト": sends one numbered test frame
// (commtest/CommTestFrame.h) from the main port every interval, and while it
// is open puts the main channel into test reception, so that the verdicts of
// the frames arriving at the main port (the far end's, or its own on a looped
// line) show in the receive view.
//
// Opening (the first show, and every show after the dialog ended) sets RX_TEST
// and resets the test counters, numbers the frames from 1 again and places the
// dialog 220 pixels left of the main window's right edge, 30 below its top.
// Ending it, however that happens (Escape, the close box, hiding, destruction),
// stops the timer and returns the main channel to RX_NORMAL before the run
// returns.
//
// Start takes the two edits (unsigned numbers; an empty or too long number
// gets the prompt "正の整数を入力してください。"), refuses a data size out of
// 1..2048 with "ﾃﾞｰﾀｻｲｽﾞが範囲外です !!" or else an interval out of
// 50..10000 with "ｲﾝﾀｰﾊﾞﾙﾀｲﾑが範囲外です !!", and starts the repeating timer.
// Frame numbers go on across Stop and Start.
//
// Writing. The frames go out through the send view's sender thread (the same
// SendQueue the send view writes through, so a frame is never split by or
// mixed with another send), one job per frame. At most one frame is queued or
// being written at a time; a tick that falls due meanwhile is kept, only one,
// and its frame follows as soon as the one in hand is written. So the window
// stays responsive on a held or slow line and ticks never pile up. A frame
// already handed to the sender when the dialog ends still goes out whole.
//
// The reception mode text toggles the main channel between test and normal
// reception on a double click ("テスト " / "ノーマル"); sending is not affected.
// Enter does nothing (Enter on a focused button presses it), Escape ends the
// dialog. UI thread only; nothing here throws.

#include "base/WinTypes.h"

#include <QDialog>
#include <QTimer>

#include <memory>

class QLabel;
class QLineEdit;
class QPushButton;

namespace ruvo {

class SendQueue;

class CCommTestDlg : public QDialog {
    Q_OBJECT
public:
    // sender: the sender thread the frames go through; with none the dialog
    // runs a sender of its own.
    explicit CCommTestDlg(std::shared_ptr<SendQueue> sender, QWidget* parent = nullptr);
    ~CCommTestDlg() override;

    DWORD m_nInterval = 500; // milliseconds between frames
    DWORD m_nDataSize = 256; // data bytes per frame
    DWORD m_dwSendCount = 0; // frames sent since the dialog opened

    void OnStart();
    void OnStop();
    // One timer tick: a frame now, or kept for when the frame in hand is written.
    void OnTimer();
    // The reception mode text's double click.
    void OnRxModeDoubleClick();

    bool IsSending() const { return m_timer.isActive(); }
    // A frame is queued or being written.
    bool IsFrameInFlight() const { return m_bFrameInFlight; }

    // The controls, for tests.
    QLabel* RxModeText() const { return m_rxModeText; }
    QLineEdit* DataSizeEdit() const { return m_dataSizeEdit; }
    QLabel* DataSizeLimitText() const { return m_dataSizeLimit; }
    QLineEdit* IntervalEdit() const { return m_intervalEdit; }
    QLabel* IntervalLimitText() const { return m_intervalLimit; }
    QLabel* SentDataText() const { return m_sentData; }
    QLabel* SentCountText() const { return m_sentCount; }
    QPushButton* StartButton() const { return m_start; }
    QPushButton* StopButton() const { return m_stop; }

    // Showing opens the test and places the dialog beside the main window
    // first, before its window exists, so that the window system frames it
    // there.
    void setVisible(bool visible) override;

public slots:
    // Enter: does nothing, so Enter in an edit neither starts nor ends.
    void accept() override;
    void done(int result) override;

protected:
    void hideEvent(QHideEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void CreateControls();
    // The window opens: test reception, counters reset, frames from 1.
    void BeginTest();
    // The window is gone: no more ticks, normal reception.
    void EndTest();
    // Takes an edit as an unsigned number; false (after the prompt) if it is none.
    bool TakeNumber(QLineEdit* edit, DWORD& value);
    void SendFrame();
    // On the UI thread, when the sender has finished with the frame in hand.
    void OnFrameWritten();

    std::shared_ptr<SendQueue> m_sender;
    QTimer m_timer;
    bool m_bOpen = false;
    bool m_bFrameInFlight = false;
    bool m_bTickPending = false;
    // Lets a completion posted by the sender find out whether the dialog still
    // exists (checked on the UI thread, where the dialog dies).
    std::shared_ptr<char> m_alive = std::make_shared<char>(0);

    QLabel* m_rxModeText = nullptr;
    QLineEdit* m_dataSizeEdit = nullptr;
    QLabel* m_dataSizeLimit = nullptr;
    QLineEdit* m_intervalEdit = nullptr;
    QLabel* m_intervalLimit = nullptr;
    QLabel* m_sentData = nullptr;
    QLabel* m_sentCount = nullptr;
    QPushButton* m_start = nullptr;
    QPushButton* m_stop = nullptr;
    QPushButton* m_ok = nullptr;
    QPushButton* m_cancel = nullptr;
};

} // namespace ruvo
