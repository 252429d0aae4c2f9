/*
 * Keeps the installed dialog in one atomic pointer, so setting and fetching need no lock.
 */
#include "port/PortConfigDialog.h"

#include <atomic>

namespace ruvo {

namespace {
std::atomic<PortConfigDialog*> g_dialog{nullptr};
} // namespace

void SetPortConfigDialog(PortConfigDialog* dialog) {
    g_dialog = dialog;
}

PortConfigDialog* GetPortConfigDialog() {
    return g_dialog;
}

} // namespace ruvo
