/*
 * Stands between a plain text view and the text that is typed, composed, pasted or copied there.
 * Text to be inserted is checked against the rules first; if refused, it causes a beep and never
 * reaches the widget, otherwise the matching m_access callback carries it on. Undo and redo, from
 * keys or menu, go to m_access.undo, where true means redo.
 */
#include "edit/InputEvents.h"

#include "edit/EditChange.h"

#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QTextCursor>

namespace ruvo {

// The selection's length goes along with the size because inserted text replaces what is selected.
EditInput::Verdict InputEvents::Check(const QString& text) const {
    const auto [start, end] = m_access.selection();
    return m_access.rules->Check(text, m_access.map->Size(), end - start);
}

// Moves only the caret; the widget's own deletion follows in KeyPress. With a soft break at
// character 5, Delete at 5 moves the caret to 6, and Backspace at 6 moves it to 5, so the key then
// hits a real character.
void InputEvents::StepOverSoftBreak(const QKeyEvent& event) {
    // Delete and Backspace act on the bytes: a soft break is stepped over.
    QPlainTextEdit* view = m_access.view;
    const int pos = view->textCursor().position();
    int step = 0;
    if (event.key() == Qt::Key_Delete && m_access.map->IsSoftBreak(pos)) {
        step = 1;
    } else if (event.key() == Qt::Key_Backspace && m_access.map->IsSoftBreak(pos - 1)) {
        step = -1;
    }
    if (step != 0) {
        QTextCursor cursor = view->textCursor();
        cursor.setPosition(pos + step);
        view->setTextCursor(cursor);
    }
}

void InputEvents::KeyPress(QKeyEvent* event) {
    const QPlainTextEdit* view = m_access.view;
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (!view->isReadOnly()) {
            m_access.undo(!event->matches(QKeySequence::Undo));
        }
        // Accepted even when the view is read-only, so the key goes no further.
        event->accept();
        return;
    }
    // Setting the caret's position would drop a selection, and deleting one needs no step.
    if (!view->isReadOnly() && !view->textCursor().hasSelection()) {
        StepOverSoftBreak(*event);
    }
    if (!view->isReadOnly()) {
        QString inserted;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            inserted = QStringLiteral("\n");
        } else if (!event->text().isEmpty() &&
                   (event->text().at(0).isPrint() || event->text().at(0) == QLatin1Char('\t'))) {
            inserted = event->text();
        }
        // Keys that insert nothing, such as arrows or Delete, leave this empty and skip the check.
        if (!inserted.isEmpty() && !Accepts(inserted)) {
            QApplication::beep();
            event->accept();
            return;
        }
        if (inserted == QLatin1String("\n") && (event->modifiers() & Qt::ControlModifier)) {
            // The widget ignores Ctrl+Enter; an edit control breaks the line.
            QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier,
                            QStringLiteral("\r"));
            m_access.keyPress(&plain);
            // The widget saw only the copy, so its answer is carried back to the real event.
            event->setAccepted(plain.isAccepted());
            return;
        }
    }
    m_access.keyPress(event);
}

void InputEvents::InputMethod(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !Accepts(event->commitString())) {
        QApplication::beep();
        // Keeps the composition state going and drops just the refused commit.
        QInputMethodEvent stripped(event->preeditString(), event->attributes());
        m_access.inputMethod(&stripped);
        return;
    }
    m_access.inputMethod(event);
}

void InputEvents::Insert(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) {
        return;
    }
    // A paste is taken whole or not at all.
    const EditInput::Verdict verdict = Check(source->text());
    if (verdict != EditInput::Verdict::Accepted) {
        QApplication::beep();
        if (verdict == EditInput::Verdict::NoForm) {
            m_access.refused(m_access.rules->NoFormText(source->text()));
        }
        return;
    }
    m_access.insert(source);
}

void InputEvents::ContextMenu(const QContextMenuEvent& event) {
    QPlainTextEdit* view = m_access.view;
    QMenu* menu = view->createStandardContextMenu(event.pos());
    // The widget's own undo is off; the menu's entries must reach ours.
    for (QAction* action : menu->actions()) {
        const bool undo = action->objectName() == QLatin1String("edit-undo");
        if (undo || action->objectName() == QLatin1String("edit-redo")) {
            // Without this the widget's own handler would still run beside ours.
            action->disconnect();
            action->setEnabled(m_access.canUndo(!undo) && !view->isReadOnly());
            QObject::connect(action, &QAction::triggered, view,
                             [this, redo = !undo] { m_access.undo(redo); });
        }
    }
    menu->exec(event.globalPos());
    // The caller owns the standard menu, and exec returns only once it has closed.
    delete menu;
}

// A line wrapped by soft breaks is copied as one line. The caller owns the result.
QMimeData* InputEvents::Copied() const {
    // The text of the selected bytes: soft breaks are no characters of it.
    const QTextCursor cursor = m_access.view->textCursor();
    QString text;
    EditChange::TextWithoutSoftBreaks(*m_access.map, cursor.selectionStart(), cursor.selectionEnd(),
                                      text, nullptr);
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace ruvo
