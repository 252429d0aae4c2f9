#include "edit/EditView.h"

#include "edit/CaretBlinkTimeout.h"
#include "edit/WidgetEdit.h"
#include "ui/Cp932Codec.h"
#include "ui/PaneFont.h"

#include <QAbstractTextDocumentLayout>
#include <QAccessible>
#include <QApplication>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPainter>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace ruvo {

CEditView::CEditView(QWidget* parent)
    : QPlainTextEdit(parent), m_lines(document(), &m_map), m_rewrapTimer(new QTimer(this)),
      m_repaint(RepaintAccess()) {
    // Width changes come in bursts while a window is resized: wrap once after.
    m_rewrapTimer->setSingleShot(true);
    m_rewrapTimer->setInterval(40);
    connect(m_rewrapTimer, &QTimer::timeout, this, [this] {
        if (static_cast<int>(WrapWidth()) != m_wrappedWidth) {
            RewrapAll();
        }
    });
    document()->setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so that the wrap width does not change with the text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(PaneFont());
    SetMargins(kDefaultMargin, kDefaultMargin);
    connect(document(), &QTextDocument::contentsChange, this, &CEditView::OnContentsChange);
    verticalScrollBar()->installEventFilter(this);
    // Whoever moves the scroll bar while the document is behind wants the
    // widget's own view from then on, at the place they chose.
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this, [this](int value) {
        if (m_tail.Active()) {
            SyncWidget();
            verticalScrollBar()->setValue(value);
        }
    });
    CaretBlinkTimeout::Install(); // one for the application
}

CEditView::~CEditView() = default;

ChangeRepaint::Access CEditView::RepaintAccess() {
    ChangeRepaint::Access access;
    access.viewport = viewport();
    access.scrollBar = verticalScrollBar();
    access.document = document();
    access.firstVisibleBlock = [this] { return firstVisibleBlock(); };
    access.blockRect = [this](const QTextBlock& block) {
        return blockBoundingGeometry(block).translated(contentOffset());
    };
    access.selection = [this] {
        const QTextCursor cursor = textCursor();
        return std::pair<int, int>(cursor.anchor(), cursor.position());
    };
    return access;
}

// ---------------------------------------------------------------- mapping

int CEditView::WidgetPosFromByte(int bytePos) const {
    return m_map.CharFromByte(bytePos);
}

int CEditView::ByteFromWidgetPos(int widgetPos) const {
    return m_map.ByteFromChar(widgetPos);
}

// ---------------------------------------------------------------- wrapping

qreal CEditView::WrapWidth() const {
    const qreal width = viewport()->width() - 2 * document()->documentMargin() - cursorWidth() - 2;
    return std::max<qreal>(width, 20);
}

EditChange::WrapFn CEditView::Wrapper() const {
    const SoftWrapper::Geometry geometry{WrapWidth(), std::max<qreal>(1, tabStopDistance())};
    return [this, geometry](QString& chars, std::vector<std::int32_t>& starts) {
        m_wrapper.Wrap(chars, starts, font(), geometry);
    };
}

EditChange CEditView::Plan(int byteStart, int byteEnd, std::string_view bytes) const {
    return EditChange::ForBytes(m_map, byteStart, byteEnd, bytes, Wrapper());
}

void CEditView::RewrapAll() {
    SyncWidget();
    if (m_batch > 0) {
        m_rewrapTimer->start(); // not in the middle of a batch: a little later
        return;
    }
    m_wrappedWidth = static_cast<int>(WrapWidth());
    if (m_map.CharCount() == 0) {
        return;
    }
    QString chars;
    std::vector<std::int32_t> starts;
    EditChange::TextWithoutSoftBreaks(m_map, 0, m_map.CharCount(), chars, &starts);
    Wrapper()(chars, starts);
    const int anchor = ByteFromWidgetPos(textCursor().anchor());
    const int caret = ByteFromWidgetPos(textCursor().position());
    const int topByte = ByteFromWidgetPos(firstVisibleBlock().position());
    m_map.SetStarts(std::move(starts));
    ++m_applying;
    QTextCursor all(document());
    all.select(QTextCursor::Document);
    all.insertText(chars);
    --m_applying;
    InvalidateLines();
    Select(anchor, caret);
    const QTextBlock top = document()->findBlock(WidgetPosFromByte(topByte));
    if (top.isValid()) {
        verticalScrollBar()->setValue(top.blockNumber());
    }
}

