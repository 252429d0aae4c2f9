#include "port/PortTap.h"

#include <mutex>

namespace ruvo {

namespace port_tap_detail {

std::atomic<PortTap*> g_tap{nullptr};

namespace {
// Calls into a tap under way. Both it and g_tap are used sequentially
// consistent: a caller counts itself in before it looks at the tap again, a
// remover clears the tap before it looks at the count, so a remover that sees
// no call can be sure every later caller sees no tap.
std::atomic<int> g_calls{0};
std::mutex g_installMutex; // one install or removal at a time
} // namespace

PortTap* Enter() {
    g_calls.fetch_add(1);
    PortTap* tap = g_tap.load();
    if (tap == nullptr) {
        Leave();
    }
    return tap;
}

void Leave() {
    if (g_calls.fetch_sub(1) == 1) {
        g_calls.notify_all();
    }
}

} // namespace port_tap_detail

using namespace port_tap_detail;

bool InstallPortTap(PortTap* tap) {
    std::lock_guard lock(g_installMutex);
    if (g_tap.load() != nullptr) {
        return false;
    }
    g_tap.store(tap);
    return true;
}

void RemovePortTap(PortTap* tap) {
    std::lock_guard lock(g_installMutex);
    if (tap == nullptr || g_tap.load() != tap) {
        return;
    }
    g_tap.store(nullptr);
    for (int calls = g_calls.load(); calls != 0; calls = g_calls.load()) {
        g_calls.wait(calls);
    }
}

} // namespace ruvo
