#pragma once
// What the port layer notices on its own, on a terminal: a device that went
// away while its port was open, and its return, each one line on standard
// error. The port is looked for again meanwhile, so a long monitor or
// capture goes on once the device is back.
//
// Installed as the port event sink for its lifetime: make it before any port
// opens and let it go only after every port is closed.

#include "port/PortEvents.h"

namespace ruvo {

class TerminalPortEvents final : public PortEventSink {
public:
    TerminalPortEvents();
    ~TerminalPortEvents() override;
    TerminalPortEvents(const TerminalPortEvents&) = delete;
    TerminalPortEvents& operator=(const TerminalPortEvents&) = delete;

    void PortLost(WORD portNo, const std::string& device, const std::string& reason) override;
    void PortBack(WORD portNo, const std::string& device) override;
};

} // namespace ruvo
