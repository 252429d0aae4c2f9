#pragma once
// The hexadecimal field of the control-code dialog: a line edit that takes at
// most two hexadecimal digits from the operator.
//
// Every character that reaches the field by typing, pasting (Ctrl+V, the
// context menu, middle-click) or an input method goes through one rule:
// while nothing is selected, a field that already holds two characters takes
// no further character (backspace excepted), and only '0'-'9', 'a'-'f' and
// 'A'-'F' are taken at all. Letters are stored in lower case. A refused
// character is dropped with a beep of 1535 Hz for 50 ms (one beep per refused
// typed character, one per paste that lost any character). Text dropped by the
// mouse is not accepted. Keys that are no characters (arrows, Delete, Enter,
// Escape, Tab, shortcuts other than paste) keep the line edit's own handling.
//
// Text set by the program (setText) is not filtered. Nothing here fails.

#include <QLineEdit>

namespace ruvo {

class CHexEdit : public QLineEdit {
    Q_OBJECT
public:
    static constexpr unsigned kRefuseBeepFreq = 1535;
    static constexpr unsigned kRefuseBeepMs = 50;

    explicit CHexEdit(QWidget* parent = nullptr);
    ~CHexEdit() override;

    // Inserts text at the caret as if its characters had been typed one by one
    // (the selection, if any, is replaced by the first accepted character).
    // Returns true when every character was accepted; otherwise beeps once.
    bool InsertFiltered(const QString& text);

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;

private:
    enum class Verdict { Insert, PassOn, Refuse };
    Verdict Judge(QChar c, bool typedBackspace) const;
    bool TakeChar(QChar c);
    static void RefuseBeep();
};

} // namespace ruvo
