#pragma once
// Stops a text view's caret from blinking after a spell without input, as
// desktops do (GTK's cursor blink time-out), and lets it blink again at the
// next key, click or focus change. A blinking caret repaints twice a second
// for as long as the window stays open; a program left watching an idle line
// then wakes itself and the display server for nothing.
//
// Qt's text control takes the application's flash time whenever its widget
// gains focus, so the caret is stopped by showing the control a focus-in while
// the flash time reads 0 (the caret stays drawn), and restarted by another
// focus-in with the flash time as it is. UI thread only; nothing here fails.

#include <QObject>
#include <QTimer>

class QPlainTextEdit;

namespace ruvo {

class CCaretBlinkTimeout : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;

    explicit CCaretBlinkTimeout(QPlainTextEdit* view, int timeoutMs = kTimeoutMs);

    // True while the caret is held still.
    bool IsStopped() const { return m_stopped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Stop();
    void Restart();
    void SendFocusIn();

    QPlainTextEdit* m_view;
    QTimer m_timeout;
    bool m_stopped = false;
    bool m_sending = false;
};

} // namespace ruvo
