#pragma once
// The reason of the last failure of a port operation, kept by each port so the
// frame can tell the operator why (for instance a permission problem, with
// the group to join where that helps).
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

// The group whose members may open the device at path, when joining it is
// what a refused open needs: the group owns the device and may read and
// write it, others may not, and it is not root's own group (a device of
// root:root is meant for root alone). "" when joining a group would not help.
std::string PermissionGroup(const std::string& path);

} // namespace ruvo
