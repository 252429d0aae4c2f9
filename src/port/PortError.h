#pragma once
// The reason of the last failure of a port operation, kept by each port so the
// frame can tell the operator why (for instance a permission problem with a
// hint to join the group that owns the device).
//
// Kinds: CallerError (the call itself was wrong: port closed, bad number,
// settings outside what the records allow), OsError (the system refused: errno
// and its text), Unsupported (the device cannot do what was asked, e.g. modem
// lines on a pseudo-terminal, a setting the line cannot express).
// PortErrorKindOf is the one place that sorts an errno into a kind.

#include <string>

namespace ruvo {

enum class PortErrorKind { None, CallerError, OsError, Unsupported };

struct PortError {
    PortErrorKind kind = PortErrorKind::None;
    int err = 0;         // errno, 0 when the failure has none
    std::string message; // plain ASCII (paths as given), e.g. "/dev/ttyUSB0: Permission denied"

    bool IsError() const { return kind != PortErrorKind::None; }
};

// Sorts an errno value: "no such control on this device" values are
// Unsupported, everything else is OsError.
PortErrorKind PortErrorKindOf(int err);

// An error of the kind PortErrorKindOf(err) with message "<what>: <strerror>".
PortError MakeOsError(int err, const std::string& what);
PortError MakeCallerError(const std::string& message);
PortError MakeUnsupported(const std::string& message);

// Extra advice for permission failures on a device path: "join the group
// "dialout" that owns /dev/ttyUSB0" (empty when there is nothing to advise).
std::string PermissionHint(const std::string& path);

} // namespace ruvo
