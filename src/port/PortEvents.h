#pragma once
// What the port layer tells the operator of on its own: a device that went
// away while its port was open, and its return; and an open of a server's
// port, which waits for the network. The GUI installs a sink that carries
// these to the status bar; losses and returns come from worker threads, once
// per loss and once per return, never while a port lock is held.

#include "base/WinTypes.h"

#include <string>

namespace ruvo {

class PortEventSink {
public:
    virtual ~PortEventSink() = default;
    // device: the port map's text of the port; reason: the system's words.
    virtual void PortLost(WORD portNo, const std::string& device, const std::string& reason) = 0;
    virtual void PortBack(WORD portNo, const std::string& device) = 0;
    // An open of a server's port begins, and has ended either way: both on
    // the thread that opens, which serves its event loop between the two.
    virtual void PortConnecting(WORD /*portNo*/, const std::string& /*device*/) {}
    virtual void PortConnectEnded(WORD /*portNo*/) {}
};

// Installs the sink (nullptr: none). Not owned; install it before ports open
// and remove it only after every port is closed.
void SetPortEventSink(PortEventSink* sink);
PortEventSink* GetPortEventSink();

} // namespace ruvo
