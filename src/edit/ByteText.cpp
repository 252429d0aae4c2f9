#include "edit/ByteText.h"

#include "edit/WidgetEdit.h"
#include "ui/Cp932Codec.h"

#include <QAbstractTextDocumentLayout>
#include <QPlainTextEdit>
#include <QSignalBlocker>
#include <QTextCursor>

#include <algorithm>

namespace ruvo {

ByteText::ByteText(QPlainTextEdit& view) : m_view(view), m_lines(view.document(), &m_map) {}

// ---------------------------------------------------------------- wrapping

qreal ByteText::WrapWidth() const {
    const qreal width = m_view.viewport()->width() - 2 * m_view.document()->documentMargin() -
                        m_view.cursorWidth() - 2;
    return std::max<qreal>(width, 20);
}

EditChange::WrapFn ByteText::Wrapper() const {
    const SoftWrapper::Geometry geometry{WrapWidth(), std::max<qreal>(1, m_view.tabStopDistance())};
    return [this, geometry](QString& chars, std::vector<std::int32_t>& starts) {
        m_wrapper.Wrap(chars, starts, m_view.font(), geometry);
    };
}

void ByteText::Rewrap() {
    QString chars;
    std::vector<std::int32_t> starts;
    EditChange::TextWithoutSoftBreaks(m_map, 0, m_map.CharCount(), chars, &starts);
    Wrapper()(chars, starts);
    m_map.SetStarts(std::move(starts));
    ++m_writing;
    QTextCursor all(m_view.document());
    all.select(QTextCursor::Document);
    all.insertText(chars);
    --m_writing;
    InvalidateLines();
}

// ---------------------------------------------------------------- changes

EditChange ByteText::Plan(int byteStart, int byteEnd, std::string_view bytes) const {
    return EditChange::ForBytes(m_map, byteStart, byteEnd, bytes, Wrapper());
}

void ByteText::Write(const EditChange& c, int currentLength) {
    ++m_writing;
    const int start = c.c0 + c.keepHead;
    QTextCursor cursor(m_view.document());
    // Inside an edit block the cursor does not lay out the lines it is moved
    // to (to remember its x position): the old last line and the first line
    // of a front trim would be shaped for nothing. The change is reported
    // the same, once, at the end of the block.
    cursor.beginEditBlock();
    cursor.setPosition(start);
    cursor.setPosition(start + currentLength, QTextCursor::KeepAnchor);
    const QString text = c.NewShownText();
    if (text.isEmpty()) {
        cursor.removeSelectedText();
    } else {
        cursor.insertText(text);
    }
    cursor.endEditBlock();
    --m_writing;
    InvalidateLines();
}

void ByteText::Replace(int byteStart, int byteEnd, std::string_view bytes) {
    const EditChange c = Plan(byteStart, byteEnd, bytes);
    m_map.Replace(c.c0, c.c1, c.bytes, c.starts);
    Write(c, c.OldShownLength());
}

void ByteText::ReplaceFrontAndEnd(int front, std::string_view text) {
    QTextDocument* document = m_view.document();
    QAbstractTextDocumentLayout* layout = document->documentLayout();
    const int blocks = document->blockCount();
    {
        // Two edits, not one batch: a batch is reported as one change from its
        // first to its last position, the whole text, and every line's layout
        // would be made anew. The layout's own bookkeeping follows the first
        // edit as always; only its notices to the widget wait for the second.
        const QSignalBlocker quiet(layout);
        Replace(0, front, {});
    }
    const int between = document->blockCount();
    Replace(m_map.Size(), m_map.Size(), text);
    if (between != blocks && document->blockCount() == between) {
        // An append inside the last line tells nothing of the size, and the
        // scroll bar would keep the range of the lines that went.
        emit layout->documentSizeChanged(layout->documentSize());
    }
}

void ByteText::Rewrite() {
    ++m_writing;
    QTextCursor all(m_view.document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(EditChange::WidgetText(m_map, 0, m_map.CharCount()));
    all.endEditBlock();
    --m_writing;
    InvalidateLines();
    // However many lines there are now, the widget heard of none of the
    // changes: it works its scroll bar out anew from the new lines and from
    // where it stands (the bar may have been moved without telling it).
    QAbstractTextDocumentLayout* layout = m_view.document()->documentLayout();
    emit layout->documentSizeChanged(layout->documentSize());
}

ByteUndoStack::Step ByteText::TakeWidgetEdit(int position, int charsRemoved,
                                             const EditInput& input) {
    const QTextDocument& document = *m_view.document();
    const WidgetEdit edit(document, m_map, position, charsRemoved);
    if (edit.IsEmpty()) {
        return {};
    }
    const std::string bytes = cp932::EncodeWidgetText(input.Entering(edit.text));
    ByteUndoStack::Step step{m_map.CharByte(edit.pos), edit.RemovedBytes(m_map), bytes, true};
    const EditChange c =
        EditChange::ForChars(m_map, edit.pos, edit.pos + edit.removed, {}, bytes, {}, Wrapper());
    m_map.Replace(c.c0, c.c1, c.bytes, c.starts);
    // The widget already shows the edit; correct it only where the bytes read
    // differently (a character without a form, a CR and LF that now join, a
    // line that wraps anew).
    const int currentLength =
        c.OldShownLength() + static_cast<int>(edit.text.size()) - edit.removed;
    QTextCursor shown(m_view.document());
    shown.setPosition(c.c0 + c.keepHead);
    shown.setPosition(c.c0 + c.keepHead + currentLength, QTextCursor::KeepAnchor);
    QString expected = c.NewShownText();
    expected.replace(QLatin1Char('\n'), QChar(QChar::ParagraphSeparator));
    if (shown.selectedText() != expected) {
        Write(c, currentLength);
    }
    return step;
}

void ByteText::BeginEditBlock() {
    QTextCursor(m_view.document()).beginEditBlock();
}

void ByteText::EndEditBlock() {
    ++m_writing;
    QTextCursor(m_view.document()).endEditBlock();
    --m_writing;
    InvalidateLines();
}

} // namespace ruvo
