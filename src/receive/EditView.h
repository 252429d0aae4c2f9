#pragma once
// The edit-view layer under both panes: a QPlainTextEdit whose text is kept as
// CP932 bytes, with the operations of a multi-line edit control expressed in
// byte positions.
//
// How it works. The bytes (m_text) are the truth; the widget shows their
// decoded form. Every byte either starts a widget character (one UTF-16 unit)
// or continues the one before it: a double-byte character is two bytes and one
// widget character, CR LF is two bytes and one widget line break, and a lone CR
// or lone LF is one byte and one break. A byte that does not decode (a lead byte
// cut off at the end of an inserted piece, a stray trail byte, an unassigned
// pair) shows as one U+FFFD, so positions stay exact. Pieces are decoded on
// their own: a lead byte at the end of one ReplaceSel never pairs with the
// first byte of the next (except that a CR and a following LF always form one
// break). The byte <-> widget mapping keeps one "starts a character" flag per
// byte and a count per block of bytes, so appends and trims at the front cost
// only the bytes they touch.
//
// Lines are displayed lines: the view wraps at its width (no horizontal scroll
// bar) and every line operation counts a wrapped line as several. Line
// operations lay out the document as far as they need.
//
// Edits the operator makes in the widget (typing, paste, Delete, undo) are
// carried back into the bytes: new characters are encoded to CP932 (a typed
// line break becomes CR LF). With SetInputAcceptsOnlyCp932(true) characters
// that have no CP932 form are refused with the system bell, so the text always
// has a byte form.
//
// Positions beyond the text are clamped; nothing here fails. UI thread only.

#include <QPlainTextEdit>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

class QMimeData;

namespace ruvo {

class CEditView : public QPlainTextEdit {
    Q_OBJECT
public:
    // The largest positive 32-bit value: SetSel(kMaxPos, kMaxPos) puts the
    // caret after the last character.
    static constexpr int kMaxPos = 0x7FFFFFFF;
    static constexpr int kDefaultMargin = 10;

    explicit CEditView(QWidget* parent = nullptr);
    ~CEditView() override;

    // ---- whole text ----
    std::string GetWindowText() const;
    // Replaces the text; the old text, selection, caret and undo history go.
    void SetWindowText(std::string_view text);
    // Length in bytes; 0 exactly when the pane is empty.
    int GetWindowTextLength() const;

    // ---- limit (in bytes; counts typed and pasted text) ----
    void LimitText(int chars);
    int GetLimitText() const { return m_limit; }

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

    // ---- received-data support for the display sinks ----
    // Removes the first `bytes` bytes without undo (rounded down to a character
    // start); the selection keeps pointing at the same characters.
    void RemoveFront(int bytes);
    // Index into the channel's received data of the byte shown by the view's
    // first display cell: how many received bytes have left the view at the
    // front. Set by the sink; reset to 0 by SetWindowText.
    std::size_t GetFirstDataIndex() const { return m_firstDataIndex; }
    void SetFirstDataIndex(std::size_t index) { m_firstDataIndex = index; }

    // ---- input ----
    // Refuse (bell) typed, pasted or dropped characters without a CP932 form.
    void SetInputAcceptsOnlyCp932(bool on) { m_onlyCp932 = on; }
    bool InputAcceptsOnlyCp932() const { return m_onlyCp932; }
    // True when every character of the text has a CP932 form.
    static bool HasCp932Form(const QString& text);

    // ---- mapping ----
    int WidgetPosFromByte(int bytePos) const;
    int ByteFromWidgetPos(int widgetPos) const;

    // The font both panes use: "MS PGothic", then "IPAPGothic", then the default.
    static QFont PaneFont();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool canInsertFromMimeData(const QMimeData* source) const override;
    void insertFromMimeData(const QMimeData* source) override;

private:
    class ByteMap;
    void OnContentsChange(int position, int charsRemoved, int charsAdded);
    void ReplaceBytes(int byteStart, int byteEnd, std::string_view bytes, bool canUndo);
    bool RefuseInput(const QString& text);

    std::string m_text;
    ByteMap* m_map;
    int m_limit;
    std::size_t m_firstDataIndex = 0;
    bool m_onlyCp932 = false;
    int m_applying = 0; // > 0 while the layer itself changes the widget
};

} // namespace ruvo
