#pragma once
// The edit view's input events as an edit control over bytes has them: keys,
// the input method, paste and drop, the context menu and copying.
//
// Undo and Redo (the keys and the context menu's entries) take the view's
// byte undo steps, since the widget's own undo is off. Delete and Backspace
// step over a soft break, which stands for no byte. Typed, composed, pasted or
// dropped text is checked against the view's input rules (EditInput.h) before
// the widget takes it: text refused for a character without a CP932 form or
// for the byte limit is dropped whole with the system bell, and a paste or
// drop refused for want of a form also says why (Access::refused). Ctrl+Enter
// breaks the line as Enter does (the widget ignores it). Copied text is the
// text of the selected bytes, without soft breaks. Everything else goes to
// the widget as usual. UI thread only; nothing here fails.

#include "edit/ByteCharMap.h"
#include "edit/EditInput.h"

#include <functional>
#include <string>
#include <utility>

class QContextMenuEvent;
class QInputMethodEvent;
class QKeyEvent;
class QMimeData;
class QPlainTextEdit;

namespace ruvo {

class InputEvents {
public:
    // What the view lets it read and do (its own handlers are protected).
    struct Access {
        QPlainTextEdit* view = nullptr;
        const ByteCharMap* map = nullptr;
        const EditInput* rules = nullptr;
        // Byte positions [start, end) of the selection.
        std::function<std::pair<int, int>()> selection;
        // Takes the view's next undo step (redo: the next redo step), and
        // whether there is one.
        std::function<void(bool redo)> undo;
        std::function<bool(bool redo)> canUndo;
        // A paste or drop was refused for want of a CP932 form; reason says so.
        std::function<void(const std::string& reason)> refused;
        // The widget's own handling of the events.
        std::function<void(QKeyEvent*)> keyPress;
        std::function<void(QInputMethodEvent*)> inputMethod;
        std::function<void(const QMimeData*)> insert;
    };

    explicit InputEvents(Access access) : m_access(std::move(access)) {}

    void KeyPress(QKeyEvent* event);
    void InputMethod(QInputMethodEvent* event);
    void Insert(const QMimeData* source);
    void ContextMenu(const QContextMenuEvent& event);
    // The text of the selection for the clipboard or a drag (the caller owns it).
    QMimeData* Copied() const;

private:
    // Whether text may enter in place of the selection (form and limit).
    EditInput::Verdict Check(const QString& text) const;
    bool Accepts(const QString& text) const { return Check(text) == EditInput::Verdict::Accepted; }
    // Steps the caret over a soft break that Delete or Backspace would hit.
    void StepOverSoftBreak(const QKeyEvent& event);

    Access m_access;
};

} // namespace ruvo
