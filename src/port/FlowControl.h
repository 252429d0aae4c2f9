#pragma once
// The three kinds of flow control the program offers, as DCB fields: none,
// XON/XOFF (fOutX and fInX), and hardware (RTS handshake with CTS output
// flow). The port summary, the port-parameters dialog and the command line
// read and set a DCB's flow control here, so all speak of the same kinds.

#include "base/WinTypes.h"
#include "port/CommRecords.h"

namespace ruvo {

inline constexpr WORD FLOW_NONE = 0;
inline constexpr WORD FLOW_XON_XOFF = 1;
inline constexpr WORD FLOW_HARDWARE = 2;

// RTS handshake counts as hardware flow control even with XON/XOFF set; CTS
// output flow alone, or XON/XOFF in one direction only, counts as none.
WORD FlowKindOf(const DCB& dcb);

// Sets the fields of a kind (another value: none). RTS goes back to its
// default (low) when the handshake is given up; otherwise an RTS setting made
// elsewhere stays.
void SetFlowKind(DCB& dcb, WORD kind);

} // namespace ruvo
