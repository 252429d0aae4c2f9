#pragma once
// Files for the transfer tests: a scratch folder removed with everything in
// it at the end, and small helpers to write, read and examine files.

#include <cstdint>
#include <string>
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

} // namespace ruvo::test
