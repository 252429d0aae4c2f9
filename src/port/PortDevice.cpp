/*
 * Chooses the back end for a port map path, checks line settings for the back ends and offers a
 * bare wait for devices without a descriptor to poll. The path alone decides the choice, and
 * anything not recognised is taken for a tty. Only the network back end gets cancelFd.
 */
#include "port/PortDevice.h"

#include "port/LoopDevice.h"
#include "port/NetworkDevice.h"
#include "port/PosixSerialDevice.h"

#include <cerrno>
#include <poll.h>

namespace ruvo {

bool ValidateDcb(const DCB& dcb, PortError& error) {
    // The chain ends at the first match, so at most one of the two is set. wrong becomes a
    // CallerError, missing an Unsupported error. ByteSize 8 with ONE5STOPBITS, for example, ends
    // as wrong, even if fNull is set as well.
    const char* wrong = nullptr;
    const char* missing = nullptr;
    if (dcb.BaudRate == 0) {
        wrong = "baud rate 0";
    } else if (dcb.ByteSize < 5 || dcb.ByteSize > 8) {
        wrong = "data bits outside 5 to 8";
    } else if (dcb.Parity > SPACEPARITY) {
        wrong = "unknown parity";
    } else if (dcb.StopBits > TWOSTOPBITS) {
        wrong = "unknown stop bits";
    } else if (dcb.StopBits == ONE5STOPBITS && dcb.ByteSize != 5) {
        wrong = "1.5 stop bits need 5 data bits";
    } else if (dcb.StopBits == TWOSTOPBITS && dcb.ByteSize == 5) {
        wrong = "2 stop bits with 5 data bits";
    } else if ((dcb.fOutX || dcb.fInX) && dcb.XonChar == dcb.XoffChar) {
        wrong = "XON and XOFF characters are equal";
    } else if (dcb.fRtsControl == RTS_CONTROL_TOGGLE) {
        missing = "RTS toggle";
    } else if (dcb.fDtrControl == DTR_CONTROL_HANDSHAKE) {
        missing = "DTR handshake";
    } else if (dcb.fOutxDsrFlow) {
        missing = "DSR output flow control";
    } else if (dcb.fDsrSensitivity) {
        missing = "DSR sensitivity";
    } else if (dcb.fErrorChar) {
        missing = "error character replacement";
    } else if (dcb.fNull) {
        missing = "null byte discarding";
    } else if (dcb.fAbortOnError) {
        missing = "abort on error";
    }
    if (wrong != nullptr) {
        error = MakeCallerError(std::string("invalid line settings: ") + wrong);
        return false;
    }
    if (missing != nullptr) {
        error = MakeUnsupported(std::string("not available on this system: ") + missing);
        return false;
    }
    return true;
}

void WaitForWakeup(int wakeFd, int ms) {
    if (wakeFd < 0 && ms < 0) {
        return; // nothing could ever end the wait
    }
    // poll skips a negative descriptor, so with wakeFd -1 this is a plain sleep of ms.
    pollfd fd{wakeFd, POLLIN, 0};
    while (::poll(&fd, 1, ms) < 0 && errno == EINTR) {
    }
}

std::unique_ptr<PortDevice> OpenPortDevice(const std::string& path, WORD comNo, PortError& error,
                                           int cancelFd) {
    if (path == "loop") {
        return LoopDevice::Open(comNo, error);
    }
    if (RemoteUrl::LooksRemote(path)) {
        return OpenNetworkDevice(path, error, cancelFd);
    }
    return PosixSerialDevice::Open(path, error);
}

} // namespace ruvo
