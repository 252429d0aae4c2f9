#include "edit/FollowTail.h"

#include <QAccessible>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QRect>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace ruvo {

FollowTail::FollowTail(Access access) : m_access(std::move(access)) {}
FollowTail::~FollowTail() = default;

bool FollowTail::Append(int bytes, std::string_view text) {
    if (!m_active && !Begin()) {
        return false;
    }
    if (!Quietly(bytes, text)) {
        Sync(); // the widget takes over from the bytes as they are now
    }
    return true;
}

bool FollowTail::Unseen() const {
    const QPlainTextEdit* view = m_access.view;
    const QScrollBar* bar = view->verticalScrollBar();
    const QTextDocument* doc = view->document();
    const QTextCursor cursor = view->textCursor();
    const int blocks = doc->blockCount();
    // Nobody could tell the document from the screen: shown, not focused, no
    // caret drawn, no selection, at the bottom, every block one line, no
    // assistive technology reading the document.
    const bool unseen = view->isVisible() && !view->hasFocus() && !QAccessible::isActive() &&
                        m_access.idle() && view->viewport()->updatesEnabled() &&
                        !cursor.hasSelection() && cursor.position() == doc->characterCount() - 1 &&
                        m_access.paintContext().cursorPosition < 0 &&
                        view->extraSelections().isEmpty();
    return unseen && bar->pageStep() > 0 && bar->maximum() == blocks - bar->pageStep() &&
           doc->lineCount() == blocks && bar->value() > 0 && bar->value() <= bar->maximum();
}

bool FollowTail::Begin() {
    if (!Unseen()) {
        return false;
    }
    const QPlainTextEdit* view = m_access.view;
    const QScrollBar* bar = view->verticalScrollBar();
    const QTextDocument* doc = view->document();
    const int blocks = doc->blockCount();
    // The block before the last, laid out as every block is (the last one's
    // box also holds the bottom margin): its line gives every line's width
    // and height.
    const QTextBlock line = doc->lastBlock().previous();
    const qreal lineHeight = line.isValid() ? m_access.blockHeight(line) : 0;
    const QTextLayout* layout = line.layout();
    if (layout == nullptr || layout->lineCount() != 1 || lineHeight <= 0) {
        return false;
    }
    const int fitLines = static_cast<int>(view->viewport()->height() / lineHeight);
    if (blocks - bar->value() > fitLines) {
        return false; // the last line is not shown whole
    }
    // The lines on screen stand one line height apart, or the pixels that
    // the first update scrolls would land elsewhere (a line of a taller
    // font is on screen).
    for (QTextBlock b = doc->findBlockByNumber(bar->value()); b.isValid(); b = b.next()) {
        const QTextLayout* shown = b.layout();
        if (shown == nullptr || shown->lineCount() != 1 ||
            shown->lineAt(0).height() != lineHeight) {
            return false;
        }
    }
    TailLines::Geometry geometry;
    geometry.font = doc->defaultFont();
    geometry.option = doc->defaultTextOption();
    geometry.margin = doc->documentMargin();
    geometry.lineWidth = layout->lineAt(0).width();
    geometry.lineHeight = lineHeight;
    m_lines.SetGeometry(geometry);
    m_pageLines = bar->pageStep();
    m_fitLines = fitLines;
    m_lineCount = blocks;
    m_top = bar->value();
    m_lines.Clear();
    m_active = true;
    return true;
}

bool FollowTail::Quietly(int bytes, std::string_view text) {
    const ByteCharMap& map = m_access.text->Map();
    const int oldTop = m_top;
    Breaks front;
    if (bytes > 0) {
        front = Replace(0, std::min(bytes, map.Size()), {});
    }
    const Breaks back = Replace(map.Size(), map.Size(), text);
    ShowEnd();
    if (!Prepare()) {
        return false;
    }
    m_access.changeBar([this] {
        QScrollBar* bar = m_access.view->verticalScrollBar();
        const QSignalBlocker quiet(bar); // the widget's own view stays where it is
        bar->setRange(0, std::max(0, MaxTopLine()));
        bar->setValue(m_top);
    });
    // The change of the text's end began in the line that was last.
    const int firstChanged = m_lineCount - 1 - back.added;
    Repaint(oldTop - (front.removed - front.added), firstChanged, oldTop <= front.removed);
    return true;
}

FollowTail::Breaks FollowTail::Replace(int byteStart, int byteEnd, std::string_view bytes) {
    ByteCharMap& map = m_access.text->Map();
    const EditChange c = m_access.text->Plan(byteStart, byteEnd, bytes);
    Breaks breaks;
    breaks.removed = BreaksIn(map, c.c0, c.c1);
    map.Replace(c.c0, c.c1, c.bytes, c.starts);
    breaks.added = BreaksIn(map, c.c0, c.c0 + static_cast<int>(c.starts.size()));
    m_lineCount += breaks.added - breaks.removed; // the top line keeps its number
    return breaks;
}

