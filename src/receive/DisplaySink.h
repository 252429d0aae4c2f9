#pragma once
// What a worker thread may do to a pane: the three edit-view updates that the
// communication thread makes. The GUI implements a sink for each pane and
// registers it here; tests register recording sinks.
//
// A sink never waits for the UI thread: it takes the update, coalesces it with
// what is pending and lets the UI thread apply it at its next refresh (at most
// every ~50 ms while data flows, at once after a quiet spell). So a worker's display hand-off costs
// no more than a copy of the text it hands over, whatever the UI thread is doing.
//
// Texts are CP932 bytes; every length and position here counts bytes, as the
// edit view's positions do (a double-byte character is two). All functions
// are called from the worker thread.
//
// Keeping the pane within its limit. The communication thread keeps the pane at
// no more than the limit it set, and it decides what goes: the newest text
// stays and the oldest whole display cells are dropped (the cell of one
// received byte is as wide as its form makes it, DisplayForm.h; a test
// verdict, and whatever the pane held before the thread started, count one
// cell per byte). What the pane shows is therefore always
// the longest end of its whole text (the text it would hold without a limit)
// that fits the limit and begins at a cell. The thread does this through
// ReplaceTextFrom and AppendTextKeeping; a sink that overrides only the three
// basic updates still works and then trims by its own rule.
//
// Positions in the whole text. The pane's text starts at a position of its
// whole text: ReplaceTextFrom says which (firstPos), every byte that goes at
// the front moves it on by one, and a fresh or emptied pane starts at 0.
// Position p of the pane is position start + p of the whole text; the receive
// view's HEX display turns that whole-text position into an index of the
// received bytes (divided by the form's cell width).

#include <cstddef>
#include <string>
#include <string_view>

namespace ruvo {

class DisplaySink {
public:
    virtual ~DisplaySink() = default;
    // The most bytes the pane keeps (the edit view's text limit).
    virtual void SetTextLimit(std::size_t chars) = 0;
    // Replaces the pane's whole text.
    virtual void ReplaceText(std::string_view text) = 0;
    // Puts the caret at the end, scrolls it into view and inserts the text
    // there without undo.
    virtual void AppendText(std::string_view text) = 0;

    // Replaces the pane's whole text by text, which is the end of the whole
    // text: the firstPos bytes before it are not shown. text never exceeds the
    // limit. The default forgets firstPos.
    virtual void ReplaceTextFrom(std::string_view text, std::size_t firstPos) {
        static_cast<void>(firstPos);
        ReplaceText(text);
    }
    // AppendText; then, if the pane holds more than keep bytes, removes the
    // oldest bytes at its front so that exactly keep remain (the start moves
    // on by as many). keep never exceeds the limit. The default forgets keep.
    virtual void AppendTextKeeping(std::string_view text, std::size_t keep) {
        static_cast<void>(keep);
        AppendText(text);
    }

    // How long (ms) an update given now would wait before the pane shows it,
    // because an update given earlier has yet to be shown and the pane is
    // refreshed at a bounded rate; 0 when it would be shown at once. A worker
    // may leave what arrives meanwhile at its port and hand it over just
    // before: the screen shows it as early, for fewer wake-ups. The default: 0.
    virtual int GatherMs() const { return 0; }
};

// The two panes a communication thread can show its data in.
enum class DisplayPane { Receive, Send };

// Registers the sink of a pane (nullptr: none; updates are then dropped). Not
// owned. Register before the threads that use it start, unregister after they end.
void SetDisplaySink(DisplayPane pane, DisplaySink* sink);
DisplaySink* GetDisplaySink(DisplayPane pane);

} // namespace ruvo
