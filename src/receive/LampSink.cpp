/*
 * One mutex guards the registered bar and stays held through each callback that uses it.
 */
#include "receive/LampSink.h"

#include <mutex>

namespace ruvo {

namespace {

std::mutex g_lampSinkLock;
LampSink* g_lampSink = nullptr;

} // namespace

void SetLampSink(LampSink* sink) {
    std::lock_guard lock(g_lampSinkLock);
    g_lampSink = sink;
}

void UnsetLampSink(LampSink* sink) {
    std::lock_guard lock(g_lampSinkLock);
    // A bar that goes away late must not remove one registered since.
    if (g_lampSink == sink) {
        g_lampSink = nullptr;
    }
}

void WithLampSink(const std::function<void(LampSink&)>& use) {
    std::lock_guard lock(g_lampSinkLock);
    if (g_lampSink != nullptr) {
        use(*g_lampSink);
    }
}

} // namespace ruvo
