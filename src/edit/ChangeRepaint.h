#pragma once
// Repaints a plain-text view after a group of edits in proportion to what the
// edits changed on screen, not to the size of the view.
//
// Qt's plain-text layout asks for a repaint of the whole viewport after most
// changes (every change that spans blocks, every removal at the front), and a
// view whose top line keeps its number while lines leave at the front does not
// notice that its content moved, so it cannot scroll it by copying. A pane
// that follows a stream (lines leave at the front, new ones arrive at the end,
// the view stays at the bottom) would draw every visible line at every update,
// and the scroll bar too although it hardly ever moves a pixel.
//
// While a group is open the viewport and the scroll bar take no repaint
// requests; the edits are recorded as they are reported (Changed, in widget
// positions). At End the group works out what the screen needs: the block
// that was at the top before is found again; if it is still on screen, did
// not change and moved by whole pixels, the viewport is scrolled by that much
// (the pixels are copied) and only blocks that changed, the blocks of the old
// and new caret and selection, the exposed strip and the space below the last
// block are drawn. In every other case the whole viewport is drawn, as Qt
// would. The scroll bar is drawn only when its slider or arrows look different.
//
// Groups nest; only the outermost counts. A hidden view is left to Qt. UI
// thread only; nothing here fails.

#include <QRect>
#include <QTextBlock>

#include <functional>
#include <vector>

class QScrollBar;
class QStyle;
class QTextDocument;
class QWidget;

namespace ruvo {

class ChangeRepaint {
public:
    // What the view tells about itself (its geometry functions are protected).
    struct Access {
        QWidget* viewport = nullptr;
        QScrollBar* scrollBar = nullptr;
        const QTextDocument* document = nullptr;
        std::function<QTextBlock()> firstVisibleBlock;
        // A block's rectangle in viewport coordinates.
        std::function<QRectF(const QTextBlock&)> blockRect;
        // Anchor and position of the text cursor, in widget positions.
        std::function<std::pair<int, int>()> selection;
    };

    explicit ChangeRepaint(Access access) : m_access(std::move(access)) {}

    void Begin();
    void End();
    // A change of the document while a group is open (contentsChange).
    void Changed(int position, int removed, int added);
    // Runs change (which sets the scroll bar) and draws the bar only if it
    // then looks different.
    void ChangeBar(const std::function<void()>& change);

    // ---- the bookkeeping on its own (public for its tests) ----
    // Where old position pos is after the changes recorded so far; a position
    // inside removed text goes to the start of the change.
    int Map(int pos) const;
    // Whether any recorded change touches widget positions [start, end].
    bool Touches(int start, int end) const;

private:
    struct Span {
        int start;
        int end;
    };
    struct BarLook {
        QRect slider;
        bool atMinimum = false;
        bool atMaximum = false;
        bool enabled = false;
        bool operator==(const BarLook&) const = default;
    };

    // What places the scroll bar's slider.
    struct BarState {
        QRect rect;
        Qt::Orientation orientation = Qt::Vertical;
        int minimum = 0;
        int maximum = -1;
        int position = 0;
        int pageStep = 0;
        bool inverted = false;
        Qt::LayoutDirection direction = Qt::LeftToRight;
        const QStyle* style = nullptr;
        bool operator==(const BarState&) const = default;
    };

    BarLook LookOfBar() const;
    void SetQuiet(bool quiet);
    // Repaints only what changed; false when the whole viewport must be drawn.
    bool RepaintChanges();

    Access m_access;
    int m_depth = 0;
    bool m_tracking = false;
    int m_oldTopPos = 0;
    qreal m_oldTopY = 0;
    std::pair<int, int> m_oldSelection{0, 0};
    bool m_wasEmpty = false;
    BarLook m_oldBar;
    // The slider rectangle last worked out, and what it was worked out for.
    mutable BarState m_lastBarState;
    mutable QRect m_lastSlider;
    // Changed text in current positions, each span the text a change put in
    // (empty for a pure removal: the point where text went).
    std::vector<Span> m_spans;
    // Each change as reported, to map old positions forward.
    struct Change {
        int position;
        int removed;
        int added;
    };
    std::vector<Change> m_changes;
};

} // namespace ruvo
