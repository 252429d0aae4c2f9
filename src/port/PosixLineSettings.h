#pragma once
// DCB line settings in terms of the kernel's termios2 (any baud rate through
// BOTHER). Users include <asm/termbits.h> before this header and never
// <termios.h> in the same file: the two define struct termios differently.
//
// MakeRaw turns a line into an 8-bit clean binary line (no echo, no
// translation, no signals, receiver on, modem status ignored for open/read).
// DcbToTermios2 sets speed, data bits, parity (mark and space via CMSPAR),
// stop bits (1.5 with 5 data bits is the hardware's CSTOPB), RTS/CTS flow and
// XON/XOFF with their characters; it fails for a DCB ValidateDcb refuses.
// LineKeeps compares what the device reports back with what was asked: a
// device that silently drops a setting (a pseudo-terminal forces 8 data bits
// and no parity) fails there with an Unsupported error naming the setting.

#include "port/CommRecords.h"
#include "port/PortError.h"

struct termios2;

namespace ruvo {

void MakeRaw(termios2& t);
bool DcbToTermios2(const DCB& dcb, termios2& t, PortError& error);
bool LineKeeps(const termios2& wanted, const termios2& got, PortError& error);

} // namespace ruvo
