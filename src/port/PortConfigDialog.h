#pragma once
// The port configuration dialog as the port layer sees it. The port layer
// cannot show a window; the GUI installs the dialog here (the frame's
// port-parameters dialog) and CComPort::ConfigDialog runs it. The dialog
// chooses its own owner window.
//
// With nothing installed CComPort::ConfigDialog fails as "unsupported". The
// installed dialog is not owned; install and remove it on the UI thread, which
// is the only thread that runs it.

#include "base/WinTypes.h"
#include "port/CommRecords.h"

namespace ruvo {

class PortConfigDialog {
public:
    virtual ~PortConfigDialog() = default;
    // Lets the operator edit the line settings of port portNo held in dcb
    // (see GetPortMap().Describe for its device); true when confirmed. The
    // dialog may leave dcb changed even when it answers false.
    virtual bool Edit(WORD portNo, DCB& dcb) = 0;
};

// The installed dialog (nullptr: none).
void SetPortConfigDialog(PortConfigDialog* dialog);
PortConfigDialog* GetPortConfigDialog();

} // namespace ruvo
