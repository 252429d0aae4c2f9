/*
 * Publishes the installed sink through an atomic pointer, which worker threads can read without
 * locking.
 */
#include "port/PortEvents.h"

#include <atomic>

namespace ruvo {

namespace {
std::atomic<PortEventSink*> g_sink{nullptr};
} // namespace

void SetPortEventSink(PortEventSink* sink) {
    g_sink = sink;
}
PortEventSink* GetPortEventSink() {
    return g_sink;
}

} // namespace ruvo