void FollowTail::ShowEnd() {
    m_top = std::max(0, std::min(m_top, MaxTopLine()));
    if (m_lineCount - m_top > m_fitLines) {
        m_top = m_lineCount - m_fitLines;
    }
}

int FollowTail::BreaksIn(const ByteCharMap& map, int c0, int c1) {
    c0 = std::max(c0, 0);
    c1 = std::min(c1, map.CharCount());
    const std::string& bytes = map.Bytes();
    int breaks = 0;
    int at = map.CharByte(c0);
    for (int c = c0; c < c1; ++c) {
        const int next = map.CharByte(c + 1);
        const char b = bytes[static_cast<std::size_t>(at)];
        breaks += (next == at || b == '\r' || b == '\n') ? 1 : 0; // soft or hard
        at = next;
    }
    return breaks;
}

bool FollowTail::Prepare() {
    const int shown = m_lineCount - m_top;
    if (m_top <= 0 || shown <= 0 || shown > m_fitLines) {
        return false;
    }
    return m_lines.Prepare(m_access.text->Map(), shown);
}

void FollowTail::Repaint(int oldTop, int firstChanged, bool frontReachedScreen) const {
    QWidget* viewport = m_access.view->viewport();
    const qreal height = m_lines.Layout().lineHeight;
    const int row = oldTop - m_top; // where the old top line is now; < 0: moved up
    if (frontReachedScreen || height != std::floor(height) || std::abs(row) >= m_fitLines) {
        viewport->update();
        return;
    }
    const int lineHeight = static_cast<int>(height);
    if (row != 0) {
        viewport->scroll(0, row * lineHeight); // the strip it opens is drawn too
    }
    const int first = std::max(0, firstChanged - m_top) * lineHeight;
    viewport->update(QRect(0, first, viewport->width(), viewport->height() - first));
}

void FollowTail::Sync() {
    if (!m_active) {
        return;
    }
    const int top = m_top;
    m_active = false;
    m_lines.Clear();
    m_access.text->Rewrite();
    m_access.caretToEnd();
    m_access.view->verticalScrollBar()->setValue(top); // the screen stays as it was
}

void FollowTail::Before(const QEvent& event) {
    if (m_active && NeedsWidget(event)) {
        Sync();
    }
}

void FollowTail::BarMoved(int value) {
    if (m_active) {
        Sync();
        m_access.view->verticalScrollBar()->setValue(value);
    }
}

bool FollowTail::Paint(const QRect& area) {
    if (!m_active) {
        return false;
    }
    // As the widget paints: clipped short of the right margin, the text pen.
    const QPlainTextEdit* view = m_access.view;
    QWidget* viewport = view->viewport();
    const QTextDocument* doc = view->document();
    QPainter painter(viewport);
    const qreal x = m_access.contentOffset().x();
    const qreal widest =
        std::max<qreal>(viewport->rect().width(), doc->documentLayout()->documentSize().width());
    const int maxX = static_cast<int>(x + widest - doc->documentMargin() + view->cursorWidth());
    QRect clip = area;
    clip.setRight(std::min(clip.right(), maxX));
    painter.setClipRect(clip);
    painter.setPen(m_access.paintContext().palette.text().color());
    m_lines.Paint(painter, clip, x);
    return true;
}

bool FollowTail::NeedsWidget(const QEvent& event) {
    switch (event.type()) {
    case QEvent::Paint:
    case QEvent::UpdateRequest:
    case QEvent::UpdateLater:
    case QEvent::Timer:
    case QEvent::Move:
    case QEvent::Enter:
    case QEvent::Leave:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
    case QEvent::HoverMove:
    case QEvent::MetaCall:
    case QEvent::DeferredDelete:
    case QEvent::ChildAdded:
    case QEvent::ChildPolished:
    case QEvent::ChildRemoved:
    case QEvent::Polish:
    case QEvent::PolishRequest:
    case QEvent::LayoutRequest:
    case QEvent::WindowActivate:
    case QEvent::WindowDeactivate:
    case QEvent::ActivationChange:
    case QEvent::ZOrderChange:
    case QEvent::ToolTip:
    case QEvent::StatusTip:
    case QEvent::CursorChange:
    case QEvent::DynamicPropertyChange:
    case QEvent::ParentChange:
    case QEvent::ParentAboutToChange:
        return false;
    case QEvent::MouseMove:
        return static_cast<const QMouseEvent&>(event).buttons() != Qt::NoButton;
    default:
        return true;
    }
}

} // namespace ruvo
