#pragma once
// The edit-view layer under both panes: a QPlainTextEdit whose text is kept as
// CP932 bytes, with the operations of a multi-line edit control expressed in
// byte positions.
//
// The view offers those operations and takes the widget's events, and hands
// the work to its helpers: ByteText keeps the bytes and the document that
// shows them in step, InputEvents carries the operator's keys, input method,
// paste and drop, FollowTail follows a stream without the document,
// ChangeRepaint repaints what a group of changes changed, ByteUndoStack holds
// the undo history.
//
// The bytes are the truth; the widget shows their decoded form, one widget
// character per CP932 character (ByteCharMap.h records which bytes each one
// covers): a double-byte character is two bytes and one widget character, CR
// LF is two bytes and one line break, and a lone CR or lone LF is one byte and
// one break. A byte that does not decode (a lead byte at the end of the text
// whose trail has not come yet, a stray trail byte, an unassigned pair) shows
// as one U+FFFD, so positions stay exact. The text reads as the whole text
// given at once would, however its bytes came (EditChange.h): a lead byte at
// the end of one piece pairs with a trail byte at the start of the next, and
// a CR and a following LF always form one break.
//
// Lines are displayed lines: the view wraps at its width (no horizontal scroll
// bar) and every line operation counts a wrapped line as several. Line
// operations read the widget's own layout (DisplayLines.h), so they always
// agree with what is shown. The layer wraps text it puts into the widget
// itself (SoftWrapper.h), at blanks or else anywhere: each displayed line
// becomes one widget block, ended by a soft break that stands for no byte. So
// the widget never has to lay out a block longer than one line (the display
// forms without line breaks would otherwise be one block of 100000
// characters, laid out whole at every update). Text the operator types into a
// line is wrapped by the widget within that line; a width change re-wraps
// everything shortly after. Soft breaks are invisible to the byte operations:
// copying leaves them out, and Delete / Backspace step over them.
//
// Edits the operator makes in the widget (typing, paste, cut, Delete) are
// carried back into the bytes: new characters are encoded to CP932 (a typed
// line break becomes CR LF; Ctrl+Enter breaks the line as Enter does). With
// SetInputAcceptsOnlyCp932(true) input that holds a character without a CP932
// form is refused whole with the system bell, so the text always has a byte
// form; a paste or drop refused for that also says why (inputRefused). With
// SetInputTakesJisForms(true) the JIS forms that input methods produce for a
// few characters enter as the characters CP932 writes for them (EditInput.h).
// Undo works on the bytes (ByteUndoStack.h; the widget's own undo is off), so
// undoing a deletion brings back exactly the bytes deleted, undecodable ones
// and lone line ends included. A change that cannot be undone (received data,
// SetWindowText) empties the undo history, since older steps would point at
// positions that no longer hold their text.
//
// A pane that follows a stream (FollowAppend) may leave the widget's document
// as it was while nobody can tell: the view is shown, has no focus, no
// selection and its caret at the end, and is scrolled to the bottom. Then only
// the bytes change, and the last screenful is drawn from them as the widget
// would draw it (FollowTail.h). Anything that needs the widget (input, focus,
// a resize, the scroll bar, a call here that reads lines or the selection)
// brings the document up to date first (SyncWidget).
//
// Positions beyond the text are clamped; nothing here fails. UI thread only.

#include "edit/ByteCharMap.h"
#include "edit/ByteText.h"
#include "edit/ByteUndoStack.h"
#include "edit/ChangeRepaint.h"
#include "edit/DisplayLines.h"
#include "edit/EditInput.h"
#include "edit/FollowTail.h"
#include "edit/InputEvents.h"
#include "edit/LineLayoutCache.h"

#include <QPlainTextEdit>

#include <cstddef>
#include <string>
#include <string_view>

class QKeyEvent;
class QMimeData;
class QTimer;