// ---------------------------------------------------------------- changes

void CEditView::ApplyToWidget(const EditChange& c, int currentLength) {
    ++m_applying;
    const int start = c.c0 + c.keepHead;
    QTextCursor cursor(document());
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
    --m_applying;
    InvalidateLines();
}

void CEditView::ReplaceBytes(int byteStart, int byteEnd, std::string_view bytes, UndoMode mode) {
    SyncWidget();
    const int size = m_map.Size();
    byteStart = std::clamp(byteStart, 0, size);
    byteEnd = std::clamp(byteEnd, byteStart, size);
    ByteUndoStack::Step step{byteStart, {}, std::string(bytes), false};
    if (mode == UndoMode::Record) {
        step.removed = m_map.Bytes().substr(static_cast<std::size_t>(byteStart),
                                            static_cast<std::size_t>(byteEnd - byteStart));
    }
    const EditChange c = Plan(byteStart, byteEnd, bytes);
    m_map.Replace(c.c0, c.c1, c.bytes, c.starts);
    ApplyToWidget(c, c.OldShownLength());
    if (mode == UndoMode::Record) {
        m_undo.Record(std::move(step));
    } else if (mode == UndoMode::Clear) {
        EmptyUndoBuffer();
    }
}

void CEditView::OnContentsChange(int position, int charsRemoved, int charsAdded) {
    InvalidateLines();
    m_repaint.Changed(position, charsRemoved, charsAdded);
    KeepGlyphsOfNewLines(position, charsAdded);
    if (m_applying > 0) {
        return;
    }
    // The widget changed by itself (typing, paste, cut, Delete).
    const WidgetEdit edit(*document(), m_map, position, charsRemoved);
    if (edit.IsEmpty()) {
        return;
    }
    const std::string bytes = cp932::EncodeWidgetText(m_input.Entering(edit.text));
    ByteUndoStack::Step step{m_map.CharByte(edit.pos), edit.RemovedBytes(m_map), bytes, true};
    const EditChange c =
        EditChange::ForChars(m_map, edit.pos, edit.pos + edit.removed, {}, bytes, {}, Wrapper());
    m_map.Replace(c.c0, c.c1, c.bytes, c.starts);
    // The widget already shows the edit; correct it only where the bytes read
    // differently (a character without a form, a CR and LF that now join, a
    // line that wraps anew).
    const int currentLength =
        c.OldShownLength() + static_cast<int>(edit.text.size()) - edit.removed;
    QTextCursor shown(document());
    shown.setPosition(c.c0 + c.keepHead);
    shown.setPosition(c.c0 + c.keepHead + currentLength, QTextCursor::KeepAnchor);
    QString expected = c.NewShownText();
    expected.replace(QLatin1Char('\n'), QChar(QChar::ParagraphSeparator));
    if (shown.selectedText() != expected) {
        ApplyToWidget(c, currentLength);
    }
    if (!step.removed.empty() || !step.added.empty()) {
        m_undo.Record(std::move(step));
    }
}

// ---------------------------------------------------------------- whole text

std::string CEditView::GetWindowText() const {
    return m_map.Bytes();
}

void CEditView::SetWindowText(std::string_view text) {
    SetWindowTextQuietly(text);
    emit windowTextReplaced();
}

void CEditView::SetWindowTextQuietly(std::string_view text, bool caretAtEnd) {
    SyncWidget(); // the change is planned against what the widget shows
    m_textStart = 0;
    const EditChange c = Plan(0, m_map.Size(), text);
    m_map.Replace(c.c0, c.c1, c.bytes, c.starts);
    ApplyToWidget(c, c.OldShownLength());
    EmptyUndoBuffer();
    PlaceCaret(caretAtEnd ? m_map.Size() : 0);
}

int CEditView::GetWindowTextLength() const {
    return m_map.Size();
}

void CEditView::LimitText(int chars) {
    m_input.SetLimit(chars);
}

// ---------------------------------------------------------------- selection

void CEditView::GetSel(int& start, int& end) const {
    if (m_tail.Active()) {
        start = end = m_map.Size(); // following: the caret is at the end
        return;
    }
    const QTextCursor cursor = textCursor();
    start = ByteFromWidgetPos(cursor.selectionStart());
    end = ByteFromWidgetPos(cursor.selectionEnd());
}

