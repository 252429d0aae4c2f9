/*
 * Keeps the installed service in one atomic pointer; Beep loads it once, so its null test and its
 * call see the same service.
 */
#include "base/BeepService.h"

#include <atomic>

namespace ruvo {

namespace {
std::atomic<BeepService*> g_beepService{nullptr};
}

void SetBeepService(BeepService* service) {
    g_beepService.store(service);
}

BeepService* GetBeepService() {
    return g_beepService.load();
}

void Beep(unsigned freq, unsigned ms) {
    if (BeepService* service = g_beepService.load()) {
        service->Beep(freq, ms);
    }
}

} // namespace ruvo
