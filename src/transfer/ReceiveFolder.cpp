#include "transfer/ReceiveFolder.h"

#include "transfer/FileStatus.h"
#include "transfer/TransferProtocol.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

namespace {

constexpr char kTempSuffix[] = "tmp";
constexpr std::size_t kTempSuffixLength = sizeof kTempSuffix - 1;

} // namespace

ReceiveFolder::~ReceiveFolder() {
    CloseTemp();
    CloseFolder();
}

bool ReceiveFolder::FitsBuffers(const std::string& folder, const std::string& name) {
    const std::size_t finalLength = folder.size() + 1 + name.size();
    return name.size() < TRANSFER_PATH_BUFFER &&
           finalLength + kTempSuffixLength < TRANSFER_PATH_BUFFER;
}

bool ReceiveFolder::RemoveExistingFile(int dirFd, const std::string& name) {
    // Deleting needs no permission on the file itself on Linux, so there are
    // no attribute bits to clear first; a link is removed, not its target.
    // A name longer than the file system allows cannot be there either.
    return ::unlinkat(dirFd, name.c_str(), 0) == 0 || errno == ENOENT || errno == ENAMETOOLONG;
}

ReceiveFolder::BeginResult ReceiveFolder::Begin(const std::string& folder,
                                                const std::string& name) {
    CloseTemp();
    CloseFolder();
    m_finalName = name;
    m_tempName = name + kTempSuffix;
    m_dirFd = folder.empty() ? -1 : ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_dirFd < 0) {
        return BeginResult::CreateFailed;
    }
    if (!RemoveExistingFile(m_dirFd, m_finalName)) {
        return BeginResult::RemoveFailed;
    }
    if (!RemoveExistingFile(m_dirFd, m_tempName)) {
        return BeginResult::CreateFailed;
    }
    // O_NONBLOCK: an entry that appeared meanwhile as a FIFO must not hold the
    // thread; O_EXCL refuses anything that appeared at all.
    const int fd =
        ::openat(m_dirFd, m_tempName.c_str(),
                 O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0666);
    if (fd < 0) {
        return BeginResult::CreateFailed;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return BeginResult::CreateFailed;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) & ~O_NONBLOCK);
    m_tempFd = fd;
    return BeginResult::Ok;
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
        CloseTemp();
        return FinishResult::StatusFailed;
    }
    // A delayed write error (a full disk on some file systems) shows at close.
    const int closed = ::close(m_tempFd);
    m_tempFd = -1;
    if (closed != 0) {
        return FinishResult::WriteFailed;
    }
    if (::renameat(m_dirFd, m_tempName.c_str(), m_dirFd, m_finalName.c_str()) != 0) {
        return FinishResult::RenameFailed;
    }
    return FinishResult::Ok;
}

void ReceiveFolder::CloseTemp() {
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
