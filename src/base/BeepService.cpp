#include "base/BeepService.h"

#include "base/ServiceRegistry.h"

namespace ruvo {

namespace {

// With no service installed a tone is simply not heard.
class SilentBeep final : public BeepService {
public:
    void Beep(unsigned, unsigned) override {}
};

constinit ServiceRegistry<BeepService, SilentBeep> g_beepServices;

} // namespace

void SetBeepService(BeepService* service) {
    g_beepServices.Install(service);
}

BeepService* GetBeepService() {
    return g_beepServices.Installed();
}

void Beep(unsigned freq, unsigned ms) {
    g_beepServices.Current().Beep(freq, ms);
}

} // namespace ruvo
