#pragma once
// The main window's status bar: the message pane, then the indicators "ｶﾅ",
// "CAP", "NUM" and "SCRL". The message pane holds the idle prompt "ﾚﾃﾞｨ" or the
// last text put there (send results); the prompts of menu items and buttons
// cover it while the pointer rests on them. An indicator shows its text while
// its lock is on and stays blank (keeping its width) while it is off.
//
// While a capture runs, a pane before the indicators shows "CAP" and the
// size written (SetCaptureText); with no capture it is not shown at all.

#include "frame/KeyLockState.h"
#include "frame/MessagePaneLabel.h"

#include <QStatusBar>

#include <memory>

class QLabel;

namespace ruvo {

class FrameStatusBar : public QStatusBar {
    Q_OBJECT
public:
    // locks: where the lock keys are read (nullptr: the machine's LEDs and
    // the X server of $DISPLAY).
    explicit FrameStatusBar(QWidget* parent = nullptr,
                            std::unique_ptr<KeyLockState> locks = nullptr);
    ~FrameStatusBar() override;

    MessagePaneLabel* MessagePane() const { return m_message; }
    // Puts the text into the message pane and redraws it at once. A text
    // wider than the pane is cut with an ellipsis and given whole as the
    // pane's tool tip.
    void SetMessageText(const QString& text);
    // The whole text of the pane, cut or not.
    QString MessageText() const;

    // Indicator by id (ID_INDICATOR_KANA, _CAPS, _NUM, _SCRL), nullptr for others.
    QLabel* Indicator(int id) const;
    void SetIndicatorOn(int id, bool on);
    bool IsIndicatorOn(int id) const;
    // Reads the lock keys and sets the four indicators (also when the X
    // server reports a change of the locks it keeps).
    void UpdateIndicators();
    const KeyLockState& Locks() const { return *m_locks; }

    // The capture pane: shown with the text, hidden for an empty one.
    void SetCaptureText(const QString& text);
    QLabel* CapturePane() const { return m_capture; }

private:
    MessagePaneLabel* m_message;
    QLabel* m_capture;
    QLabel* m_indicators[4];
    bool m_on[4] = {};
    std::unique_ptr<KeyLockState> m_locks;
};

} // namespace ruvo