namespace ruvo {

class CEditView : public QPlainTextEdit {
    Q_OBJECT
public:
    // The largest positive 32-bit value: SetSel(kMaxPos, kMaxPos) puts the
    // caret after the last character.
    static constexpr int kMaxPos = 0x7FFFFFFF;
    static constexpr int kDefaultMargin = 10;
    // New lines whose glyphs are kept from their layout on (more than a pane shows).
    static constexpr int kNewLinesKept = 160;

    explicit CEditView(QWidget* parent = nullptr);
    ~CEditView() override;

    // ---- whole text ----
    std::string GetWindowText() const { return Map().Bytes(); }
    // Replaces the text; the old text, selection, caret and undo history go.
    void SetWindowText(std::string_view text);
    // Length in bytes; 0 exactly when the pane is empty.
    int GetWindowTextLength() const { return Map().Size(); }

    // ---- limit (in bytes; counts typed and pasted text) ----
    void LimitText(int chars) { m_input.SetLimit(chars); }
    int GetLimitText() const { return m_input.Limit(); }

    // ---- selection ----
    // Start and end byte positions, start <= end, end exclusive.
    void GetSel(int& start, int& end) const;
    // Positions beyond the end or negative stand for the end; either order.
    // A position inside a character (between the two bytes of a double-byte
    // character or of CR LF) moves to the character's start.
    void SetSel(int start, int end);
    void ScrollCaret();
    // Replaces the selection (or inserts at the caret); the caret ends after it.
    // canUndo false: received data, not put on the undo stack.
    void ReplaceSel(std::string_view text, bool canUndo = false);

    // ---- displayed lines ----
    // Line holding byte position pos; -1: the line of the selection's start.
    int LineFromChar(int pos = -1) const;
    // First byte position of displayed line n; -1 when n is past the last line;
    // n = -1: the caret's line.
    int LineIndex(int line = -1) const;
    // pos >= 0: length in bytes of the displayed line holding pos (break not
    // counted); -1 with no selection: the caret's line; -1 with a selection: the
    // unselected bytes on the lines the selection touches.
    int LineLength(int pos = -1) const;
    // Bytes of displayed line n without its break; empty past the last line.
    std::string GetLine(int line) const;
    // Number of displayed lines, at least 1.
    int GetLineCount() const;

    // ---- margins in pixels ----
    void SetMargins(int left, int right);

    // ---- undo (byte level; also bound to the standard undo/redo keys) ----
    bool CanUndo() const { return m_undo.CanUndo(); }
    bool CanRedo() const { return m_undo.CanRedo(); }
    void Undo();
    void Redo();
    void EmptyUndoBuffer() { m_undo.Clear(); }

    // The bytes themselves, without a copy.
    const std::string& Text() const { return Map().Bytes(); }

    // ---- received-data support for the display sinks ----
    // Inserts at the end without undo; the caret and selection stay.
    void AppendBytes(std::string_view text);
    // Removes exactly the first `bytes` bytes without undo; when the cut falls
    // inside a double-byte character its remaining byte begins the text.
    void RemoveFront(int bytes);
    // RemoveFront(bytes), then AppendBytes(text), as a pane that follows a
    // stream does it: the widget hears of the new size and repaints once, after
    // both (with the size between them the scroll bar would be drawn twice).
    void RemoveFrontAndAppend(int bytes, std::string_view text);
    // RemoveFrontAndAppend(bytes, text), then the caret to the end, scrolled
    // into view, the screen following once: what a pane that follows a
    // stream does with an update. The document may be left behind (above).
    void FollowAppend(int bytes, std::string_view text);
    // Brings the widget's document up to the bytes after FollowAppend left it.
    void SyncWidget() { m_tail.Sync(); }
    // Whether the document is behind the bytes (tests).
    bool IsFollowingQuietly() const { return m_tail.Active(); }
    // Whether the text waits to be wrapped anew for a new width (tests).
    bool IsRewrapPending() const;
    // SetWindowText for the display sinks: not announced as an outside
    // replacement (windowTextReplaced), so the sink keeps what it has pending.
    // caretAtEnd: the caret goes after the last character instead of before
    // the first (the top of the text is then never laid out for nothing).
    void SetWindowTextQuietly(std::string_view text, bool caretAtEnd = false);
    // Groups several changes into one widget update (layout runs once at
    // EndBatch). Calls nest.
    void BeginBatch();
    void EndBatch();
    // Groups changes so that the screen follows them once, at EndScreenUpdate,
    // drawing only what they changed there: lines that only moved are scrolled,
    // and the scroll bar is drawn only if it looks different (ChangeRepaint.h).
    // Calls nest; put batches inside, not around.
    void BeginScreenUpdate() { m_repaint.Begin(); }
    void EndScreenUpdate() { m_repaint.End(); }
    // Where the view's text starts in the whole text its display sink shows
    // (DisplaySink.h): the number of bytes that have left the view at the front
    // since the last replacement. Position p of the view is position
    // GetTextStart() + p of the whole text. Set by the sink; SetWindowText
    // resets it to 0.
    std::size_t GetTextStart() const { return m_textStart; }
    void SetTextStart(std::size_t start) { m_textStart = start; }

