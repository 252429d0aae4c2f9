#include "transfer/ReceiveFolder.h"

#include "transfer/FileStatus.h"
#include "transfer/TransferProtocol.h"

#include <cerrno>
#include <chrono>
#include <cstdint>
#include <fcntl.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

namespace {

constexpr char kTempPrefix[] = ".ruvo-";
constexpr int kRandomChars = 8;
// Random names that are all taken this often in a row mean something else
// is wrong with the folder.
constexpr int kNameTries = 16;

std::string ProcFdPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

// Errors by which openat tells that the file system has no O_TMPFILE.
bool TmpfileUnsupported(int err) {
    return err == EOPNOTSUPP || err == EISDIR || err == EINVAL;
}

std::string RandomName() {
    static constexpr char kChars[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::uint64_t bits = 0;
    if (::getrandom(&bits, sizeof bits, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bits)) {
        // No entropy yet (early boot): the clock still makes a name that
        // O_EXCL and the retries keep safe.
        bits = static_cast<std::uint64_t>(
                   std::chrono::steady_clock::now().time_since_epoch().count()) *
               0x9E3779B97F4A7C15ULL;
    }
    std::string name = kTempPrefix;
    for (int i = 0; i < kRandomChars; ++i) {
        name += kChars[bits % (sizeof kChars - 1)];
        bits /= sizeof kChars - 1;
    }
    return name;
}

} // namespace

ReceiveFolder::~ReceiveFolder() {
    Discard();
    CloseFolder();
}

bool ReceiveFolder::FitsBuffers(const std::string& folder, const std::string& name) {
    return name.size() < TRANSFER_PATH_BUFFER &&
           folder.size() + 1 + name.size() < TRANSFER_PATH_BUFFER;
}

ReceiveFolder::BeginResult ReceiveFolder::Begin(const std::string& folder,
                                                const std::string& name) {
    Discard();
    CloseFolder();
    m_finalName = name;
    m_dirFd = folder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0) {
        return BeginResult::CreateFailed;
    }
    // Creating comes first: a folder that takes no file reports that, whatever
    // else a look at the final name would say.
    Created created = m_kind == TempKind::Unnamed ? CreateUnnamed() : Created::Unsupported;
    if (created == Created::Unsupported) {
        created = CreateNamed();
    }
    if (created != Created::Ok) {
        return BeginResult::CreateFailed;
    }
    struct stat st {};
    if (::fstatat(m_dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
        if (S_ISDIR(st.st_mode)) {
            Discard();
            return BeginResult::RemoveFailed;
        }
    } else if (errno != ENOENT) {
        // ENAMETOOLONG above all: the whole file would arrive for nothing.
        Discard();
        return BeginResult::CreateFailed;
    }
    return BeginResult::Ok;
}

ReceiveFolder::Created ReceiveFolder::CreateUnnamed() {
    const int fd = ::openat(m_dirFd, ".", O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (fd < 0) {
        return TmpfileUnsupported(errno) ? Created::Unsupported : Created::Failed;
    }
    // Linking it in at the end goes through /proc (AT_EMPTY_PATH needs a
    // capability); without a usable /proc the file would be lost at the end.
    struct stat own {};
    struct stat proc {};
    if (::fstat(fd, &own) != 0 || ::stat(ProcFdPath(fd).c_str(), &proc) != 0 ||
        proc.st_dev != own.st_dev || proc.st_ino != own.st_ino) {
        ::close(fd);
        return Created::Unsupported;
    }
    m_tempFd = fd;
    m_tempDev = own.st_dev;
    m_tempIno = own.st_ino;
    return Created::Ok;
}

ReceiveFolder::Created ReceiveFolder::CreateNamed() {
    for (int i = 0; i < kNameTries; ++i) {
        const std::string name = RandomName();
        const int fd = ::openat(m_dirFd, name.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd < 0 && errno == EEXIST) {
            continue;
        }
        if (fd < 0) {
            return Created::Failed;
        }
        struct stat st {};
        if (::fstat(fd, &st) != 0) {
            ::close(fd);
            ::unlinkat(m_dirFd, name.c_str(), 0);
            return Created::Failed;
        }
        m_tempFd = fd;
        m_tempDev = st.st_dev;
        m_tempIno = st.st_ino;
        m_tempName = name;
        return Created::Ok;
    }
    return Created::Failed;
}

bool ReceiveFolder::WriteTemp(const BYTE* p, std::size_t n) {
    std::size_t done = 0;
    while (done < n) {
        const ssize_t r = ::write(m_tempFd, p + done, n - done);
        if (r < 0 && errno == EINTR) {
            continue;
        }
        if (r <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(r);
    }
    return true;
}

ReceiveFolder::FinishResult ReceiveFolder::Finish(const CFileStatus& status) {
    if (!HasTemp()) {
        return FinishResult::WriteFailed;
    }
    if (!status.ApplyTo(m_tempFd)) {
        Discard();
        return FinishResult::StatusFailed;
    }
    // The earlier file goes only for a file that is on the disk: a delayed
    // write error (a full disk on some file systems) shows here.
    if (::fsync(m_tempFd) != 0) {
        Discard();
        return FinishResult::WriteFailed;
    }
    if (!TempIsNamed() && !LinkUnnamed()) {
        Discard();
        return FinishResult::RenameFailed;
    }
    const int closed = ::close(m_tempFd);
    m_tempFd = -1;
    if (closed != 0) {
        Discard();
        return FinishResult::WriteFailed;
    }
    if (!EntryIsTemp(m_tempName)) {
        m_tempName.clear(); // not ours any more: leave it alone
        return FinishResult::RenameFailed;
    }
    if (::renameat(m_dirFd, m_tempName.c_str(), m_dirFd, m_finalName.c_str()) != 0) {
        Discard();
        return FinishResult::RenameFailed;
    }
    m_tempName.clear();
    return FinishResult::Ok;
}

bool ReceiveFolder::LinkUnnamed() {
    const std::string source = ProcFdPath(m_tempFd);
    for (int i = 0; i < kNameTries; ++i) {
        const std::string name = RandomName();
        if (::linkat(AT_FDCWD, source.c_str(), m_dirFd, name.c_str(), AT_SYMLINK_FOLLOW) == 0) {
            m_tempName = name;
            return true;
        }
        if (errno != EEXIST) {
            return false;
        }
    }
    return false;
}

bool ReceiveFolder::EntryIsTemp(const std::string& name) const {
    struct stat st {};
    return ::fstatat(m_dirFd, name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0 && S_ISREG(st.st_mode) &&
           st.st_dev == m_tempDev && st.st_ino == m_tempIno;
}

void ReceiveFolder::Discard() {
    if (!m_tempName.empty() && EntryIsTemp(m_tempName)) {
        ::unlinkat(m_dirFd, m_tempName.c_str(), 0);
    }
    m_tempName.clear();
    if (m_tempFd >= 0) {
        ::close(m_tempFd);
        m_tempFd = -1;
    }
}

void ReceiveFolder::CloseFolder() {
    if (m_dirFd >= 0) {
        ::close(m_dirFd);
        m_dirFd = -1;
    }
}

} // namespace ruvo
