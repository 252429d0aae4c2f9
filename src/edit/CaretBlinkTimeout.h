#pragma once
// Stops the text caret from blinking after a spell without input, as desktops
// do (GTK's cursor blink time-out), and lets it blink again at the next key,
// click or focus change. A blinking caret repaints twice a second for as long
// as the window stays open; a program left watching an idle line would wake
// itself and the display server for nothing.
//
// One watcher serves the whole application (Install). While no input comes
// the application's flash time reads 0: Qt's text controls follow its change
// signal (edit views), or take it when their widget gains focus (line edits,
// editable combo boxes), so the focus widget is also shown a focus-out and a
// focus-in as around a popup menu (nothing is deselected, no editing ends).
// The caret stays drawn, without blinking. The next input (key, click, wheel,
// a focus change) puts the flash time back the same way. UI thread only;
// nothing here fails.

#include <QObject>
#include <QTimer>

namespace ruvo {

class CaretBlinkTimeout : public QObject {
    Q_OBJECT
public:
    static constexpr int kTimeoutMs = 10000;

    // The application's watcher, made on the first call (needs a QApplication).
    static CaretBlinkTimeout* Install();

    // A watcher of its own, for tests: watches the whole application too.
    explicit CaretBlinkTimeout(int timeoutMs, QObject* parent = nullptr);
    ~CaretBlinkTimeout() override;

    // True while the caret is held still.
    bool IsStopped() const { return m_stopped; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Stop();
    void Restart();
    void SendFocusIn();

    QTimer m_timeout;
    bool m_stopped = false;
    bool m_sending = false;
    int m_flashTime = 0; // the flash time to put back
};

} // namespace ruvo
