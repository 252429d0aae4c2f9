#include "receive/DisplaySink.h"

#include <atomic>

namespace ruvo {

namespace {

// Read on every update by the workers, written by the UI thread.
std::atomic<DisplaySink*> g_receiveSink{nullptr};
std::atomic<DisplaySink*> g_sendSink{nullptr};

std::atomic<DisplaySink*>& SlotOf(DisplayPane pane) {
    return pane == DisplayPane::Send ? g_sendSink : g_receiveSink;
}

} // namespace

void SetDisplaySink(DisplayPane pane, DisplaySink* sink) {
    SlotOf(pane).store(sink);
}

DisplaySink* GetDisplaySink(DisplayPane pane) {
    return SlotOf(pane).load();
}

} // namespace ruvo
