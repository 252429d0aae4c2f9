/*
 * Builds the PortError values that port operations report. Errno failures get their kind from
 * PortErrorKindOf, so MakeOsError can also yield Unsupported, for instance for ENOTTY; the other
 * two makers store err 0.
 */
#include "port/PortError.h"

#include <cerrno>
#include <cstring>
#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

PortErrorKind PortErrorKindOf(int err) {
    switch (err) {
    case ENOTTY:
    case EINVAL:
    case ENOSYS:
    case EOPNOTSUPP:
        return PortErrorKind::Unsupported;
    default:
        return PortErrorKind::OsError;
    }
}

PortError MakeOsError(int err, const std::string& what) {
    return PortError{PortErrorKindOf(err), err, what + ": " + std::strerror(err)};
}

PortError MakeCallerError(const std::string& message) {
    return PortError{PortErrorKind::CallerError, 0, message};
}

PortError MakeUnsupported(const std::string& message) {
    return PortError{PortErrorKind::Unsupported, 0, message};
}

std::string PermissionHint(const std::string& path) {
    struct stat st {};
    // Joining the group helps only if its mode bits grant something: 0660 gives a hint, 0600 gives
    // none.
    if (::stat(path.c_str(), &st) != 0 || (st.st_mode & S_IRWXG) == 0) {
        return {};
    }
    // A gid without a group entry is shown as its number.
    std::string group = std::to_string(st.st_gid);
    if (const struct group* g = ::getgrgid(st.st_gid)) {
        group = g->gr_name;
    }
    return "join the group \"" + group + "\" that owns " + path + " (then log in again)";
}

} // namespace ruvo
