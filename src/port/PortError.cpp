/*
 * Builds the error records and finds the group that gives access to a device. The errno text is
 * copied into the message when the record is made.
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

std::string PermissionGroup(const std::string& path) {
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0 || st.st_gid == 0) {
        return {};
    }
    const mode_t readWrite = S_IRGRP | S_IWGRP;
    const mode_t othersReadWrite = S_IROTH | S_IWOTH;
    // Mode 0660 passes. 0640 does not, as the group cannot write, nor does 0666, where everyone
    // has access already.
    if ((st.st_mode & readWrite) != readWrite ||
        (st.st_mode & othersReadWrite) == othersReadWrite) {
        return {};
    }
    if (const struct group* g = ::getgrgid(st.st_gid)) {
        return g->gr_name;
    }
    // A group id without a name in the group database is given as its number.
    return std::to_string(st.st_gid);
}

} // namespace ruvo
