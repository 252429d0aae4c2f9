/*
 * Gives the transfer tests a folder of their own, repeatable file contents, small file helpers,
 * and guards that change the rights or limits they run under. A guard takes effect in its
 * constructor and undoes it in its destructor, so its scope decides what runs under it.
 * HeldToPermissions acts on the calling thread, FileSizeLimit on the whole process.
 */
#include "TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <csignal>
#include <dirent.h>
#include <fcntl.h>
#include <linux/capability.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace ruvo::test {

ScratchDir::ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ruvo-transfer-XXXXXX").string();
    // mkdtemp replaces the six X in place; after a failure m_path stays empty, which the
    // destructor takes as nothing to remove.
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

ScratchDir::~ScratchDir() {
    if (m_path.empty()) {
        return;
    }
    // With an error_code, remove_all reports file system errors there instead of throwing out of
    // the destructor.
    std::error_code ec;
    // Read-only files and folders are removable by their owner's folder rights.
    std::filesystem::remove_all(m_path, ec);
}

std::string PatternBytes(std::size_t size, unsigned seed) {
    std::mt19937 random(seed);
    std::string bytes(size, '\0');
    for (char& c : bytes) {
        c = static_cast<char>(random() & 0xFF);
    }
    return bytes;
}

bool WriteFile(const std::string& path, const std::string& bytes) {
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return static_cast<bool>(out);
}

std::string ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

bool Exists(const std::string& path) {
    struct stat st {};
    return StatNoFollow(path, st);
}

bool StatNoFollow(const std::string& path, struct stat& st) {
    return ::lstat(path.c_str(), &st) == 0;
}

bool SetTimes(const std::string& path, std::int64_t mtime, std::int64_t atime) {
    timespec times[2] = {};
    // utimensat takes the access time first, the reverse of this function's parameters.
    times[0].tv_sec = static_cast<time_t>(atime);
    times[1].tv_sec = static_cast<time_t>(mtime);
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

std::set<std::string> Entries(const std::string& folder) {
    std::set<std::string> names;
    if (DIR* dir = ::opendir(folder.c_str())) {
        while (dirent* entry = ::readdir(dir)) {
            const std::string name = entry->d_name;
            if (name != "." && name != "..") {
                names.insert(name);
            }
        }
        ::closedir(dir);
    }
    return names;
}

HeldToPermissions::HeldToPermissions() {
    m_header.version = _LINUX_CAPABILITY_VERSION_3;
    m_header.pid = 0; // the calling thread
    if (::syscall(SYS_capget, &m_header, m_saved) != 0) {
        return;
    }
    __user_cap_data_struct held[2] = {m_saved[0], m_saved[1]};
    for (const int cap : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER}) {
        // Version 3 keeps each set in two 32-bit words; CAP_FOWNER is 3, so it clears bit 3 of
        // word 0. The permitted set stays as it was, which lets the destructor raise the bits
        // again.
        held[cap / 32].effective &= ~(1u << (cap % 32));
    }
    m_held = ::syscall(SYS_capset, &m_header, held) == 0;
}

HeldToPermissions::~HeldToPermissions() {
    if (m_held) {
        ::syscall(SYS_capset, &m_header, m_saved);
    }
}

bool CanCreateIn(const std::string& folder) {
    const std::string probe = folder + "/.probe";
    const int fd = ::open(probe.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) {
        return false;
    }
    ::close(fd);
    ::unlink(probe.c_str());
    return true;
}

FileSizeLimit::FileSizeLimit(std::size_t bytes) {
    if (::getrlimit(RLIMIT_FSIZE, &m_old) != 0) {
        return;
    }
    // By default SIGXFSZ would end the process at the first write beyond the limit.
    m_oldSignal = std::signal(SIGXFSZ, SIG_IGN);
    if (m_oldSignal == SIG_ERR) {
        m_oldSignal = SIG_DFL;
    }
    rlimit small = m_old;
    // The hard limit stays, so the destructor can raise the soft one again without privilege.
    small.rlim_cur = bytes;
    m_ok = ::setrlimit(RLIMIT_FSIZE, &small) == 0;
}

FileSizeLimit::~FileSizeLimit() {
    if (m_ok) {
        ::setrlimit(RLIMIT_FSIZE, &m_old);
    }
    std::signal(SIGXFSZ, m_oldSignal);
}

} // namespace ruvo::test
