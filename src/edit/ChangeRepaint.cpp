/*
 * Holds back repaint requests during a group of edits, then draws what the edits changed. Begin
 * notes the top block, its height on screen, the selection and the look of the scroll bar. Changed
 * collects each edit twice: as spans in current positions, which tell what to draw, and as a list
 * that Map replays to bring old positions forward. End lifts the hold and lets RepaintChanges
 * scroll and draw parts; when that returns false, the whole viewport is drawn.
 */
#include "edit/ChangeRepaint.h"

#include <QRegion>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTextDocument>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace ruvo {

void ChangeRepaint::Begin() {
    if (m_depth++ > 0) {
        return;
    }
    QWidget* viewport = m_access.viewport;
    m_tracking =
        viewport->isVisible() && viewport->updatesEnabled() && m_access.scrollBar->updatesEnabled();
    if (!m_tracking) {
        return; // Qt repaints as it always does
    }
    // All of this must be read before the first edit: afterwards the view may already have another
    // top block and selection.
    const QTextBlock top = m_access.firstVisibleBlock();
    m_oldTopPos = top.position();
    m_oldTopY = m_access.blockRect(top).top();
    m_oldSelection = m_access.selection();
    m_wasEmpty = m_access.document->isEmpty();
    m_oldBar = LookOfBar();
    m_spans.clear();
    m_changes.clear();
    SetQuiet(true);
}

void ChangeRepaint::End() {
    // The depth is tested for 0 before it is lowered, so an End without a Begin cannot take it
    // below 0.
    if (m_depth == 0 || --m_depth > 0 || !m_tracking) {
        return;
    }
    m_tracking = false;
    // Must come before any repainting, since a widget drops update requests while its updates are
    // disabled.
    SetQuiet(false);
    if (!RepaintChanges()) {
        m_access.viewport->update();
    }
    if (LookOfBar() != m_oldBar) {
        m_access.scrollBar->update();
    }
    m_spans.clear();
    m_changes.clear();
}

void ChangeRepaint::ChangeBar(const std::function<void()>& change) {
    QScrollBar* bar = m_access.scrollBar;
    // Inside an open group the bar is already quiet. It then stays so, and End decides whether to
    // draw it.
    const bool quiet = bar->testAttribute(Qt::WA_UpdatesDisabled);
    const BarLook before = LookOfBar();
    bar->setAttribute(Qt::WA_UpdatesDisabled, true);
    change();
    bar->setAttribute(Qt::WA_UpdatesDisabled, quiet);
    if (!quiet && LookOfBar() != before) {
        bar->update();
    }
}

void ChangeRepaint::SetQuiet(bool quiet) {
    // The attribute itself: setUpdatesEnabled(true) would repaint everything.
    m_access.viewport->setAttribute(Qt::WA_UpdatesDisabled, quiet);
    m_access.scrollBar->setAttribute(Qt::WA_UpdatesDisabled, quiet);
}

// ---------------------------------------------------------------- bookkeeping

void ChangeRepaint::Changed(int position, int removed, int added) {
    if (!m_tracking) {
        return;
    }
    m_changes.push_back({position, removed, added});
    const int shift = added - removed;
    // The spans are kept in the positions after this change. With a span 10 to 15, replacing 1
    // character at 12 by 3 gives a shift of 2: the new text is 12 to 15, the old end moves to 17,
    // and the two merge into 10 to 17. A span 20 to 25 just becomes 22 to 27.
    Span merged{position, position + added};
    std::vector<Span> kept;
    kept.reserve(m_spans.size() + 1);
    for (const Span& s : m_spans) {
        if (s.end < position) {
            kept.push_back(s); // before the change
        } else if (s.start >= position + removed) {
            kept.push_back({s.start + shift, s.end + shift}); // after it
        } else {
            merged.start = std::min(merged.start, s.start);
            // An old span that ends within the removed text adds nothing behind the new text; the
            // 0 leaves merged.end as it is.
            merged.end = std::max(merged.end, s.end > position + removed ? s.end + shift : 0);
        }
    }
    kept.push_back(merged);
    m_spans.swap(kept);
}

// The changes are replayed in the order they came, as each is given in the positions left by those
// before it. After 10 characters are removed at 0, old position 50 becomes 40 and old position 5
// becomes 0. A position right at an insertion moves behind the inserted text.
int ChangeRepaint::Map(int pos) const {
    for (const Change& c : m_changes) {
        if (pos < c.position) {
            continue;
        }
        pos = pos >= c.position + c.removed ? pos + c.added - c.removed : c.position;
    }
    return pos;
}

bool ChangeRepaint::Touches(int start, int end) const {
    // Both ends count, so the empty span left by a pure removal still touches a block that starts
    // or ends there.
    return std::any_of(m_spans.begin(), m_spans.end(),
                       [&](const Span& s) { return s.start <= end && s.end >= start; });
}

