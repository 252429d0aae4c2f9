/*
 * Translates a DCB into kernel line flags and checks afterwards what a device made of them.
 * DcbToTermios2 edits the termios2 passed in, so bits it does not name keep the device's present
 * values. The caller writes the result to the device, reads it back and hands both versions to
 * LineKeeps, which stops at the first difference. Nothing here touches a descriptor or keeps
 * state.
 */
#include <asm/termbits.h>

#include "port/PosixLineSettings.h"

#include "port/PortDevice.h"

#include <cstdlib>

namespace ruvo {

namespace {

tcflag_t SizeFlag(BYTE byteSize) {
    switch (byteSize) {
    case 5:
        return CS5;
    case 6:
        return CS6;
    case 7:
        return CS7;
    default:
        return CS8;
    }
}

tcflag_t ParityFlags(BYTE parity) {
    switch (parity) {
    case ODDPARITY:
        return PARENB | PARODD;
    case EVENPARITY:
        return PARENB;
    // CMSPAR makes the parity bit constant, and PARODD then selects its level: set for mark, clear
    // for space.
    case MARKPARITY:
        return PARENB | CMSPAR | PARODD;
    case SPACEPARITY:
        return PARENB | CMSPAR;
    default:
        return 0;
    }
}

// Drivers report the rate they set; a few per cent off is what a UART divisor
// gives and still talks to the far end.
bool SpeedClose(speed_t wanted, speed_t got) {
    // The rates are unsigned, so they are widened before subtracting. For 115200 the tolerance is
    // 3456, so 111744 to 118656 passes.
    const long long diff = std::llabs(static_cast<long long>(wanted) - static_cast<long long>(got));
    return diff * 100 <= static_cast<long long>(wanted) * 3;
}

} // namespace

void MakeRaw(termios2& t) {
    t.c_iflag &= ~static_cast<tcflag_t>(IGNBRK | BRKINT | IGNPAR | PARMRK | INPCK | ISTRIP | INLCR |
                                        IGNCR | ICRNL | IUCLC | IXON | IXANY | IXOFF | IMAXBEL);
    t.c_oflag &= ~static_cast<tcflag_t>(OPOST);
    t.c_lflag &= ~static_cast<tcflag_t>(ISIG | ICANON | ECHO | ECHOE | ECHOK | ECHONL | ECHOCTL |
                                        ECHOPRT | ECHOKE | IEXTEN | NOFLSH | TOSTOP);
    t.c_cflag |= CREAD | CLOCAL;
    // With these two values a non-blocking read of an idle line fails with EAGAIN, which keeps a
    // result of 0 free to mean hang-up.
    t.c_cc[VMIN] = 1;
    t.c_cc[VTIME] = 0;
}

bool DcbToTermios2(const DCB& dcb, termios2& t, PortError& error) {
    if (!ValidateDcb(dcb, error)) {
        return false;
    }
    MakeRaw(t);

    // Both the output and input rate fields are cleared first, since old rate bits left beside
    // BOTHER would select something else.
    t.c_cflag &= ~static_cast<tcflag_t>(CBAUD | (CBAUD << IBSHIFT));
    t.c_cflag |= BOTHER | (BOTHER << IBSHIFT);
    t.c_ospeed = dcb.BaudRate;
    t.c_ispeed = dcb.BaudRate;

    t.c_cflag &= ~static_cast<tcflag_t>(CSIZE | PARENB | PARODD | CMSPAR | CSTOPB | CRTSCTS);
    t.c_cflag |= SizeFlag(dcb.ByteSize) | ParityFlags(dcb.Parity);
    // With 5 data bits the hardware's two-stop-bit setting sends 1.5 stop bits.
    if (dcb.StopBits != ONESTOPBIT) {
        t.c_cflag |= CSTOPB;
    }
    // The kernel has one switch for both halves of RTS/CTS flow control.
    if (dcb.fRtsControl == RTS_CONTROL_HANDSHAKE || dcb.fOutxCtsFlow) {
        t.c_cflag |= CRTSCTS;
    }
    if (dcb.fOutX) {
        t.c_iflag |= IXON;
    }
    if (dcb.fInX) {
        t.c_iflag |= IXOFF;
    }
    // The characters are stored even with XON/XOFF off, and LineKeeps compares them in that case
    // too.
    t.c_cc[VSTART] = static_cast<cc_t>(dcb.XonChar);
    t.c_cc[VSTOP] = static_cast<cc_t>(dcb.XoffChar);
    return true;
}

bool LineKeeps(const termios2& wanted, const termios2& got, PortError& error) {
    const char* lost = nullptr;
    // Without parity only PARENB is compared, because leftover PARODD or CMSPAR bits then have no
    // effect on the line.
    const tcflag_t parityMask =
        (wanted.c_cflag & PARENB) ? (PARENB | PARODD | CMSPAR) : static_cast<tcflag_t>(PARENB);
    if ((wanted.c_cflag & CSIZE) != (got.c_cflag & CSIZE)) {
        lost = "data bits";
    } else if ((wanted.c_cflag & parityMask) != (got.c_cflag & parityMask)) {
        lost = "parity";
    } else if ((wanted.c_cflag & CSTOPB) != (got.c_cflag & CSTOPB)) {
        lost = "stop bits";
    } else if ((wanted.c_cflag & CRTSCTS) != (got.c_cflag & CRTSCTS)) {
        lost = "RTS/CTS flow control";
    } else if ((wanted.c_iflag & (IXON | IXOFF)) != (got.c_iflag & (IXON | IXOFF)) ||
               wanted.c_cc[VSTART] != got.c_cc[VSTART] || wanted.c_cc[VSTOP] != got.c_cc[VSTOP]) {
        lost = "XON/XOFF flow control";
    } else if (!SpeedClose(wanted.c_ospeed, got.c_ospeed)) {
        lost = "baud rate";
    }
    if (lost != nullptr) {
        error = MakeUnsupported(std::string("the device does not take this ") + lost);
        return false;
    }
    return true;
}

} // namespace ruvo
