/*
 * Says one line when a port's device goes away and another when it returns, for as long as the
 * object is installed as the port event sink.
 */
#include "cli/TerminalPortEvents.h"

#include "cli/TerminalMessages.h"

namespace ruvo {

TerminalPortEvents::TerminalPortEvents() {
    SetPortEventSink(this);
}

TerminalPortEvents::~TerminalPortEvents() {
    // A sink installed since then stays in place; only a pointer to this dying object is cleared.
    if (GetPortEventSink() == this) {
        SetPortEventSink(nullptr);
    }
}

void TerminalPortEvents::PortLost(WORD portNo, const std::string& device,
                                  const std::string& reason) {
    TerminalMessages::Say("COM" + std::to_string(portNo) + " " + device + ": " + reason +
                          " - waiting for the device to return");
}

void TerminalPortEvents::PortBack(WORD portNo, const std::string& device) {
    TerminalMessages::Say("COM" + std::to_string(portNo) + " " + device + " is back");
}

} // namespace ruvo