void CEditView::SetSel(int start, int end) {
    const int size = m_map.Size();
    const bool toEnd = start >= size && (end < 0 || end >= size);
    if (m_tail.Active() && toEnd) {
        return; // where a following view has it already
    }
    SyncWidget();
    if (start < 0) {
        // A negative start only drops the selection.
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
        return;
    }
    if (end < 0 || end > size) {
        end = size;
    }
    start = std::min(start, size);
    Select(start, end);
}

void CEditView::ScrollCaret() {
    if (m_tail.Active()) {
        return; // a following view is at the bottom
    }
    if (m_batch > 0) {
        m_deferredScroll = true;
        return;
    }
    ensureCursorVisible();
}

void CEditView::PlaceCaret(int bytePos) {
    Select(bytePos, bytePos);
}

void CEditView::Select(int anchorByte, int caretByte) {
    SyncWidget();
    if (m_batch > 0) {
        m_deferredAnchor = anchorByte;
        m_deferredCaret = caretByte;
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(WidgetPosFromByte(anchorByte));
    cursor.setPosition(WidgetPosFromByte(caretByte), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CEditView::ReplaceSel(std::string_view text, bool canUndo) {
    int start = 0, end = 0;
    GetSel(start, end);
    ReplaceBytes(start, end, text, canUndo ? UndoMode::Record : UndoMode::Clear);
    PlaceCaret(start + static_cast<int>(text.size()));
}

void CEditView::AppendBytes(std::string_view text) {
    const int size = m_map.Size();
    ReplaceBytes(size, size, text, UndoMode::Clear);
}

void CEditView::RemoveFrontAndAppend(int bytes, std::string_view text) {
    if (text.empty() || bytes <= 0) {
        RemoveFront(bytes);
        AppendBytes(text);
        return;
    }
    QAbstractTextDocumentLayout* layout = document()->documentLayout();
    const int blocks = document()->blockCount();
    {
        // Two edits, not one batch: a batch is reported as one change from its
        // first to its last position, the whole text, and every line's layout
        // would be made anew. The layout's own bookkeeping follows the first
        // edit as always; only its notices to the widget wait for the second.
        const QSignalBlocker quiet(layout);
        RemoveFront(bytes);
    }
    const int between = document()->blockCount();
    AppendBytes(text);
    if (between != blocks && document()->blockCount() == between) {
        // An append inside the last line tells nothing of the size, and the
        // scroll bar would keep the range of the lines that went.
        emit layout->documentSizeChanged(layout->documentSize());
    }
}

void CEditView::RemoveFront(int bytes) {
    if (bytes <= 0) {
        return;
    }
    ReplaceBytes(0, bytes, {}, UndoMode::Clear);
}

void CEditView::BeginBatch() {
    SyncWidget();
    if (m_batch++ == 0) {
        QTextCursor(document()).beginEditBlock();
    }
}

void CEditView::EndBatch() {
    if (m_batch > 0 && --m_batch == 0) {
        ++m_applying;
        QTextCursor(document()).endEditBlock();
        --m_applying;
        InvalidateLines();
        if (m_deferredCaret >= 0) {
            const int anchor = m_deferredAnchor;
            const int caret = m_deferredCaret;
            m_deferredAnchor = m_deferredCaret = -1;
            Select(anchor, caret);
        }
        if (m_deferredScroll) {
            m_deferredScroll = false;
            ensureCursorVisible();
        }
    }
}

// ---------------------------------------------------------------- undo

void CEditView::TakeUndoStep(const ByteUndoStack::Step& step, bool redo) {
    const std::string& from = redo ? step.removed : step.added;
    const std::string& to = redo ? step.added : step.removed;
    ReplaceBytes(step.pos, step.pos + static_cast<int>(from.size()), to, UndoMode::Keep);
    PlaceCaret(step.pos + static_cast<int>(to.size()));
}

void CEditView::Undo() {
    if (const auto step = m_undo.Undo()) {
        TakeUndoStep(*step, false);
    }
}

void CEditView::Redo() {
    if (const auto step = m_undo.Redo()) {
        TakeUndoStep(*step, true);
    }
}

void CEditView::EmptyUndoBuffer() {
    m_undo.Clear();
}

// ---------------------------------------------------------------- lines

int CEditView::LineFromChar(int pos) const {
    Settle();
    return pos < 0 ? m_lines.LineOf(textCursor().selectionStart()) : m_lines.LineOfByte(pos);
}

int CEditView::LineIndex(int line) const {
    Settle();
    return m_lines.FirstByte(line < 0 ? m_lines.LineOf(textCursor().position()) : line);
}

int CEditView::LineLength(int pos) const {
    Settle();
    if (pos >= 0) {
        return m_lines.ByteLength(m_lines.LineOfByte(pos));
    }
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        return m_lines.ByteLength(m_lines.LineOf(cursor.position()));
    }
    return m_lines.UnselectedBytes(cursor.selectionStart(), cursor.selectionEnd());
}

std::string CEditView::GetLine(int line) const {
    Settle();
    return m_lines.Bytes(line);
}

int CEditView::GetLineCount() const {
    Settle();
    return m_lines.Count();
}

// ---------------------------------------------------------------- margins

void CEditView::SetMargins(int left, int right) {
    SyncWidget();
    left = std::max(0, left);
    right = std::max(0, right);
    // The document margin gives both sides; a wider side gets the rest as a
    // viewport margin.
    const int common = std::min(left, right);
    document()->setDocumentMargin(common);
    setViewportMargins(left - common, 0, right - common, 0);
    InvalidateLines();
    m_rewrapTimer->start();
}

// ---------------------------------------------------------------- input

EditInput::Verdict CEditView::CheckInsertion(const QString& text) const {
    int start = 0, end = 0;
    GetSel(start, end);
    return m_input.Check(text, m_map.Size(), end - start);
}

bool CEditView::AcceptsInsertion(const QString& text) const {
    return CheckInsertion(text) == EditInput::Verdict::Accepted;
}

void CEditView::StepOverSoftBreak(const QKeyEvent* event) {
    // Delete and Backspace act on the bytes: a soft break is stepped over.
    const int pos = textCursor().position();
    int step = 0;
    if (event->key() == Qt::Key_Delete && m_map.IsSoftBreak(pos)) {
        step = 1;
    } else if (event->key() == Qt::Key_Backspace && m_map.IsSoftBreak(pos - 1)) {
        step = -1;
    }
    if (step != 0) {
        QTextCursor cursor = textCursor();
        cursor.setPosition(pos + step);
        setTextCursor(cursor);
    }
}

void CEditView::keyPressEvent(QKeyEvent* event) {
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (!isReadOnly()) {
            event->matches(QKeySequence::Undo) ? Undo() : Redo();
        }
        event->accept();
        return;
    }
    if (!isReadOnly() && !textCursor().hasSelection()) {
        StepOverSoftBreak(event);
    }
    if (!isReadOnly()) {
        QString inserted;
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            inserted = QStringLiteral("\n");
        } else if (!event->text().isEmpty() &&
                   (event->text().at(0).isPrint() || event->text().at(0) == QLatin1Char('\t'))) {
            inserted = event->text();
        }
        if (!inserted.isEmpty() && !AcceptsInsertion(inserted)) {
            QApplication::beep();
            event->accept();
            return;
        }
        if (inserted == QLatin1String("\n") && (event->modifiers() & Qt::ControlModifier)) {
            // The widget ignores Ctrl+Enter; an edit control breaks the line.
            QKeyEvent plain(event->type(), event->key(), event->modifiers() & ~Qt::ControlModifier,
                            QStringLiteral("\r"));
            QPlainTextEdit::keyPressEvent(&plain);
            event->setAccepted(plain.isAccepted());
            return;
        }
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CEditView::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !AcceptsInsertion(event->commitString())) {
        QApplication::beep();
        QInputMethodEvent stripped(event->preeditString(), event->attributes());
        QPlainTextEdit::inputMethodEvent(&stripped);
        return;
    }
    QPlainTextEdit::inputMethodEvent(event);
}

