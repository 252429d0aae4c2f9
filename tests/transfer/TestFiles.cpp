/*
 * Scratch folders and thin file helpers give the transfer tests real files to send, receive and
 * examine. A ScratchDir owns its folder from construction to destruction, while the free functions
 * keep no state between calls. Failures come back as false or as an empty string.
 */
#include "TestFiles.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>

#include <fcntl.h>
#include <sys/stat.h>

namespace ruvo::test {

ScratchDir::ScratchDir() {
    std::string pattern =
        (std::filesystem::temp_directory_path() / "ruvo-transfer-XXXXXX").string();
    // mkdtemp writes the final name over the six X in place. On failure m_path stays empty and the
    // destructor removes nothing.
    if (::mkdtemp(pattern.data()) != nullptr) {
        m_path = pattern;
    }
}

ScratchDir::~ScratchDir() {
    if (m_path.empty()) {
        return;
    }
    // A destructor must not throw, so a failed removal only ends up in ec.
    std::error_code ec;
    // Read-only files and folders are removable by their owner's folder rights.
    std::filesystem::remove_all(m_path, ec);
}

std::string PatternBytes(std::size_t size, unsigned seed) {
    // The engine's sequence is fixed by its seed, so the same size and seed give the same bytes
    // again.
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
    // utimensat expects the access time first, the reverse of this function's parameters.
    times[0].tv_sec = static_cast<time_t>(atime);
    times[1].tv_sec = static_cast<time_t>(mtime);
    return ::utimensat(AT_FDCWD, path.c_str(), times, 0) == 0;
}

} // namespace ruvo::test