// ---------------------------------------------------------------- repainting

ChangeRepaint::BarLook ChangeRepaint::LookOfBar() const {
    const QScrollBar* bar = m_access.scrollBar;
    // The slider's place follows from these alone; asking the style costs more
    // than the rest of a group, and a group mostly finds what the last one left.
    const BarState state{bar->rect(),
                         bar->orientation(),
                         bar->minimum(),
                         bar->maximum(),
                         bar->sliderPosition(),
                         bar->pageStep(),
                         bar->invertedAppearance(),
                         bar->layoutDirection(),
                         bar->style()};
    // The remembered state starts with a null style, which no bar has, so the first call always
    // asks the style.
    if (!(state == m_lastBarState)) {
        QStyleOptionSlider option;
        option.initFrom(bar);
        option.orientation = bar->orientation();
        option.minimum = bar->minimum();
        option.maximum = bar->maximum();
        option.sliderPosition = bar->sliderPosition();
        option.sliderValue = bar->value();
        option.singleStep = bar->singleStep();
        option.pageStep = bar->pageStep();
        option.upsideDown = bar->invertedAppearance();
        if (bar->orientation() == Qt::Horizontal) {
            option.state |= QStyle::State_Horizontal;
        }
        m_lastSlider = bar->style()->subControlRect(QStyle::CC_ScrollBar, &option,
                                                    QStyle::SC_ScrollBarSlider, bar);
        m_lastBarState = state;
    }
    BarLook look;
    look.slider = m_lastSlider;
    // Arrows may be drawn differently at the end of the range, even where the slider's rectangle
    // stays the same.
    look.atMinimum = bar->value() == bar->minimum();
    look.atMaximum = bar->value() == bar->maximum();
    look.enabled = bar->isEnabled();
    return look;
}

bool ChangeRepaint::RepaintChanges() {
    const QTextDocument* document = m_access.document;
    if (m_wasEmpty || document->isEmpty()) {
        return false; // the placeholder comes or goes
    }
    // The block that was at the top, found again: still there, unchanged?
    const int topPos = Map(m_oldTopPos);
    const QTextBlock anchor = document->findBlock(topPos);
    // Without an unchanged block to measure by, the distance the content moved is unknown. The
    // block's length includes its separator, hence the - 1.
    if (!anchor.isValid() || anchor.position() != topPos ||
        Touches(topPos, topPos + anchor.length() - 1)) {
        return false;
    }
    QWidget* viewport = m_access.viewport;
    const int height = viewport->height();
    const qreal moved = m_access.blockRect(anchor).top() - m_oldTopY;
    const int dy = static_cast<int>(std::lround(moved));
    // Pixels can be copied only by whole steps, and after a move of the full height none of the
    // old ones are still in view.
    if (std::abs(moved - dy) > 1e-3 || std::abs(dy) >= height) {
        return false;
    }
    // The caret and the selection are drawn in their blocks: where they were
    // and where they are now.
    std::vector<Span> marked;
    // The old selection is brought to current positions first, so a caret that merely moved along
    // with its text is not drawn again: at 50 before, with 10 characters removed in front, it maps
    // to 40 and equals the new one.
    const std::pair<int, int> was{Map(m_oldSelection.first), Map(m_oldSelection.second)};
    const std::pair<int, int> now = m_access.selection();
    if (was != now) {
        marked.push_back({std::min(was.first, was.second), std::max(was.first, was.second)});
        marked.push_back({std::min(now.first, now.second), std::max(now.first, now.second)});
    }
    if (dy != 0) {
        // Comes before the update below, whose region is in the coordinates after the move. The
        // strip this exposes is repainted by Qt.
        viewport->scroll(0, dy);
    }
    const int width = viewport->width();
    QRegion region;
    for (QTextBlock block = m_access.firstVisibleBlock(); block.isValid(); block = block.next()) {
        // Rounded outwards, with a pixel more above and below, so that fractional edges are
        // covered.
        const QRect box = m_access.blockRect(block).toAlignedRect().adjusted(0, -1, 0, 1);
        if (box.top() > height) {
            break;
        }
        const int first = block.position();
        const int last = first + block.length() - 1;
        const bool selectionMoved = std::any_of(marked.begin(), marked.end(), [&](const Span& s) {
            return s.start <= last && s.end >= first;
        });
        if (Touches(first, last) || selectionMoved) {
            region += QRect(0, box.top(), width, box.height());
        }
        // After a removal, old lines may still stand below the last block.
        if (!block.next().isValid()) {
            region += QRect(0, box.top(), width, height - box.top()); // and the space below
        }
    }
    if (!region.isEmpty()) {
        viewport->update(region);
    }
    return true;
}

} // namespace ruvo
