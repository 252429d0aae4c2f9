#pragma once
// Following a stream without the widget's document: the mode in which a pane
// that shows received data changes only its byte map and draws its last
// screenful from it (TailLines.h), while the document stays as it was.
//
// A pane that shows received data keeps its caret at the end and its view at
// the bottom after every update, and nobody looks at anything but the last
// screenful until the operator touches the pane. Editing the document for
// every update (and having it lay out, track cursors and report the change)
// is most of what such an update costs. So, while nobody could tell the
// document from the screen (the view is shown, has no focus, no selection,
// its caret at the end, and is scrolled to the bottom with every block one
// line), an update here only replaces bytes in the map (every byte, every soft
// break exactly as the document would have them), counts the lines that go
// and come, sets the scroll bar as the widget would and asks for a repaint of
// what moved or changed. Anything that needs the widget (input, focus, a
// resize, the scroll bar, a call of the view that reads lines or the
// selection) brings the document up to date first (Sync).
//
// Following holds only while every line on screen lays out as one line of the
// height lines had when it began; a line that would lay out otherwise ends it,
// and the widget takes over. UI thread only; nothing here fails.

#include "edit/ByteCharMap.h"
#include "edit/ByteText.h"
#include "edit/TailLines.h"

#include <QAbstractTextDocumentLayout>
#include <QTextBlock>

#include <functional>
#include <string_view>

class QEvent;
class QPlainTextEdit;
class QRect;

namespace ruvo {

class FollowTail {
public:
    // What the view lets it read and do (its geometry functions are protected).
    struct Access {
        QPlainTextEdit* view = nullptr;
        // The text, whose map alone changes while following.
        ByteText* text = nullptr;
        // Whether the view is between changes of its own: no batch open, no
        // change of the layer being applied, no re-wrap waiting.
        std::function<bool()> idle;
        // The height the layout gives a block.
        std::function<qreal(const QTextBlock&)> blockHeight;
        std::function<QPointF()> contentOffset;
        std::function<QAbstractTextDocumentLayout::PaintContext()> paintContext;
        // Runs change (which sets the scroll bar) and draws the bar only if it
        // then looks different.
        std::function<void(const std::function<void()>& change)> changeBar;
        // Puts the caret after the last character, in view.
        std::function<void()> caretToEnd;
    };

    explicit FollowTail(Access access);
    ~FollowTail();

    bool Active() const { return m_active; }
    // Takes an update of a following pane (bytes leave at the front, text
    // comes at the end, the caret and the view go to the end) without the
    // document when nobody could tell; false when the view must take it as
    // usual. Once this returns true the update is made: in the map, and in
    // the document too when following had to end for it.
    bool Append(int bytes, std::string_view text);
    // Brings the document up to the bytes; the screen stays as it was.
    void Sync();
    // Before the view, its viewport or its scroll bar handle event: brings the
    // document up to date when the event may read or change it.
    void Before(const QEvent& event);
    // The scroll bar's valueChanged: whoever moves it while the document is
    // behind wants the widget's own view from then on, at the place chosen.
    void BarMoved(int value);
    // Paints area of the viewport while following; false when the widget
    // paints.
    bool Paint(const QRect& area);

private:
    struct Breaks {
        int removed = 0;
        int added = 0;
    };

    // Whether an event to the view, its viewport or its scroll bar may read
    // or change the widget's document: everything but painting, timers, moves
    // and a mouse that only passes over.
    static bool NeedsWidget(const QEvent& event);
    // Line breaks (hard or soft) among characters [c0, c1) of map.
    static int BreaksIn(const ByteCharMap& map, int c0, int c1);
    // Whether nobody could tell the document from the screen now.
    bool Unseen() const;
    // Begins following when nobody could tell; reads the lines' geometry.
    bool Begin();
    // The update in the map; false when the screen can no longer be drawn
    // from it.
    bool Quietly(int bytes, std::string_view text);
    // Replaces bytes in the map only, counting the line breaks that go and come.
    Breaks Replace(int byteStart, int byteEnd, std::string_view bytes);
    // Where the widget's view goes when the caret at the end is made visible:
    // the top line within the scroll bar's range, then as far down as it must
    // for the last line to show whole.
    void ShowEnd();
    int MaxTopLine() const { return m_lineCount - m_pageLines; }
    // Lays out the lines now on screen; false when the top line is the first
    // (whose margin the widget draws) or a line does not lay out as one.
    bool Prepare();
    // Asks for what the viewport needs after a change: the old top line is
    // line oldTop now, lines from firstChanged on are new or changed; with
    // frontReachedScreen the change at the front reached lines on screen.
    // Lines that only moved are scrolled when they moved by whole pixels.
    void Repaint(int oldTop, int firstChanged, bool frontReachedScreen) const;

    Access m_access;
    TailLines m_lines;
    bool m_active = false;
    int m_lineCount = 0;
    int m_top = 0;       // the first line on screen (the scroll bar's value)
    int m_pageLines = 0; // the scroll bar's page: its maximum is lines - pageLines
    int m_fitLines = 0;  // whole lines the viewport holds
};

} // namespace ruvo
