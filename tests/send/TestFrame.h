#pragma once
// The frame stand-in of the send-side tests: it owns a widget to place the
// dialogs beside, and the HEX display starts from the receive view as in the
// real frame.

#include "FrameStandIn.h"

#include <QWidget>

namespace ruvo::test {

class TestFrame : public FrameStandIn {
public:
    TestFrame() {
        hexFromRxView = true;
        widget = &window;
    }

    QWidget window;
};

} // namespace ruvo::test