bool CEditView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() && QPlainTextEdit::canInsertFromMimeData(source);
}

void CEditView::insertFromMimeData(const QMimeData* source) {
    if (source == nullptr || !source->hasText()) {
        return;
    }
    const EditInput::Verdict verdict = CheckInsertion(source->text());
    if (verdict != EditInput::Verdict::Accepted) {
        QApplication::beep();
        if (verdict == EditInput::Verdict::NoForm) {
            emit inputRefused(m_input.NoFormText(source->text()));
        }
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void CEditView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    // The widget's own undo is off; the menu's entries must reach ours.
    for (QAction* action : menu->actions()) {
        const bool undo = action->objectName() == QLatin1String("edit-undo");
        if (undo || action->objectName() == QLatin1String("edit-redo")) {
            action->disconnect();
            action->setEnabled((undo ? CanUndo() : CanRedo()) && !isReadOnly());
            connect(action, &QAction::triggered, this, undo ? &CEditView::Undo : &CEditView::Redo);
        }
    }
    menu->exec(event->globalPos());
    delete menu;
}

void CEditView::resizeEvent(QResizeEvent* event) {
    InvalidateLines();
    QPlainTextEdit::resizeEvent(event);
    m_rewrapTimer->start();
}

void CEditView::paintEvent(QPaintEvent* event) {
    if (m_tail.Active()) {
        PaintFollowing(event);
        return;
    }
    // The lines about to be drawn keep their glyphs, so that the next paint of
    // an unchanged line does not shape it again.
    const QRect area = event->rect();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        if (box.top() > area.bottom()) {
            break;
        }
        if (box.bottom() >= area.top()) {
            m_layoutCache.Keep(block);
        }
    }
    QPlainTextEdit::paintEvent(event);
}

