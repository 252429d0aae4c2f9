/*
 * Keeps a CP932 byte string as the master copy of a text and shows it in a Qt plain text widget,
 * so that callers count positions in bytes while Qt counts characters. m_units ties the two
 * together: it holds the first byte of each widget character, shifted by m_unitShift, and a soft
 * break put in for wrapping is a character of zero bytes. An edit from the program is planned as a
 * Change, committed to the bytes and the map, then drawn in the widget. An edit made in the widget
 * comes back through OnContentsChange, which turns it into bytes and corrects the widget where
 * those read differently. m_applying tells the two directions apart, and undo records, selection
 * and line queries work on bytes as well.
 */
#include "ui/EditView.h"

#include "ui/CaretBlinkTimeout.h"
#include "ui/Cp932Codec.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QContextMenuEvent>
#include <QFont>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QPaintEvent>
#include <QPlainTextDocumentLayout>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextLayout>
#include <QTimer>

#include <cmath>

#include <algorithm>

namespace ruvo {

namespace {

// Rebase the stored character starts before they could overflow.
constexpr std::int32_t kShiftRebase = 1 << 30;

} // namespace

// A replacement of a range of characters planned against the current text.
// The range is widened so that the new bytes read the way the whole text
// would: a cut character is re-decoded from its remaining bytes, and a lone CR
// before or a lone LF after the range is taken in, so that CR LF always forms
// one break. The characters the widget already shows at both ends (such a CR
// or LF, the unchanged start of a re-wrapped line) are kept.
struct CEditView::Change {
    int b0 = 0, b1 = 0;               // byte range replaced
    std::string bytes;                // its new bytes
    int u0 = 0, u1 = 0;               // character range replaced
    QString widget;                   // the new characters ('\n' for breaks)
    // Runs parallel to widget, one entry per character; a soft break repeats the start of the
    // character after it, which is what gives it a length of zero bytes.
    std::vector<std::int32_t> starts; // first byte of each, relative to b0
    int keepHead = 0, keepTail = 0;   // characters of widget already shown
};

namespace {

// Decodes the pieces one after the other, each on its own, except that a CR
// ending one piece and an LF starting the next form one break.
void DecodePieces(std::initializer_list<std::string_view> pieces, QString& out,
                  std::vector<std::int32_t>& starts) {
    // Offset of the current piece from the start of the first one. For the pieces "a\r" and "\nb"
    // the starts come out as 0, 1 and 3: the LF at 2 belongs to the break that starts at 1.
    std::int32_t base = 0;
    bool endsWithCr = false;
    for (std::string_view piece : pieces) {
        if (piece.empty()) {
            // An empty piece must not touch endsWithCr, or a CR and an LF with nothing between
            // them would no longer join.
            continue;
        }
        if (endsWithCr && piece[0] == '\n') {
            // The CR has already produced the break, so the LF is skipped and the rest starts one
            // byte further on. Having no start of its own, the LF falls into the CR's character,
            // which then spans two bytes.
            cp932::DecodePiece(piece.substr(1), out, starts, base + 1);
        } else {
            cp932::DecodePiece(piece, out, starts, base);
        }
        endsWithCr = piece.back() == '\r';
        base += static_cast<std::int32_t>(piece.size());
    }
}

} // namespace

CEditView::CEditView(QWidget* parent)
    : QPlainTextEdit(parent), m_limit(kMaxPos), m_rewrapTimer(new QTimer(this)) {
    // Width changes come in bursts while a window is resized: wrap once after.
    m_rewrapTimer->setSingleShot(true);
    m_rewrapTimer->setInterval(40);
    connect(m_rewrapTimer, &QTimer::timeout, this, [this] {
        // A resize that changed the height alone leaves the width as it was and needs no new
        // wrapping.
        if (static_cast<int>(WrapWidth()) != m_wrappedWidth) {
            RewrapAll();
        }
    });
    // The widget's own undo would restore characters, not bytes, and would also undo the program's
    // edits and the soft breaks. Undo and Redo below work from byte records instead.
    document()->setUndoRedoEnabled(false);
    setLineWrapMode(QPlainTextEdit::WidgetWidth);
    setWordWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Always shown, so that the wrap width does not change with the text.
    setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    setFont(PaneFont());
    SetMargins(kDefaultMargin, kDefaultMargin);
    // Connected after the font and the margins are set, while the document is still empty and
    // agrees with the empty byte string.
    connect(document(), &QTextDocument::contentsChange, this, &CEditView::OnContentsChange);
    CCaretBlinkTimeout::Install(); // one for the application
}

CEditView::~CEditView() = default;

QFont CEditView::PaneFont() {
    QFont font;
    font.setFamilies({QStringLiteral("MS PGothic"), QStringLiteral("IPAPGothic")});
    // Hinting makes the first drawing of each ideograph several times dearer;
    // received text can bring thousands of them at once.
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

// ---------------------------------------------------------------- mapping

int CEditView::UnitByte(int unit) const {
    // The position past the last character maps to the text's size, so UnitByte(k + 1) -
    // UnitByte(k) is the byte length of the last character too.
    if (unit >= UnitCount()) {
        return static_cast<int>(m_text.size());
    }
    return m_units[static_cast<std::size_t>(unit)] - m_unitShift;
}

// Decodes the character from its bytes instead of asking the widget, which may already show a
// later state. Hard and soft breaks both come back as U+2029, the form QTextCursor::selectedText
// uses, so the two can be compared directly.
QChar CEditView::UnitChar(int unit) const {
    const int b = UnitByte(unit);
    const int e = UnitByte(unit + 1);
    if (e == b) {
        return QChar(QChar::ParagraphSeparator); // a soft break
    }
    return cp932::DecodeUnit(std::string_view(m_text).substr(static_cast<std::size_t>(b),
                                                             static_cast<std::size_t>(e - b)));
}

int CEditView::WidgetPosFromByte(int bytePos) const {
    if (bytePos <= 0) {
        // The first character, after any soft break that stands before it.
        int k = 0;
        while (k < UnitCount() && UnitByte(k) == 0 && IsSoftBreak(k)) {
            ++k;
        }
        return k;
    }
    if (bytePos >= static_cast<int>(m_text.size())) {
        return UnitCount();
    }
    // Finds the last character that starts at or before the byte. A position in the middle of a
    // two-byte character gives that character, and where a soft break shares its start with the
    // next character, the character after the break wins.
    auto it = std::upper_bound(m_units.begin(), m_units.end(), bytePos + m_unitShift);
    return static_cast<int>(it - m_units.begin()) - 1;
}

int CEditView::ByteFromWidgetPos(int widgetPos) const {
    return UnitByte(std::clamp(widgetPos, 0, UnitCount()));
}

// ---------------------------------------------------------------- changes

bool CEditView::IsSoftBreak(int unit) const {
    // Two neighbours with the same first byte mean that the first of them owns no bytes.
    return unit >= 0 && unit < UnitCount() && UnitByte(unit) == UnitByte(unit + 1);
}

// Walks back to just after the nearest break, hard or soft, and so finds the start of the wrapped
// line. Looking at a character's first byte is enough: CR LF starts with CR, and a lead byte is
// neither CR nor LF.
int CEditView::LineStartUnit(int unit) const {
    int k = std::min(unit, UnitCount()) - 1;
    while (k >= 0) {
        if (IsSoftBreak(k)) {
            break;
        }
        const char b = m_text[static_cast<std::size_t>(UnitByte(k))];
        if (b == '\r' || b == '\n') {
            break;
        }
        --k;
    }
    return k + 1;
}

// Turns a byte range into whole characters. With the bytes 82 A0 41 shown as two characters, an
// insertion at byte 1 cuts the first one: u0 is 0, head is 82, u1 becomes 1 and tail is A0, so
// bytes 0 to 2 are replaced by 82, the new bytes and A0. Nothing is changed yet; Commit and
// ApplyToWidget carry the plan out.
CEditView::Change CEditView::Plan(int byteStart, int byteEnd, std::string_view bytes) const {
    const int size = static_cast<int>(m_text.size());
    byteStart = std::clamp(byteStart, 0, size);
    byteEnd = std::clamp(byteEnd, byteStart, size);
    const int u0 = WidgetPosFromByte(byteStart);
    const std::string_view text(m_text);
    const std::string_view head = text.substr(static_cast<std::size_t>(UnitByte(u0)),
                                              static_cast<std::size_t>(byteStart - UnitByte(u0)));
    int u1 = UnitCount();
    std::string_view tail;
    if (byteEnd < size) {
        u1 = WidgetPosFromByte(byteEnd);
        if (UnitByte(u1) < byteEnd) {
            ++u1; // the cut character's remaining bytes stay, read on their own
            tail = text.substr(static_cast<std::size_t>(byteEnd),
                               static_cast<std::size_t>(UnitByte(u1) - byteEnd));
        }
    }
    return PlanUnits(u0, u1, head, bytes, tail);
}

// Takes a range that already lies on character boundaries, plus the bytes of cut characters to
// keep on either side. Head, bytes and tail are decoded as separate pieces, so a lead byte that
// ended an earlier append does not pair with a trail byte that begins the next one; CR and LF do
// join.
CEditView::Change CEditView::PlanUnits(int u0, int u1, std::string_view head,
                                       std::string_view bytes, std::string_view tail) const {
    const int size = static_cast<int>(m_text.size());
    Change c;
    c.u0 = u0;
    c.u1 = u1;
    c.b0 = UnitByte(u0);
    c.b1 = UnitByte(u1);
    // The last comparison makes sure the character before is a lone CR of one byte. A soft break
    // there would start at b0 itself, so it does not count.
    const bool prefixJoin = u0 > 0 && c.b0 > 0 &&
                            m_text[static_cast<std::size_t>(c.b0 - 1)] == '\r' &&
                            UnitByte(u0 - 1) == c.b0 - 1;
    if (prefixJoin) {
        --c.u0;
        --c.b0;
    }
    // The LF must be a character of its own, one byte long; a soft break standing at the same byte
    // fails the test.
    const bool suffixJoin = c.b1 < size && m_text[static_cast<std::size_t>(c.b1)] == '\n' &&
                            u1 < UnitCount() && UnitByte(u1 + 1) == c.b1 + 1;
    if (suffixJoin) {
        ++c.u1;
        ++c.b1;
    }
    DecodePieces({prefixJoin ? "\r" : "", head, bytes, tail, suffixJoin ? "\n" : ""}, c.widget,
                 c.starts);
    c.bytes.reserve((prefixJoin ? 1 : 0) + head.size() + bytes.size() + tail.size() + 1);
    if (prefixJoin) {
        c.bytes.push_back('\r');
    }
    c.bytes.append(head).append(bytes).append(tail);
    if (suffixJoin) {
        c.bytes.push_back('\n');
    }
    c.keepHead = prefixJoin ? 1 : 0;
    // When CR x LF loses its x, the decoded text is a single break. keepHead already claims it, so
    // the widget's second break must not be kept as well and gets removed.
    c.keepTail = (suffixJoin && c.widget.size() > c.keepHead) ? 1 : 0;
    // A change that reaches the end of the text, as an append does, gets its soft breaks right
    // away. One further up gets none here and relies on the widget's own wrapping until the next
    // RewrapAll.
    if (c.u1 == UnitCount()) {
        WrapChange(c);
    }
    return c;
}

// ---------------------------------------------------------------- wrapping

qreal CEditView::WrapWidth() const {
    const qreal width = viewport()->width() - 2 * document()->documentMargin() - cursorWidth() - 2;
    return std::max<qreal>(width, 20);
}

qreal CEditView::Advance(QChar c) const {
    // The table and the metrics are made together and have to be dropped together, as changeEvent
    // does: metrics left from an old font would be renewed only when the table is empty. A
    // negative slot means not measured yet.
    if (m_advanceCache.empty()) {
        m_advanceCache.assign(0x10000, -1.0F);
        m_metrics.emplace(font());
    }
    // The ideographs all take one full width in a Japanese font; measuring each
    // of the thousands the text can hold would cost ~0.1 s the first time.
    const char16_t code = c.unicode();
    const bool ideograph = (code >= 0x4E00 && code <= 0x9FFF) || (code >= 0xF900 && code <= 0xFAFF);
    float& slot = m_advanceCache[ideograph ? 0x4E00 : code];
    if (slot < 0) {
        slot = static_cast<float>(m_metrics->horizontalAdvance(ideograph ? QChar(0x4E00) : c));
    }
    return slot;
}

// Puts a '\n' into chars where a line would grow past the wrap width and gives it the start of the
// character that follows, which marks it as a soft break. Expects chars without earlier soft
// breaks, as they would be taken for hard ones. Both callers strip or avoid them.
void CEditView::Wrap(QString& chars, std::vector<std::int32_t>& starts) const {
    const qreal width = WrapWidth();
    const qreal tab = std::max<qreal>(1, tabStopDistance());
    std::vector<int> breaks; // indexes of characters that begin a new line
    int lineStart = 0;
    int lastBlank = -1;
    qreal x = 0;
    const int n = static_cast<int>(chars.size());
    for (int i = 0; i < n; ++i) {
        const QChar c = chars[i];
        if (c == QLatin1Char('\n')) {
            lineStart = i + 1;
            lastBlank = -1;
            x = 0;
            continue;
        }
        const bool blank = c == QLatin1Char(' ') || c == QLatin1Char('\t');
        // A tab runs to the next stop: with stops 80 apart, x = 100 goes to 160.
        const qreal next =
            c == QLatin1Char('\t') ? (std::floor(x / tab) + 1) * tab : x + Advance(c);
        // Requiring i > lineStart leaves at least one character on a line, so one wider than the
        // view cannot produce an empty line in front of it.
        if (next > width && !blank && i > lineStart) {
            // Break after the last blank of the line, or else right here.
            const int at = lastBlank >= lineStart ? lastBlank + 1 : i;
            breaks.push_back(at);
            lineStart = at;
            lastBlank = -1;
            x = 0;
            // What moved down to the new line is measured again from x = 0. With width 50 and ten
            // per character, "ab cdef" overflows at e: the break goes to index 3, c and d give 20,
            // and e then brings x to 30.
            for (int k = at; k < i; ++k) {
                x = chars[k] == QLatin1Char('\t') ? (std::floor(x / tab) + 1) * tab
                                                  : x + Advance(chars[k]);
            }
            x = chars[i] == QLatin1Char('\t') ? (std::floor(x / tab) + 1) * tab : x + Advance(c);
            continue;
        }
        if (blank) {
            lastBlank = i; // trailing blanks may hang past the edge
        }
        x = next;
    }
    if (breaks.empty()) {
        return;
    }
    QString wrapped;
    wrapped.reserve(chars.size() + static_cast<qsizetype>(breaks.size()));
    std::vector<std::int32_t> wrappedStarts;
    wrappedStarts.reserve(starts.size() + breaks.size());
    std::size_t b = 0;
    for (int i = 0; i < n; ++i) {
        // The breaks were found in ascending order, so one pass over the characters places them.
        if (b < breaks.size() && breaks[b] == i) {
            wrapped.append(QLatin1Char('\n'));
            wrappedStarts.push_back(starts[static_cast<std::size_t>(i)]); // a soft break: no byte
            ++b;
        }
        wrapped.append(chars[i]);
        wrappedStarts.push_back(starts[static_cast<std::size_t>(i)]);
    }
    chars.swap(wrapped);
    starts.swap(wrappedStarts);
}

// Extends a plan that reaches the end of the text back to the start of its displayed line, so that
// a word growing by an append can move down whole. Bytes, starts and character range are widened
// alike, and keepHead is set anew to spare the widget what does not change.
void CEditView::WrapChange(Change& c) const {
    // The line the change starts in is wrapped again together with the new
    // text; what stands before the change in that line is already shown.
    const int line = LineStartUnit(c.u0);
    const int lineByte = UnitByte(line);
    QString chars;
    std::vector<std::int32_t> starts;
    chars.reserve(c.u0 - line + c.widget.size());
    starts.reserve(static_cast<std::size_t>(c.u0 - line) + c.starts.size());
    for (int k = line; k < c.u0; ++k) {
        chars.append(UnitChar(k));
        starts.push_back(UnitByte(k) - lineByte);
    }
    const int shown = c.u0 - line + c.keepHead; // characters the widget shows already
    chars.append(c.widget);
    for (std::int32_t s : c.starts) {
        // These starts counted from the old b0; the line's first byte is the new origin.
        starts.push_back(s + c.b0 - lineByte);
    }
    const QString before = chars.left(shown);
    Wrap(chars, starts);
    // Counts how far the wrapped result still equals what is on screen. If "aaa bbb" grows by
    // "ccc" and bbbccc has to move down, the first four characters stay and the widget is
    // rewritten from there on.
    int same = 0;
    while (same < shown && same < chars.size() && chars[same] == before[same]) {
        ++same;
    }
    c.bytes.insert(0, m_text, static_cast<std::size_t>(lineByte),
                   static_cast<std::size_t>(c.b0 - lineByte));
    c.b0 = lineByte;
    c.u0 = line;
    c.widget.swap(chars);
    c.starts.swap(starts);
    c.keepHead = same;
    c.keepTail = 0;
}

// Rebuilds the soft breaks of the whole text for the current width and font. The bytes do not
// change, so the selection and the top line are remembered as bytes and mapped back through the
// new map; undo records stay valid too.
void CEditView::RewrapAll() {
    if (m_batch > 0) {
        m_rewrapTimer->start(); // not in the middle of a batch: a little later
        return;
    }
    m_wrappedWidth = static_cast<int>(WrapWidth());
    if (m_units.empty()) {
        return;
    }
    QString chars;
    std::vector<std::int32_t> starts;
    chars.reserve(UnitCount());
    starts.reserve(m_units.size());
    for (int k = 0; k < UnitCount(); ++k) {
        // Old soft breaks are left out and hard ones handed on as '\n', the form Wrap looks for.
        if (!IsSoftBreak(k)) {
            const QChar c = UnitChar(k);
            chars.append(c == QChar::ParagraphSeparator ? QChar(QLatin1Char('\n')) : c);
            starts.push_back(UnitByte(k));
        }
    }
    Wrap(chars, starts);
    int anchor = 0, caret = 0;
    {
        const QTextCursor cursor = textCursor();
        anchor = ByteFromWidgetPos(cursor.anchor());
        caret = ByteFromWidgetPos(cursor.position());
    }
    const int topByte = ByteFromWidgetPos(firstVisibleBlock().position());
    // The map is exchanged only after the caret, anchor and top positions were turned into bytes,
    // as they refer to the old breaks.
    m_units.swap(starts);
    m_unitShift = 0;
    // Without this guard the replacement would come back through OnContentsChange as if the user
    // had typed the whole text.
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

void CEditView::Commit(const Change& c) {
    const int delta = static_cast<int>(c.bytes.size()) - (c.b1 - c.b0);
    m_text.replace(static_cast<std::size_t>(c.b0), static_cast<std::size_t>(c.b1 - c.b0), c.bytes);
    if (delta != 0) {
        if (c.u0 == 0) {
            // Every character after the range moves: move them all at once.
            m_unitShift -= delta;
        } else {
            // Has to run before the entries are inserted or erased below, because u1 is an index
            // into the old map.
            for (auto it = m_units.begin() + c.u1; it != m_units.end(); ++it) {
                *it += delta;
            }
        }
    }
    const int oldCount = c.u1 - c.u0;
    const int newCount = static_cast<int>(c.starts.size());
    if (newCount > oldCount) {
        m_units.insert(m_units.begin() + c.u1, static_cast<std::size_t>(newCount - oldCount), 0);
    } else if (newCount < oldCount) {
        m_units.erase(m_units.begin() + c.u0 + newCount, m_units.begin() + c.u1);
    }
    for (int i = 0; i < newCount; ++i) {
        // The shift is added since UnitByte takes it off again; it must be the value already
        // updated above.
        m_units[static_cast<std::size_t>(c.u0 + i)] =
            c.starts[static_cast<std::size_t>(i)] + c.b0 + m_unitShift;
    }
    if (m_unitShift > kShiftRebase || m_unitShift < -kShiftRebase) {
        for (auto& u : m_units) {
            u -= m_unitShift;
        }
        m_unitShift = 0;
    }
}

// Redraws the part of the plan between keepHead and keepTail. currentLength is how many characters
// the widget shows there now, which differs between a program edit and one the widget has already
// made itself.
void CEditView::ApplyToWidget(const Change& c, int currentLength) {
    ++m_applying;
    const int start = c.u0 + c.keepHead;
    QTextCursor cursor(document());
    cursor.setPosition(start);
    cursor.setPosition(start + currentLength, QTextCursor::KeepAnchor);
    const QString text = c.widget.mid(c.keepHead, c.widget.size() - c.keepHead - c.keepTail);
    if (text.isEmpty()) {
        cursor.removeSelectedText();
    } else {
        cursor.insertText(text);
    }
    --m_applying;
    InvalidateLines();
}

// The route of program edits. Record makes an undo step, Clear drops the undo history, and Keep
// leaves both stacks alone, as Undo and Redo need while they move a record themselves. Positions
// outside the text are clamped, and an end before the start becomes an empty range.
void CEditView::ReplaceBytes(int byteStart, int byteEnd, std::string_view bytes, UndoMode mode) {
    const int size = static_cast<int>(m_text.size());
    byteStart = std::clamp(byteStart, 0, size);
    byteEnd = std::clamp(byteEnd, byteStart, size);
    UndoRecord record{byteStart, {}, std::string(bytes), false};
    // The removed bytes must be copied before Commit overwrites them.
    if (mode == UndoMode::Record) {
        record.removed = m_text.substr(static_cast<std::size_t>(byteStart),
                                       static_cast<std::size_t>(byteEnd - byteStart));
    }
    const Change c = Plan(byteStart, byteEnd, bytes);
    Commit(c);
    ApplyToWidget(c, (c.u1 - c.u0) - c.keepHead - c.keepTail);
    if (mode == UndoMode::Record) {
        Record(std::move(record));
    } else if (mode == UndoMode::Clear) {
        EmptyUndoBuffer();
    }
}

void CEditView::OnContentsChange(int position, int charsRemoved, int /*charsAdded*/) {
    InvalidateLines();
    if (m_applying > 0) {
        return;
    }
    // The widget changed by itself (typing, paste, cut, Delete). The counts it
    // reports can be too wide (format changes); trim them against the bytes.
    const int oldCount = UnitCount();
    // The document counts its closing paragraph separator as a character; the map does not.
    const int newCount = document()->characterCount() - 1;
    int pos = position;
    int removed = charsRemoved;
    if (pos < 0 || pos > oldCount) {
        pos = 0;
        removed = oldCount;
    }
    removed = std::clamp(removed, 0, oldCount - pos);
    // The added count comes from the two lengths rather than from Qt's report, so the numbers
    // agree with the text actually there. If they cannot fit together, the whole text is compared.
    int added = newCount - (oldCount - removed);
    if (added < 0) {
        pos = 0;
        removed = oldCount;
        added = newCount;
    }
    QTextCursor cursor(document());
    cursor.setPosition(pos);
    cursor.setPosition(pos + added, QTextCursor::KeepAnchor);
    const QString now = cursor.selectedText();
    int head = 0;
    // Cuts away what is equal at both ends. If "abc" becomes "axbc" and Qt reports everything as
    // replaced, head is 1 and tail is 2, which leaves one character added at position 1 and none
    // removed.
    while (head < removed && head < added && now[head] == UnitChar(pos + head)) {
        ++head;
    }
    int tail = 0;
    // The bounds leave out what head has already matched, so no character counts twice: from "aa"
    // to "a", head takes one and tail none.
    while (tail < removed - head && tail < added - head &&
           now[added - 1 - tail] == UnitChar(pos + removed - 1 - tail)) {
        ++tail;
    }
    pos += head;
    removed -= head + tail;
    added -= head + tail;
    if (removed == 0 && added == 0) {
        return;
    }
    const int b0 = UnitByte(pos);
    const int b1 = UnitByte(pos + removed);
    // A typed break becomes CR LF here, and a character without a CP932 form becomes '?'.
    const std::string bytes = cp932::EncodeWidgetText(now.mid(head, added));
    UndoRecord record{
        b0, m_text.substr(static_cast<std::size_t>(b0), static_cast<std::size_t>(b1 - b0)), bytes,
        true};
    const Change c = PlanUnits(pos, pos + removed, {}, bytes, {});
    Commit(c);
    // The widget already shows the edit; correct it only where the bytes read
    // differently (a character without a form, a CR and LF that now join, a
    // line that wraps anew).
    const int currentLength = (c.u1 - c.u0) - c.keepHead - c.keepTail + added - removed;
    QTextCursor shown(document());
    shown.setPosition(c.u0 + c.keepHead);
    shown.setPosition(c.u0 + c.keepHead + currentLength, QTextCursor::KeepAnchor);
    QString expected = c.widget.mid(c.keepHead, c.widget.size() - c.keepHead - c.keepTail);
    // selectedText reports breaks as U+2029, while the plan holds '\n'.
    expected.replace(QLatin1Char('\n'), QChar(QChar::ParagraphSeparator));
    if (shown.selectedText() != expected) {
        ApplyToWidget(c, currentLength);
    }
    // Removing nothing but a soft break changes no byte, so it makes no undo step and leaves the
    // redo stack alone.
    if (!record.removed.empty() || !record.added.empty()) {
        Record(std::move(record));
    }
}

// ---------------------------------------------------------------- whole text

std::string CEditView::GetWindowText() const {
    return m_text;
}

void CEditView::SetWindowText(std::string_view text) {
    SetWindowTextQuietly(text);
    emit windowTextReplaced();
}

// Replaces everything without the windowTextReplaced signal, which SetWindowText adds. The undo
// history goes, since its positions refer to the old text.
void CEditView::SetWindowTextQuietly(std::string_view text, bool caretAtEnd) {
    m_textStart = 0;
    const Change c = Plan(0, static_cast<int>(m_text.size()), text);
    Commit(c);
    ApplyToWidget(c, (c.u1 - c.u0) - c.keepHead - c.keepTail);
    EmptyUndoBuffer();
    PlaceCaret(caretAtEnd ? static_cast<int>(m_text.size()) : 0);
}

int CEditView::GetWindowTextLength() const {
    return static_cast<int>(m_text.size());
}

// The limit counts bytes and is checked in AcceptsInsertion for keys, input methods and pasting;
// text set or appended by the program is not held to it. Zero or less stands for kMaxPos, which
// turns the check off.
void CEditView::LimitText(int chars) {
    m_limit = chars > 0 ? chars : kMaxPos;
}

// ---------------------------------------------------------------- selection

void CEditView::GetSel(int& start, int& end) const {
    const QTextCursor cursor = textCursor();
    start = ByteFromWidgetPos(cursor.selectionStart());
    end = ByteFromWidgetPos(cursor.selectionEnd());
}

void CEditView::SetSel(int start, int end) {
    const int size = static_cast<int>(m_text.size());
    if (start < 0) {
        // A negative start only drops the selection.
        QTextCursor cursor = textCursor();
        cursor.clearSelection();
        setTextCursor(cursor);
        return;
    }
    // SetSel(0, -1) therefore selects the whole text, with the caret at its end.
    if (end < 0 || end > size) {
        end = size;
    }
    start = std::min(start, size);
    Select(start, end);
}

void CEditView::ScrollCaret() {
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
    // Inside a batch the wish is kept in bytes and the last one wins; EndBatch maps it to widget
    // positions once the text is final.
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
    // The caret goes behind the new bytes. The length counts bytes, not characters.
    PlaceCaret(start + static_cast<int>(text.size()));
}

void CEditView::AppendBytes(std::string_view text) {
    const int size = static_cast<int>(m_text.size());
    ReplaceBytes(size, size, text, UndoMode::Clear);
}

void CEditView::RemoveFrontAndAppend(int bytes, std::string_view text) {
    // The quiet path below counts on a second edit to bring the widget up to date. With only one
    // of the two to do, that edit has to give its notices itself.
    if (text.empty() || bytes <= 0) {
        RemoveFront(bytes);
        AppendBytes(text);
        return;
    }
    {
        // Two edits, not one batch: a batch is reported as one change from its
        // first to its last position, the whole text, and every line's layout
        // would be made anew. The layout's own bookkeeping follows the first
        // edit as always; only its notices to the widget wait for the second.
        const QSignalBlocker quiet(document()->documentLayout());
        RemoveFront(bytes);
    }
    AppendBytes(text);
}

// A cut through a two-byte character leaves its second byte in the text, shown as a character of
// its own.
void CEditView::RemoveFront(int bytes) {
    if (bytes <= 0) {
        return;
    }
    ReplaceBytes(0, bytes, {}, UndoMode::Clear);
}

// Batches nest, and only the outermost pair opens and closes the edit block. The block belongs to
// the document, so the temporary cursor used here need not be the one that ends it.
void CEditView::BeginBatch() {
    if (m_batch++ == 0) {
        QTextCursor(document()).beginEditBlock();
    }
}

void CEditView::EndBatch() {
    // An EndBatch without a matching BeginBatch does nothing.
    if (m_batch > 0 && --m_batch == 0) {
        // Qt holds back contentsChange until the block closes, when the guards of the separate
        // edits are long released. Guarding again here keeps the collected change from being read
        // as typing.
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
        // Scrolling comes after the caret is placed, or the view would go to its old position.
        if (m_deferredScroll) {
            m_deferredScroll = false;
            ensureCursorVisible();
        }
    }
}

// ---------------------------------------------------------------- undo

void CEditView::Record(UndoRecord record) {
    m_redo.clear();
    if (!m_undo.empty() && m_undo.back().typing && record.typing) {
        UndoRecord& last = m_undo.back();
        const bool lastInserted = !last.added.empty();
        const bool breakTyped = record.added.find('\n') != std::string::npos;
        // "a" typed at byte 5 and "b" at byte 6 become one step "ab" at 5. A typed break starts a
        // new step, which the characters typed after it then join.
        if (record.removed.empty() && !record.added.empty() && lastInserted && !breakTyped &&
            last.pos + static_cast<int>(last.added.size()) == record.pos) {
            last.added += record.added; // typing on
            return;
        }
        if (record.added.empty() && !lastInserted) {
            if (record.pos == last.pos) { // Delete again
                last.removed += record.removed;
                return;
            }
            // Backspace moves towards the front: after a removal at byte 6, one of two bytes at 4
            // ends at 6, so its bytes go in front and the step starts at 4.
            if (record.pos + static_cast<int>(record.removed.size()) == last.pos) { // Backspace
                last.removed.insert(0, record.removed);
                last.pos = record.pos;
                return;
            }
        }
    }
    m_undo.push_back(std::move(record));
}

void CEditView::Undo() {
    if (m_undo.empty()) {
        return;
    }
    UndoRecord r = std::move(m_undo.back());
    m_undo.pop_back();
    // Keep mode leaves the stacks to this method. The range is measured by the added bytes,
    // because those are what the text holds now.
    ReplaceBytes(r.pos, r.pos + static_cast<int>(r.added.size()), r.removed, UndoMode::Keep);
    PlaceCaret(r.pos + static_cast<int>(r.removed.size()));
    // Once redone, the step returns to m_undo; with typing off, later keystrokes start a step of
    // their own instead of growing into it.
    r.typing = false;
    m_redo.push_back(std::move(r));
}

void CEditView::Redo() {
    if (m_redo.empty()) {
        return;
    }
    UndoRecord r = std::move(m_redo.back());
    m_redo.pop_back();
    ReplaceBytes(r.pos, r.pos + static_cast<int>(r.removed.size()), r.added, UndoMode::Keep);
    PlaceCaret(r.pos + static_cast<int>(r.added.size()));
    m_undo.push_back(std::move(r));
}

// Records name byte positions in the text as they left it, so a change that is not recorded has to
// empty both stacks.
void CEditView::EmptyUndoBuffer() {
    m_undo.clear();
    m_redo.clear();
}

// ---------------------------------------------------------------- lines

void CEditView::BuildLineCache() const {
    if (m_linesValid) {
        return;
    }
    auto* layout = qobject_cast<QPlainTextDocumentLayout*>(document()->documentLayout());
    m_blockFirstLine.clear();
    m_blockFirstLine.reserve(static_cast<std::size_t>(document()->blockCount()));
    int line = 0;
    for (QTextBlock block = document()->begin(); block.isValid(); block = block.next()) {
        m_blockFirstLine.push_back(line);
        if (layout != nullptr) {
            // Qt lays blocks out on demand; one that was not drawn yet could otherwise report no
            // lines.
            layout->ensureBlockLayout(block);
        }
        line += std::max(1, block.layout()->lineCount());
    }
    m_lineCount = std::max(1, line);
    m_linesValid = true;
}

int CEditView::LineOfWidgetPos(int widgetPos) const {
    BuildLineCache();
    QTextBlock block = document()->findBlock(widgetPos);
    if (!block.isValid()) {
        block = document()->lastBlock();
    }
    const std::size_t number = static_cast<std::size_t>(block.blockNumber());
    if (number >= m_blockFirstLine.size()) {
        return m_lineCount - 1;
    }
    const QTextLine line = block.layout()->lineForTextPosition(widgetPos - block.position());
    return m_blockFirstLine[number] + (line.isValid() ? line.lineNumber() : 0);
}

bool CEditView::WidgetLine(int line, int& start, int& end) const {
    BuildLineCache();
    if (line < 0 || line >= m_lineCount) {
        return false;
    }
    auto it = std::upper_bound(m_blockFirstLine.begin(), m_blockFirstLine.end(), line);
    const int number = static_cast<int>(it - m_blockFirstLine.begin()) - 1;
    const QTextBlock block = document()->findBlockByNumber(number);
    if (!block.isValid()) {
        return false;
    }
    const QTextLine textLine =
        block.layout()->lineAt(line - m_blockFirstLine[static_cast<std::size_t>(number)]);
    if (!textLine.isValid()) {
        start = end = block.position();
        return true;
    }
    start = block.position() + textLine.textStart();
    // The end stops before the line's break, so LineLength and GetLine leave the break's bytes
    // out.
    end = start + textLine.textLength();
    return true;
}

int CEditView::LineFromChar(int pos) const {
    if (pos < 0) {
        // A negative position asks for the line where the selection starts, or the caret's line if
        // nothing is selected.
        return LineOfWidgetPos(textCursor().selectionStart());
    }
    return LineOfWidgetPos(WidgetPosFromByte(pos));
}

int CEditView::LineIndex(int line) const {
    // A negative line means the line of the caret. The result is a byte position, or -1 when there
    // is no such line.
    if (line < 0) {
        line = LineOfWidgetPos(textCursor().position());
    }
    int start = 0, end = 0;
    if (!WidgetLine(line, start, end)) {
        return -1;
    }
    return ByteFromWidgetPos(start);
}

int CEditView::LineLength(int pos) const {
    auto lengthOfLine = [this](int line) {
        int start = 0, end = 0;
        if (!WidgetLine(line, start, end)) {
            return 0;
        }
        return ByteFromWidgetPos(end) - ByteFromWidgetPos(start);
    };
    if (pos >= 0) {
        return lengthOfLine(LineFromChar(pos));
    }
    const QTextCursor cursor = textCursor();
    if (!cursor.hasSelection()) {
        return lengthOfLine(LineOfWidgetPos(cursor.position()));
    }
    int firstStart = 0, firstEnd = 0, lastStart = 0, lastEnd = 0;
    WidgetLine(LineOfWidgetPos(cursor.selectionStart()), firstStart, firstEnd);
    WidgetLine(LineOfWidgetPos(cursor.selectionEnd()), lastStart, lastEnd);
    // With a selection and a negative pos, the result is the unselected rest of the lines it
    // touches: bytes 3 to 7 selected in a line of 10 give 3 before and 3 after, so 6.
    const int before = ByteFromWidgetPos(cursor.selectionStart()) - ByteFromWidgetPos(firstStart);
    const int after = ByteFromWidgetPos(lastEnd) - ByteFromWidgetPos(cursor.selectionEnd());
    return std::max(0, before) + std::max(0, after);
}

std::string CEditView::GetLine(int line) const {
    int start = 0, end = 0;
    if (!WidgetLine(line, start, end)) {
        return {};
    }
    const int b0 = ByteFromWidgetPos(start);
    const int b1 = ByteFromWidgetPos(end);
    return m_text.substr(static_cast<std::size_t>(b0), static_cast<std::size_t>(b1 - b0));
}

int CEditView::GetLineCount() const {
    BuildLineCache();
    return m_lineCount;
}

// ---------------------------------------------------------------- margins

void CEditView::SetMargins(int left, int right) {
    left = std::max(0, left);
    right = std::max(0, right);
    // The document margin gives both sides; a wider side gets the rest as a
    // viewport margin.
    const int common = std::min(left, right);
    document()->setDocumentMargin(common);
    // Margins of 10 and 4 give a document margin of 4 and 6 more on the left of the viewport.
    // Either part changes the wrap width, hence the timer.
    setViewportMargins(left - common, 0, right - common, 0);
    InvalidateLines();
    m_rewrapTimer->start();
}

// ---------------------------------------------------------------- input

bool CEditView::HasCp932Form(const QString& text) {
    return cp932::HasForm(text);
}

// Decides before the widget changes, and for the insertion as a whole. The selection's bytes are
// taken off because the insertion replaces them. With 9 bytes, a limit of 10 and no selection, a
// two-byte character or a line break (CR LF) would make 11 and is refused.
bool CEditView::AcceptsInsertion(const QString& text) const {
    if (m_onlyCp932 && !cp932::HasForm(text)) {
        return false;
    }
    if (m_limit < kMaxPos) {
        int start = 0, end = 0;
        GetSel(start, end);
        const std::size_t after = m_text.size() - static_cast<std::size_t>(end - start) +
                                  cp932::EncodeWidgetText(text).size();
        if (after > static_cast<std::size_t>(m_limit)) {
            return false;
        }
    }
    return true;
}

void CEditView::keyPressEvent(QKeyEvent* event) {
    // Handled here even when read-only, so that the key does not reach the widget's undo.
    if (event->matches(QKeySequence::Undo) || event->matches(QKeySequence::Redo)) {
        if (!isReadOnly()) {
            event->matches(QKeySequence::Undo) ? Undo() : Redo();
        }
        event->accept();
        return;
    }
    if (!isReadOnly() && !textCursor().hasSelection()) {
        // Delete and Backspace act on the bytes: a soft break is stepped over.
        const int pos = textCursor().position();
        int step = 0;
        if (event->key() == Qt::Key_Delete && IsSoftBreak(pos)) {
            // Without the step the widget would delete just the soft break, which has no bytes,
            // and the key would seem to do nothing to the text. Moving the caret across it puts
            // the neighbouring real character in reach.
            step = 1;
        } else if (event->key() == Qt::Key_Backspace && IsSoftBreak(pos - 1)) {
            step = -1;
        }
        if (step != 0) {
            QTextCursor cursor = textCursor();
            cursor.setPosition(pos + step);
            setTextCursor(cursor);
        }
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
    }
    QPlainTextEdit::keyPressEvent(event);
}

void CEditView::inputMethodEvent(QInputMethodEvent* event) {
    if (!event->commitString().isEmpty() && !AcceptsInsertion(event->commitString())) {
        QApplication::beep();
        // Passes on the composition state without the refused text, so that the preedit display
        // still follows the input method.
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
    if (!AcceptsInsertion(source->text())) {
        QApplication::beep();
        return;
    }
    QPlainTextEdit::insertFromMimeData(source);
}

void CEditView::contextMenuEvent(QContextMenuEvent* event) {
    QMenu* menu = createStandardContextMenu(event->pos());
    // The widget's own undo is off; the menu's entries must reach ours.
    for (QAction* action : menu->actions()) {
        if (action->objectName() == QLatin1String("edit-undo")) {
            // Cuts the entry off from the widget's undo before ours is connected. The entries are
            // known by the object names Qt gives them.
            action->disconnect();
            action->setEnabled(CanUndo() && !isReadOnly());
            connect(action, &QAction::triggered, this, &CEditView::Undo);
        } else if (action->objectName() == QLatin1String("edit-redo")) {
            action->disconnect();
            action->setEnabled(CanRedo() && !isReadOnly());
            connect(action, &QAction::triggered, this, &CEditView::Redo);
        }
    }
    menu->exec(event->globalPos());
    // createStandardContextMenu hands the menu to the caller; exec has returned by now, so nothing
    // uses it any more.
    delete menu;
}

void CEditView::resizeEvent(QResizeEvent* event) {
    InvalidateLines();
    QPlainTextEdit::resizeEvent(event);
    // Started again with each resize, so the wrapping waits until the size has been still for the
    // timer's interval.
    m_rewrapTimer->start();
}

void CEditView::paintEvent(QPaintEvent* event) {
    // The lines about to be drawn keep their glyphs, so that the next paint of
    // an unchanged line does not shape it again.
    const QRect area = event->rect();
    const QPointF offset = contentOffset();
    for (QTextBlock block = firstVisibleBlock(); block.isValid(); block = block.next()) {
        const QRectF box = blockBoundingGeometry(block).translated(offset);
        // Blocks follow one another downwards, so nothing after this one can touch the area.
        if (box.top() > area.bottom()) {
            break;
        }
        if (box.bottom() >= area.top()) {
            m_layoutCache.Keep(block);
        }
    }
    QPlainTextEdit::paintEvent(event);
}

void CEditView::changeEvent(QEvent* event) {
    if (event->type() == QEvent::FontChange || event->type() == QEvent::StyleChange) {
        InvalidateLines();
        m_advanceCache.clear();
        m_metrics.reset();
        // WrapWidth is at least 20, so -1 cannot equal it and the timer does wrap again.
        m_wrappedWidth = -1; // same width, other characters widths
        m_rewrapTimer->start();
    }
    QPlainTextEdit::changeEvent(event);
}

QMimeData* CEditView::createMimeDataFromSelection() const {
    // The text of the selected bytes: soft breaks are no characters of it.
    const QTextCursor cursor = textCursor();
    QString text;
    // Goes by widget positions because soft breaks can be recognised only there. The text is
    // decoded from the bytes and hard breaks leave as '\n'; the caller takes over the returned
    // object.
    for (int k = cursor.selectionStart(); k < cursor.selectionEnd(); ++k) {
        if (IsSoftBreak(k)) {
            continue;
        }
        const QChar c = UnitChar(k);
        text.append(c == QChar::ParagraphSeparator ? QChar(QLatin1Char('\n')) : c);
    }
    auto* data = new QMimeData;
    data->setText(text);
    return data;
}

} // namespace ruvo
