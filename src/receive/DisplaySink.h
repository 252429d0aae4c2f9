#pragma once
// What a worker thread may do to a pane: the three edit-view updates that the
// communication thread makes. The GUI implements a sink for each pane and
// registers it here; tests register recording sinks.
//
// A sink never waits for the UI thread: it takes the update, coalesces it with
// what is pending and lets the UI thread apply it at its next refresh (at most
// every ~16 ms). So a worker's display hand-off costs no more than a copy of the
// text it hands over, whatever the UI thread is doing.
//
// Texts are CP932 bytes. All functions are called from the worker thread.

#include <cstddef>
#include <string>
#include <string_view>

namespace ruvo {

class DisplaySink {
public:
    virtual ~DisplaySink() = default;
    // The most characters the pane keeps (the edit view's text limit).
    virtual void SetTextLimit(std::size_t chars) = 0;
    // Replaces the pane's whole text.
    virtual void ReplaceText(std::string_view text) = 0;
    // Puts the caret at the end, scrolls it into view and inserts the text
    // there without undo.
    virtual void AppendText(std::string_view text) = 0;
};

// The two panes a communication thread can show its data in.
enum class DisplayPane { Receive, Send };

// Registers the sink of a pane (nullptr: none; updates are then dropped). Not
// owned. Register before the threads that use it start, unregister after they end.
void SetDisplaySink(DisplayPane pane, DisplaySink* sink);
DisplaySink* GetDisplaySink(DisplayPane pane);

} // namespace ruvo
