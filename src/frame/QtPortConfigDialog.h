#pragma once
// The configuration dialog of every port (port/PortConfigDialog.h): the
// port-parameters dialog, run through GetModalUi() beside the registered main
// frame. The DCB is written back only when the operator confirms with a valid
// baud rate. UI thread only.

#include "port/PortConfigDialog.h"

namespace ruvo {

class QtPortConfigDialog : public PortConfigDialog {
public:
    bool Edit(WORD portNo, DCB& dcb) override;
};

} // namespace ruvo
