#include "settings/IniFile.h"

// Only the 8-bit form is used: no wide-character converter is needed.
#define SI_NO_CONVERSION
#include <SimpleIni.h>

#include <cerrno>
#include <charconv>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

struct IniFile::Impl {
    CSimpleIniA ini;
    Impl() {
        // Bytes are kept as they are: the file is CP932, not UTF-8.
        ini.SetUnicode(false);
        ini.SetMultiKey(false);
        // key=value without blanks, as profile files are written.
        ini.SetSpaces(false);
        // Lines without '=' are no profile content and are not kept: SimpleIni
        // mixes such a line up with the value of the key before it.
        ini.SetAllowKeyOnly(false);
    }
};

namespace {

bool ReadWholeFile(const std::string& path, std::string& out, int& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = errno;
        return false;
    }
    char buffer[8192];
    size_t got;
    while ((got = std::fread(buffer, 1, sizeof buffer, file)) > 0) {
        out.append(buffer, got);
    }
    bool ok = !std::ferror(file);
    error = ok ? 0 : EIO;
    std::fclose(file);
    return ok;
}

bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    return true;
}

// The file a save has to replace: the target of a symbolic link rather than
// the link, so that a linked settings file stays linked.
std::string ResolveTarget(const std::string& path) {
    char* real = ::realpath(path.c_str(), nullptr);
    if (!real) {
        return path;
    }
    std::string resolved(real);
    std::free(real);
    return resolved;
}

// Collects SimpleIni's output with one blank line between sections (it
// writes two), the way profile files look.
class BlankLineWriter : public CSimpleIniA::OutputWriter {
public:
    explicit BlankLineWriter(std::string& out) : m_out(out) {}
    void Write(const char* text) override {
        for (; *text; ++text) {
            if (*text == '\n') {
                if (++m_newlines > 2) {
                    continue;
                }
            } else {
                m_newlines = 0;
            }
            m_out.push_back(*text);
        }
    }

private:
    std::string& m_out;
    int m_newlines = 0;
};

} // namespace

IniFile::IniFile() : m_impl(std::make_unique<Impl>()) {}

IniFile::~IniFile() = default;
IniFile::IniFile(IniFile&&) noexcept = default;
IniFile& IniFile::operator=(IniFile&&) noexcept = default;

IniFile::LoadResult IniFile::Load(const std::string& path) {
    m_impl = std::make_unique<Impl>();
    std::string text;
    int error = 0;
    if (!ReadWholeFile(path, text, error)) {
        return error == ENOENT ? LoadResult::Missing : LoadResult::Unreadable;
    }
    m_impl->ini.LoadData(text.data(), text.size());
    return LoadResult::Loaded;
}

void IniFile::LoadText(std::string_view text) {
    m_impl = std::make_unique<Impl>();
    m_impl->ini.LoadData(text.data(), text.size());
}

std::string IniFile::SaveText() const {
    std::string text;
    BlankLineWriter writer(text);
    m_impl->ini.Save(writer, false);
    return text;
}

bool IniFile::Save(const std::string& path) const {
    const std::string target = ResolveTarget(path);
    std::string text = SaveText();
    std::string temp = target + ".XXXXXX";
    int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return false;
    }
    // mkstemp makes the file private; give it the old file's mode, or the
    // mode a newly created file would have had.
    struct stat old {};
    mode_t mode;
    if (::stat(target.c_str(), &old) == 0) {
        mode = old.st_mode & 07777;
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, text) && ::fsync(fd) == 0;
    ok = ::close(fd) == 0 && ok;
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
        return true;
    }
    ::unlink(temp.c_str());
    return false;
}

std::optional<std::string> IniFile::GetString(const char* section, const char* key) const {
    const char* value = m_impl->ini.GetValue(section, key, nullptr);
    if (!value) {
        return std::nullopt;
    }
    return std::string(value);
}

void IniFile::SetString(const char* section, const char* key, const std::string& value) {
    m_impl->ini.SetValue(section, key, value.c_str());
}

std::optional<long long> IniFile::GetInt(const char* section, const char* key) const {
    const char* value = m_impl->ini.GetValue(section, key, nullptr);
    if (!value) {
        return std::nullopt;
    }
    return ParseInt(value);
}

void IniFile::SetInt(const char* section, const char* key, long long value) {
    SetString(section, key, std::to_string(value));
}

bool IniFile::HasKey(const char* section, const char* key) const {
    return m_impl->ini.GetValue(section, key, nullptr) != nullptr;
}

void IniFile::DeleteSection(const char* section) {
    m_impl->ini.Delete(section, nullptr);
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(const char* section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    CSimpleIniA::TNamesDepend keys;
    if (!m_impl->ini.GetAllKeys(section, keys)) {
        return entries;
    }
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    for (const CSimpleIniA::Entry& key : keys) {
        const char* value = m_impl->ini.GetValue(section, key.pItem, "");
        entries.emplace_back(key.pItem, value);
    }
    return entries;
}

std::optional<long long> IniFile::ParseInt(std::string_view text) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!text.empty() && isBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && isBlank(text.back())) {
        text.remove_suffix(1);
    }
    if (!text.empty() && text.front() == '+') {
        text.remove_prefix(1);
        if (!text.empty() && text.front() == '-') {
            return std::nullopt;
        }
    }
    long long value = 0;
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

} // namespace ruvo
