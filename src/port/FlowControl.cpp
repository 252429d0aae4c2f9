/*
 * Reads one flow kind out of a DCB's handshake fields and writes one back, changing no fields but
 * fRtsControl, fOutxCtsFlow, fOutX and fInX.
 */
#include "port/FlowControl.h"

namespace ruvo {

WORD FlowKindOf(const DCB& dcb) {
    if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) {
        return FLOW_HARDWARE;
    }
    if (dcb.fOutX && dcb.fInX) {
        return FLOW_XON_XOFF;
    }
    return FLOW_NONE;
}

void SetFlowKind(DCB& dcb, WORD kind) {
    const bool hardware = kind == FLOW_HARDWARE;
    const bool xonXoff = kind == FLOW_XON_XOFF;
    if (hardware) {
        dcb.fRtsControl = RTS_CONTROL_HANDSHAKE;
    } else if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE) {
        // RTS_CONTROL_ENABLE does not reach this branch, so choosing FLOW_NONE leaves it set.
        dcb.fRtsControl = RTS_CONTROL_DISABLE;
    }
    dcb.fOutxCtsFlow = hardware ? 1 : 0;
    dcb.fOutX = xonXoff ? 1 : 0;
    dcb.fInX = xonXoff ? 1 : 0;
}

} // namespace ruvo
