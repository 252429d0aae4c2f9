/*
 * Changes reach the text on two paths: calls made here write through m_text, while edits the
 * widget makes itself come back through OnContentsChange, where m_text.Writing() tells the two
 * apart. Callers speak in bytes; the map turns these into widget positions just before a cursor is
 * set, so the document has to be brought up to date by SyncWidget or Settle before then. While a
 * batch is open, caret moves, scrolling and re-wrapping are put off.
 */
#include "edit/EditView.h"

#include "edit/CaretBlinkTimeout.h"
#include "ui/PaneFont.h"

#include <QMimeData>
#include <QPaintEvent>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTimer>

#include <algorithm>

namespace ruvo {

// Members are built in declaration order, so FollowAccess runs before m_text and m_repaint exist.
// It may only take their address or capture them in lambdas that run later, not call them.
CEditView::CEditView(QWidget* parent)
    : QPlainTextEdit(parent), m_tail(FollowAccess()), m_text(*this), m_inputEvents(InputAccess()),
      m_rewrapTimer(new QTimer(this)), m_repaint(RepaintAccess()) {
    // Width changes come in bursts while a window is resized: wrap once after.
    m_rewrapTimer->setSingleShot(true);
    // Starting a running timer begins its 40 ms anew: resizes at 0, 20 and 50 ms give one wrap at
    // about 90 ms.
    m_rewrapTimer->setInterval(40);
    connect(m_rewrapTimer, &QTimer::timeout, this, [this] {
        if (static_cast<int>(m_text.WrapWidth()) != m_wrappedWidth) {
            RewrapAll();
        }
    });
    document()->setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so that the wrap width does not change with the text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    // Virtual calls already reach this class here, so a font change can run changeEvent, which
    // uses m_text and starts m_rewrapTimer. Both must exist by now.
    setFont(PaneFont());
    SetMargins(kDefaultMargin, kDefaultMargin);
    connect(document(), &QTextDocument::contentsChange, this, &CEditView::OnContentsChange);
    // What the scroll bar is asked and where it moves ends following quietly.
    verticalScrollBar()->installEventFilter(this);
    connect(verticalScrollBar(), &QScrollBar::valueChanged, this,
            [this](int value) { m_tail.BarMoved(value); });
    CaretBlinkTimeout::Install(); // one for the application
}

CEditView::~CEditView() = default;

// ---------------------------------------------------------------- helpers' access

ChangeRepaint::Access CEditView::RepaintAccess() {
    ChangeRepaint::Access access;
    access.viewport = viewport();
    access.scrollBar = verticalScrollBar();
    access.document = document();
    // The functions behind several of these lambdas are protected in QPlainTextEdit, so a helper
    // can reach them only through this class.
    access.firstVisibleBlock = [this] { return firstVisibleBlock(); };
    access.blockRect = [this](const QTextBlock& block) {
        return blockBoundingGeometry(block).translated(contentOffset());
    };
    // These are widget positions with the anchor first, which may be the larger one. The selection
    // given to InputEvents is in bytes and ordered.
    access.selection = [this] {
        const QTextCursor cursor = textCursor();
        return std::pair<int, int>(cursor.anchor(), cursor.position());
    };
    return access;
}

FollowTail::Access CEditView::FollowAccess() {
    FollowTail::Access access;
    access.view = this;
    access.text = &m_text;
    // In each of these three states the document is in the middle of a change or still wrapped for
    // an old width.
    access.idle = [this] { return m_batch == 0 && !m_text.Writing() && !IsRewrapPending(); };
    access.blockHeight = [this](const QTextBlock& block) {
        return blockBoundingRect(block).height();
    };
    access.contentOffset = [this] { return contentOffset(); };
    access.paintContext = [this] { return getPaintContext(); };
    access.changeBar = [this](const std::function<void()>& change) { m_repaint.ChangeBar(change); };
    access.caretToEnd = [this] {
        PlaceCaret(Map().Size());
        ensureCursorVisible();
    };
    return access;
}

InputEvents::Access CEditView::InputAccess() {
    InputEvents::Access access;
    access.view = this;
    // This calls into m_text, which works because m_text is declared before m_inputEvents and so
    // is already built.
    access.map = &Map();
    access.rules = &m_input;
    access.selection = [this] {
        std::pair<int, int> sel;
        GetSel(sel.first, sel.second);
        return sel;
    };
    access.undo = [this](bool redo) { redo ? Redo() : Undo(); };
    access.canUndo = [this](bool redo) { return redo ? CanRedo() : CanUndo(); };
    access.refused = [this](const std::string& reason) { emit inputRefused(reason); };
    // The base class is named on purpose: the overrides in this class hand the same events to
    // m_inputEvents, so an unqualified call would come straight back.
    access.keyPress = [this](QKeyEvent* event) { QPlainTextEdit::keyPressEvent(event); };
    access.inputMethod = [this](QInputMethodEvent* e) { QPlainTextEdit::inputMethodEvent(e); };
    access.insert = [this](const QMimeData* source) { QPlainTextEdit::insertFromMimeData(source); };
    return access;
}

// ---------------------------------------------------------------- changes

void CEditView::RewrapAll() {
    SyncWidget();
    if (m_batch > 0) {
        m_rewrapTimer->start(); // not in the middle of a batch: a little later
        return;
    }
    m_wrappedWidth = static_cast<int>(m_text.WrapWidth());
    if (Map().CharCount() == 0) {
        return;
    }
    // Anchor, caret and top line are held as bytes because soft breaks shift widget positions. In
    // single-byte text wrapped every 80 characters, byte 100 is widget position 101; wrapped every
    // 40, it is 102.
    const int anchor = ByteFromWidgetPos(textCursor().anchor());
    const int caret = ByteFromWidgetPos(textCursor().position());
    const int topByte = ByteFromWidgetPos(firstVisibleBlock().position());
    m_text.Rewrap();
    Select(anchor, caret);
    const QTextBlock top = document()->findBlock(WidgetPosFromByte(topByte));
    if (top.isValid()) {
        // The scroll bar of a QPlainTextEdit counts lines, and after the re-wrap each displayed
        // line is a block, so the block number serves as its value.
        verticalScrollBar()->setValue(top.blockNumber());
    }
}

// Common path for replacing one byte range. Record stores a step, Clear empties the history, and
// Keep leaves it alone for undo and redo, which have already moved within it.
void CEditView::ReplaceBytes(int byteStart, int byteEnd, std::string_view bytes, UndoMode mode) {
    SyncWidget();
    const int size = Map().Size();
    // With 10 bytes, [8, 20) becomes [8, 10), [12, 15) becomes an insertion at 10, and an end
    // before the start becomes an insertion at the start.
    byteStart = std::clamp(byteStart, 0, size);
    byteEnd = std::clamp(byteEnd, byteStart, size);
    ByteUndoStack::Step step{byteStart, {}, std::string(bytes), false};
    if (mode == UndoMode::Record) {
        // The old bytes have to be copied before Replace drops them; the other modes save this
        // copy.
        step.removed = Map().Bytes().substr(static_cast<std::size_t>(byteStart),
                                            static_cast<std::size_t>(byteEnd - byteStart));
    }
    m_text.Replace(byteStart, byteEnd, bytes);
    if (mode == UndoMode::Record) {
        m_undo.Record(std::move(step));
    } else if (mode == UndoMode::Clear) {
        EmptyUndoBuffer();
    }
}

// Qt reports every document change here, including those m_text writes. Lines, repaint and glyphs
// are served for both kinds, but only the widget's own edits are carried into the bytes and
// recorded, since callers of m_text see to the history themselves.
void CEditView::OnContentsChange(int position, int charsRemoved, int charsAdded) {
    InvalidateLines();
    m_repaint.Changed(position, charsRemoved, charsAdded);
    // Before the layout lays the new lines out: the glyphs it shapes stay.
    m_layoutCache.KeepNew(*document(), position, charsAdded, kNewLinesKept);
    if (m_text.Writing()) {
        return;
    }
    // The widget changed by itself (typing, paste, cut, Delete).
    ByteUndoStack::Step step = m_text.TakeWidgetEdit(position, charsRemoved, m_input);
    // Qt also reports pure format changes; a step without bytes would be an undo that does
    // nothing.
    if (!step.removed.empty() || !step.added.empty()) {
        m_undo.Record(std::move(step));
    }
}

// ---------------------------------------------------------------- whole text

void CEditView::SetWindowText(std::string_view text) {
    SetWindowTextQuietly(text);
    // Emitted last, so a slot finds the new text, the emptied history and the new caret or its
    // deferred position.
    emit windowTextReplaced();
}

void CEditView::SetWindowTextQuietly(std::string_view text, bool caretAtEnd) {
    SyncWidget(); // the change is planned against what the widget shows
    m_textStart = 0;
    m_text.Replace(0, Map().Size(), text);
    EmptyUndoBuffer();
    PlaceCaret(caretAtEnd ? Map().Size() : 0);
}

// ---------------------------------------------------------------- selection

void CEditView::GetSel(int& start, int& end) const {
    // Answered without SyncWidget, so asking for the selection does not end quiet following. The
    // cursor cannot be used here, as it belongs to a document that is behind the map.
    if (m_tail.Active()) {
        start = end = Map().Size(); // following: the caret is at the end
        return;
    }
    const QTextCursor cursor = textCursor();
    start = ByteFromWidgetPos(cursor.selectionStart());
    end = ByteFromWidgetPos(cursor.selectionEnd());
}

void CEditView::SetSel(int start, int end) {
    const int size = Map().Size();
    // With 100 bytes, (kMaxPos, kMaxPos) and (100, -1) both mean the end, while (90, -1) selects
    // the last 10 bytes and goes on below.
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
    // The two are not swapped: with 100 bytes, (150, 20) puts the anchor at 100 and the caret at
    // 20.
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

void CEditView::Select(int anchorByte, int caretByte) {
    SyncWidget();
    if (m_batch > 0) {
        // Kept as bytes and converted only in EndBatch, so they refer to the text as it stands
        // then. A later call in the same batch replaces them.
        m_deferredAnchor = anchorByte;
        m_deferredCaret = caretByte;
        return;
    }
    QTextCursor cursor(document());
    cursor.setPosition(WidgetPosFromByte(anchorByte));
    // The first setPosition moves anchor and caret together; KeepAnchor then moves the caret
    // alone. Equal bytes leave a bare caret.
    cursor.setPosition(WidgetPosFromByte(caretByte), QTextCursor::KeepAnchor);
    setTextCursor(cursor);
}

void CEditView::ReplaceSel(std::string_view text, bool canUndo) {
    int start = 0, end = 0;
    GetSel(start, end);
    ReplaceBytes(start, end, text, canUndo ? UndoMode::Record : UndoMode::Clear);
    // Counted from the start, whatever was removed: replacing [5, 9) with 3 bytes puts the caret
    // at 8.
    PlaceCaret(start + static_cast<int>(text.size()));
}

// ---------------------------------------------------------------- received data

void CEditView::AppendBytes(std::string_view text) {
    const int size = Map().Size();
    ReplaceBytes(size, size, text, UndoMode::Clear);
}

void CEditView::RemoveFront(int bytes) {
    if (bytes > 0) {
        // A count beyond the text is clamped in ReplaceBytes and empties it.
        ReplaceBytes(0, bytes, {}, UndoMode::Clear);
    }
}

void CEditView::RemoveFrontAndAppend(int bytes, std::string_view text) {
    // With only one end to change, a single replacement is enough; ReplaceFrontAndEnd is for
    // changes at both.
    if (text.empty() || bytes <= 0) {
        RemoveFront(bytes);
        AppendBytes(text);
        return;
    }
    SyncWidget();
    m_text.ReplaceFrontAndEnd(bytes, text);
    EmptyUndoBuffer();
}

void CEditView::FollowAppend(int bytes, std::string_view text) {
    // True means the tail took the update itself. Otherwise the document is changed below, with
    // text, caret and scrolling in one screen update.
    if (m_tail.Append(bytes, text)) {
        EmptyUndoBuffer(); // what was received cannot be undone
        return;
    }
    BeginScreenUpdate();
    RemoveFrontAndAppend(bytes, text);
    // Must follow the append, because kMaxPos is clamped to the size at the time of the call.
    SetSel(kMaxPos, kMaxPos);
    ScrollCaret();
    EndScreenUpdate();
}

void CEditView::BeginBatch() {
    // Done before the edit block opens, so that catching up is not part of the group.
    SyncWidget();
    if (m_batch++ == 0) {
        m_text.BeginEditBlock();
    }
}

void CEditView::EndBatch() {
    // Only the outermost call ends the block; one without a matching BeginBatch does nothing.
    if (m_batch > 0 && --m_batch == 0) {
        // The block ends first because caret and scrolling need the finished layout. m_batch is 0
        // by now, so Select applies the position instead of deferring it again, and scrolling
        // comes last to show the caret where it ends up.
        m_text.EndEditBlock();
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

bool CEditView::IsRewrapPending() const {
    return m_rewrapTimer->isActive();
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

// ---------------------------------------------------------------- lines

int CEditView::LineFromChar(int pos) const {
    Settle();
    // LineOf takes a widget position and LineOfByte a byte position, so the cursor's value goes to
    // the first and pos to the second.
    return pos < 0 ? Lines().LineOf(textCursor().selectionStart()) : Lines().LineOfByte(pos);
}

int CEditView::LineIndex(int line) const {
    Settle();
    return Lines().FirstByte(line < 0 ? Lines().LineOf(textCursor().position()) : line);
}

int CEditView::LineLength(int pos) const {
    Settle();
    if (pos >= 0) {
        return Lines().ByteLength(Lines().LineOfByte(pos));
    }
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        return Lines().ByteLength(Lines().LineOf(cursor.position()));
    }
    // With "ab" unselected before the selection on its first line and "xyz" after it on its last,
    // the result is 5.
    return Lines().UnselectedBytes(cursor.selectionStart(), cursor.selectionEnd());
}

std::string CEditView::GetLine(int line) const {
    Settle();
    return Lines().Bytes(line);
}

int CEditView::GetLineCount() const {
    Settle();
    return Lines().Count();
}

// ---------------------------------------------------------------- margins

void CEditView::SetMargins(int left, int right) {
    SyncWidget();
    left = std::max(0, left);
    right = std::max(0, right);
    // The document margin gives both sides; a wider side gets the rest as a
    // viewport margin.
    const int common = std::min(left, right);
    // For left 10 and right 4 the document margin is 4 on both sides, and the viewport margin adds
    // 6 on the left and 0 on the right.
    document()->setDocumentMargin(common);
    setViewportMargins(left - common, 0, right - common, 0);
    InvalidateLines();
    m_rewrapTimer->start();
}

// ---------------------------------------------------------------- events

void CEditView::keyPressEvent(QKeyEvent* event) {
    m_inputEvents.KeyPress(event);
}

void CEditView::inputMethodEvent(QInputMethodEvent* event) {
    m_inputEvents.InputMethod(event);
}

bool CEditView::canInsertFromMimeData(const QMimeData* source) const {
    return source->hasText() && QPlainTextEdit::canInsertFromMimeData(source);
}

void CEditView::insertFromMimeData(const QMimeData* source) {
    m_inputEvents.Insert(source);
}

void CEditView::contextMenuEvent(QContextMenuEvent* event) {
    m_inputEvents.ContextMenu(*event);
}

QMimeData* CEditView::createMimeDataFromSelection() const {
    Settle();
    return m_inputEvents.Copied();
}

void CEditView::resizeEvent(QResizeEvent* event) {
    // Line numbers depend on the width, so they are dropped before the base class lays the text
    // out anew.
    InvalidateLines();
    QPlainTextEdit::resizeEvent(event);
    m_rewrapTimer->start();
}

void CEditView::paintEvent(QPaintEvent* event) {
    // When the tail has drawn the area the base class must not paint, as it would draw the older
    // document over it.
    if (m_tail.Paint(event->rect())) {
        return;
    }
    // The lines about to be drawn keep their glyphs, so that the next paint of
    // an unchanged line does not shape it again.
    const QPointF offset = contentOffset();
    m_layoutCache.KeepPainted(firstVisibleBlock(), event->rect(), [&](const QTextBlock& block) {
        return blockBoundingGeometry(block).translated(offset);
    });
    QPlainTextEdit::paintEvent(event);
}

void CEditView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        InvalidateLines();
        m_text.ResetWrap();
        // Makes the timer's width comparison fail; otherwise the text would keep the line ends
        // worked out for the old font.
        m_wrappedWidth = -1; // same width, other characters widths
        m_rewrapTimer->start();
    }
    QPlainTextEdit::changeEvent(event);
}

bool CEditView::event(QEvent* event) {
    // The tail hears of the event before the base class acts on it, so the document can be caught
    // up first. Viewport and scroll bar events do not pass through here, hence the two hooks
    // below.
    m_tail.Before(*event);
    return QPlainTextEdit::event(event);
}

bool CEditView::viewportEvent(QEvent* event) {
    m_tail.Before(*event);
    return QPlainTextEdit::viewportEvent(event);
}

bool CEditView::eventFilter(QObject* watched, QEvent* event) {
    if (watched == verticalScrollBar()) {
        // Before has no say in whether the event goes on: it is passed to the base class either
        // way.
        m_tail.Before(*event);
    }
    return QPlainTextEdit::eventFilter(watched, event);
}

} // namespace ruvo
