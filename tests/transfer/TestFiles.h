#pragma once
// Files for the transfer tests: a scratch folder removed with everything in
// it at the end, and small helpers to write, read and examine files.

#include <csignal>
#include <cstddef>
#include <cstdint>
#include <linux/capability.h>
#include <set>
#include <string>
#include <sys/resource.h>
#include <sys/stat.h>

namespace ruvo::test {

class ScratchDir {
public:
    ScratchDir();
    ~ScratchDir();
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::string& Path() const { return m_path; }
    std::string operator/(const std::string& name) const { return m_path + "/" + name; }

private:
    std::string m_path;
};

// While it lives, the calling thread, and every thread it starts meanwhile,
// is held to file permissions as any user is: the capabilities by which root
// passes them by are dropped from the thread's effective set (capabilities
// belong to a thread) and given back at the end. For a user who is not root
// it changes nothing.
class HeldToPermissions {
public:
    HeldToPermissions();
    ~HeldToPermissions();
    HeldToPermissions(const HeldToPermissions&) = delete;
    HeldToPermissions& operator=(const HeldToPermissions&) = delete;

private:
    __user_cap_header_struct m_header{};
    __user_cap_data_struct m_saved[2]{};
    bool m_held = false;
};

// True when a new file can be created in the folder by the calling thread.
bool CanCreateIn(const std::string& folder);

// Lets no file of the process grow beyond `bytes` while it lives, as a full
// disk would: writes beyond fail with EFBIG (SIGXFSZ is ignored meanwhile).
class FileSizeLimit {
public:
    explicit FileSizeLimit(std::size_t bytes);
    ~FileSizeLimit();
    FileSizeLimit(const FileSizeLimit&) = delete;
    FileSizeLimit& operator=(const FileSizeLimit&) = delete;
    bool Ok() const { return m_ok; }

private:
    rlimit m_old{};
    void (*m_oldSignal)(int) = SIG_DFL;
    bool m_ok = false;
};

// A UTF-8 literal as the byte string local names are.
inline std::string U8(const char8_t* text) {
    return reinterpret_cast<const char*>(text);
}

// Bytes of a repeatable pattern that differs from frame to frame.
std::string PatternBytes(std::size_t size, unsigned seed = 1);
bool WriteFile(const std::string& path, const std::string& bytes);
// The whole file; empty when it cannot be read.
std::string ReadFile(const std::string& path);
bool Exists(const std::string& path);
// lstat of the path (a link is not followed); false when it does not exist.
bool StatNoFollow(const std::string& path, struct stat& st);
// Sets the modification and access times (seconds).
bool SetTimes(const std::string& path, std::int64_t mtime, std::int64_t atime);
// The names in a folder, "." and ".." left out.
std::set<std::string> Entries(const std::string& folder);

} // namespace ruvo::test