    // ---- input ----
    // Refuse (bell) typed, pasted or dropped characters without a CP932 form.
    void SetInputAcceptsOnlyCp932(bool on) { m_input.SetOnlyCp932(on); }
    bool InputAcceptsOnlyCp932() const { return m_input.OnlyCp932(); }
    // Take the JIS forms of input methods as the characters CP932 writes for
    // them (cp932::WithCp932Forms).
    void SetInputTakesJisForms(bool on) { m_input.SetJisForms(on); }

    // ---- mapping ----
    int WidgetPosFromByte(int bytePos) const { return Map().CharFromByte(bytePos); }
    int ByteFromWidgetPos(int widgetPos) const { return Map().ByteFromChar(widgetPos); }

signals:
    // SetWindowText was called by someone other than a display sink.
    void windowTextReplaced();
    // A paste or drop was refused whole for a character without a CP932 form;
    // reason is the CP932 status text that says so.
    void inputRefused(const std::string& reason);

protected:
    bool event(QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Input that goes through these is checked for the CP932 form and the limit;
    // the receive view filters further before calling them.
    void keyPressEvent(QKeyEvent* event) override;
    void contextMenuEvent(QContextMenuEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void changeEvent(QEvent* event) override;
    QMimeData* createMimeDataFromSelection() const override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    enum class UndoMode { Record, Clear, Keep };

    ChangeRepaint::Access RepaintAccess();
    FollowTail::Access FollowAccess();
    InputEvents::Access InputAccess();
    const ByteCharMap& Map() const { return m_text.Map(); }
    const DisplayLines& Lines() const { return m_text.Lines(); }
    void InvalidateLines() { m_text.InvalidateLines(); }
    void OnContentsChange(int position, int charsRemoved, int charsAdded);
    void RewrapAll();
    void ReplaceBytes(int byteStart, int byteEnd, std::string_view bytes, UndoMode mode);
    // Const readers that need the widget bring it up to date first.
    void Settle() const { const_cast<CEditView*>(this)->SyncWidget(); }
    void TakeUndoStep(const ByteUndoStack::Step& step, bool redo);
    void PlaceCaret(int bytePos) { Select(bytePos, bytePos); }
    void Select(int anchorByte, int caretByte);

    // First: the event handlers ask it, and children made below send events.
    FollowTail m_tail;
    ByteText m_text;
    ByteUndoStack m_undo;
    EditInput m_input;
    InputEvents m_inputEvents;
    std::size_t m_textStart = 0;
    int m_batch = 0;
    // A caret placed during a batch, applied when it ends (the layout is stale
    // until then): anchor and caret byte positions, -1 for none.
    int m_deferredAnchor = -1;
    int m_deferredCaret = -1;
    bool m_deferredScroll = false;
    QTimer* m_rewrapTimer;
    int m_wrappedWidth = -1;
    LineLayoutCache m_layoutCache; // the shaped glyphs of the lines painted last
    ChangeRepaint m_repaint;
};

} // namespace ruvo
