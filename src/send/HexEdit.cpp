#include "send/HexEdit.h"

#include "base/BeepService.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>

namespace ruvo {

namespace {

bool IsHexDigit(QChar c) {
    const char16_t u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'a' && u <= 'f') || (u >= 'A' && u <= 'F');
}

// A key press that a text field would take as a typed character: printable
// text without a command modifier, or backspace. Enter, Escape and Tab belong
// to the dialog, and shortcuts to the line edit's own handling.
bool IsTypedCharacter(const QKeyEvent* event) {
    if (event->key() == Qt::Key_Backspace)
        return true;
    if (event->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    const QString text = event->text();
    return text.size() == 1 && text.at(0).isPrint();
}

// The line edit's own paste item of its standard menu: named "edit-paste" by
// newer Qt versions, recognised by its caption otherwise.
QAction* FindPasteAction(const QMenu* menu) {
    const QString caption = QCoreApplication::translate("QLineEdit", "&Paste");
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-paste") ||
            (!caption.isEmpty() && action->text().startsWith(caption)))
            return action;
    }
    return nullptr;
}

} // namespace

CHexEdit::CHexEdit(QWidget* parent) : QLineEdit(parent) {
    // A drop would bypass the character rule; the field is two digits long,
    // so dragging text into it has no use.
    setAcceptDrops(false);
}

CHexEdit::~CHexEdit() = default;

void CHexEdit::RefuseBeep() {
    Beep(kRefuseBeepFreq, kRefuseBeepMs);
}

CHexEdit::Verdict CHexEdit::Judge(QChar c, bool typedBackspace) const {
    const bool full = text().size() > 2 || (text().size() == 2 && !typedBackspace);
    if (!hasSelectedText() && full)
        return Verdict::Refuse;
    if (typedBackspace)
        return Verdict::PassOn;
    return IsHexDigit(c) ? Verdict::Insert : Verdict::Refuse;
}

bool CHexEdit::TakeChar(QChar c) {
    if (Judge(c, false) != Verdict::Insert)
        return false;
    insert(QString(c.toLower()));
    return true;
}

bool CHexEdit::InsertFiltered(const QString& text) {
    bool all = true;
    for (QChar c : text)
        all = TakeChar(c) && all;
    if (!all)
        RefuseBeep();
    return all;
}

void CHexEdit::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Paste)) {
        InsertFiltered(QGuiApplication::clipboard()->text());
        event->accept();
        return;
    }
    if (!IsTypedCharacter(event)) {
        QLineEdit::keyPressEvent(event);
        return;
    }
    const bool backspace = event->key() == Qt::Key_Backspace;
    const QChar c = backspace ? QChar(u'\b') : event->text().at(0);
    switch (Judge(c, backspace)) {
    case Verdict::PassOn:
        QLineEdit::keyPressEvent(event);
        return;
    case Verdict::Insert:
        insert(QString(c.toLower()));
        break;
    case Verdict::Refuse:
        RefuseBeep();
        break;
    }
    event->accept();
}

void CHexEdit::inputMethodEvent(QInputMethodEvent* event) {
    const QString commit = event->commitString();
    if (commit.isEmpty()) {
        QLineEdit::inputMethodEvent(event);
        return;
    }
    // Let the line edit end the composition, then add what it produced
    // through the character rule.
    QInputMethodEvent ended(QString(), event->attributes());
    ended.setCommitString(QString(), event->replacementStart(), event->replacementLength());
    QLineEdit::inputMethodEvent(&ended);
    InsertFiltered(commit);
    event->accept();
}

void CHexEdit::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu();
    menu->setAttribute(Qt::WA_DeleteOnClose);
    if (QAction* paste = FindPasteAction(menu)) {
        paste->disconnect();
        connect(paste, &QAction::triggered, this,
                [this] { InsertFiltered(QGuiApplication::clipboard()->text()); });
    }
    menu->popup(event->globalPos());
    event->accept();
}

void CHexEdit::mouseReleaseEvent(QMouseEvent* event) {
    QClipboard* clipboard = QGuiApplication::clipboard();
    if (event->button() == Qt::MiddleButton && clipboard->supportsSelection() && !isReadOnly()) {
        deselect();
        InsertFiltered(clipboard->text(QClipboard::Selection));
        event->accept();
        return;
    }
    QLineEdit::mouseReleaseEvent(event);
}

} // namespace ruvo