void CEditView::KeepGlyphsOfNewLines(int position, int charsAdded) {
    // Called before the layout lays the new lines out: the glyphs it shapes
    // for them stay, so their first paint does not shape them again. Only the
    // last lines of a long change can be on screen.
    if (charsAdded <= 0) {
        return;
    }
    const QTextBlock first = document()->findBlock(position);
    QTextBlock block = document()->findBlock(position + charsAdded);
    for (int n = 0; block.isValid() && n < kNewLinesKept; ++n) {
        m_layoutCache.Keep(block);
        if (block == first) {
            break;
        }
        block = block.previous();
    }
}

void CEditView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        InvalidateLines();
        m_wrapper.Reset();
        m_wrappedWidth = -1; // same width, other characters widths
        m_rewrapTimer->start();
    }
    QPlainTextEdit::changeEvent(event);
}

QMimeData* CEditView::createMimeDataFromSelection() const {
    // The text of the selected bytes: soft breaks are no characters of it.
    Settle();
    const QTextCursor cursor = textCursor();
    QString text;
    EditChange::TextWithoutSoftBreaks(m_map, cursor.selectionStart(), cursor.selectionEnd(), text,
                                      nullptr);
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

// ---------------------------------------------------------------- following

void CEditView::FollowAppend(int bytes, std::string_view text) {
    if (m_tail.Active() || BeginFollowing()) {
        if (!FollowQuietly(bytes, text)) {
            SyncWidget(); // the widget takes over from the bytes as they are now
        }
        return;
    }
    BeginScreenUpdate();
    RemoveFrontAndAppend(bytes, text);
    SetSel(kMaxPos, kMaxPos);
    ScrollCaret();
    EndScreenUpdate();
}

bool CEditView::BeginFollowing() {
    const QScrollBar* bar = verticalScrollBar();
    const QTextDocument* doc = document();
    const QTextCursor cursor = textCursor();
    const int blocks = doc->blockCount();
    // Nobody could tell the document from the screen: shown, not focused, no
    // caret drawn, no selection, at the bottom, every block one line, no
    // assistive technology reading the document.
    const bool unseen = isVisible() && !hasFocus() && !QAccessible::isActive() && m_batch == 0 &&
                        m_applying == 0 && viewport()->updatesEnabled() &&
                        !m_rewrapTimer->isActive() && !cursor.hasSelection() &&
                        cursor.position() == doc->characterCount() - 1 &&
                        getPaintContext().cursorPosition < 0 && extraSelections().isEmpty();
    const bool lines = bar->pageStep() > 0 && bar->maximum() == blocks - bar->pageStep() &&
                       doc->lineCount() == blocks && bar->value() > 0 &&
                       bar->value() <= bar->maximum();
    if (!unseen || !lines) {
        return false;
    }
    // The block before the last, laid out as every block is (the last one's
    // box also holds the bottom margin): its line gives every line's width
    // and height.
    const QTextBlock line = doc->lastBlock().previous();
    const qreal lineHeight = line.isValid() ? blockBoundingRect(line).height() : 0;
    const QTextLayout* layout = line.layout();
    if (layout == nullptr || layout->lineCount() != 1 || lineHeight <= 0) {
        return false;
    }
    FollowTail::Geometry geometry;
    geometry.font = doc->defaultFont();
    geometry.option = doc->defaultTextOption();
    geometry.margin = doc->documentMargin();
    geometry.lineWidth = layout->lineAt(0).width();
    geometry.lineHeight = lineHeight;
    geometry.pageLines = bar->pageStep();
    geometry.fitLines = static_cast<int>(viewport()->height() / lineHeight);
    if (blocks - bar->value() > geometry.fitLines) {
        return false; // the last line is not shown whole
    }
    m_tail.Start(geometry, blocks, bar->value());
    return true;
}

CEditView::Breaks CEditView::ReplaceInMap(int byteStart, int byteEnd, std::string_view bytes) {
    const EditChange c = Plan(byteStart, byteEnd, bytes);
    Breaks breaks;
    breaks.removed = FollowTail::BreaksIn(m_map, c.c0, c.c1);
    m_map.Replace(c.c0, c.c1, c.bytes, c.starts);
    breaks.added = FollowTail::BreaksIn(m_map, c.c0, c.c0 + static_cast<int>(c.starts.size()));
    m_tail.Changed(breaks.removed, breaks.added);
    return breaks;
}

bool CEditView::FollowQuietly(int bytes, std::string_view text) {
    const int oldTop = m_tail.TopLine();
    Breaks front;
    if (bytes > 0) {
        front = ReplaceInMap(0, std::min(bytes, m_map.Size()), {});
    }
    const Breaks back = ReplaceInMap(m_map.Size(), m_map.Size(), text);
    EmptyUndoBuffer();
    m_tail.ShowEnd();
    if (!m_tail.Prepare(m_map)) {
        return false;
    }
    m_repaint.ChangeBar([this] {
        QScrollBar* bar = verticalScrollBar();
        const QSignalBlocker quiet(bar); // the widget's own view stays where it is
        bar->setRange(0, std::max(0, m_tail.MaxTopLine()));
        bar->setValue(m_tail.TopLine());
    });
    // The change of the text's end began in the line that was last.
    const int firstChanged = m_tail.LineCount() - 1 - back.added;
    m_tail.Repaint(viewport(), oldTop - (front.removed - front.added), firstChanged,
                   oldTop <= front.removed);
    return true;
}

bool CEditView::IsRewrapPending() const {
    return m_rewrapTimer->isActive();
}

void CEditView::SyncWidget() {
    if (!m_tail.Active()) {
        return;
    }
    const int top = m_tail.TopLine();
    m_tail.Stop();
    ++m_applying;
    QTextCursor all(document());
    all.beginEditBlock();
    all.select(QTextCursor::Document);
    all.insertText(EditChange::WidgetText(m_map, 0, m_map.CharCount()));
    all.endEditBlock();
    --m_applying;
    InvalidateLines();
    PlaceCaret(m_map.Size());
    ensureCursorVisible();
    verticalScrollBar()->setValue(top); // the screen stays as it was
}

void CEditView::PaintFollowing(QPaintEvent* event) {
    // As the widget paints: clipped short of the right margin, the text pen.
    QPainter painter(viewport());
    const qreal x = contentOffset().x();
    const qreal widest = std::max<qreal>(viewport()->rect().width(),
                                         document()->documentLayout()->documentSize().width());
    const int maxX = static_cast<int>(x + widest - document()->documentMargin() + cursorWidth());
    QRect area = event->rect();
    area.setRight(std::min(area.right(), maxX));
    painter.setClipRect(area);
    painter.setPen(getPaintContext().palette.text().color());
    m_tail.Paint(painter, area, x);
}

bool CEditView::event(QEvent* event) {
    if (m_tail.Active() && FollowTail::NeedsWidget(*event)) {
        SyncWidget();
    }
    return QPlainTextEdit::event(event);
}

bool CEditView::viewportEvent(QEvent* event) {
    if (m_tail.Active() && FollowTail::NeedsWidget(*event)) {
        SyncWidget();
    }
    return QPlainTextEdit::viewportEvent(event);
}

bool CEditView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar() && m_tail.Active() && FollowTail::NeedsWidget(*event)) {
        SyncWidget();
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

} // namespace ruvo
