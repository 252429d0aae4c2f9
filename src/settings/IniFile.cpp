/*
 * Reads, edits and saves settings kept as [section] headers and key=value lines. The text lines
 * themselves are the only store: lookups run ParseLine over them again, and an edit touches the
 * lines it concerns, so comments and unrecognised lines keep their place. SetString rewrites the
 * line FindKey gives, or inserts a new one where InsertPosition points. Changes stay in memory
 * until Save, which writes a temporary file and renames it over the target.
 */
#include "settings/IniFile.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace ruvo {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}

std::string_view TrimBlanks(std::string_view text) {
    while (!text.empty() && IsBlank(text.front())) {
        text.remove_prefix(1);
    }
    while (!text.empty() && IsBlank(text.back())) {
        text.remove_suffix(1);
    }
    return text;
}

// Folds just A to Z, whatever the locale; other bytes must match exactly.
char LowerAscii(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

bool SameName(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return LowerAscii(x) == LowerAscii(y);
           });
}

enum class LineKind { Other, Section, Key };

struct ParsedLine {
    LineKind kind = LineKind::Other;
    std::string_view name;  // section or key name, blanks removed
    std::string_view value; // a key's value, blanks removed
    size_t valueStart = 0;  // where a key's value begins in the line
};

// The returned views point into text, so they are good only while that line lives unchanged. For "
// Port = 3 " the name is "Port", the value "3" and valueStart 9.
ParsedLine ParseLine(std::string_view text) {
    ParsedLine parsed;
    const std::string_view rest = TrimBlanks(text);
    if (rest.empty() || rest.front() == ';') {
        return parsed;
    }
    if (rest.front() == '[') {
        parsed.kind = LineKind::Section;
        // Text after the bracket is ignored: "[Port] x" has its ']' at 5, giving the four
        // characters "Port". Without a ']' the count is huge and substr stops at the end of the
        // line.
        parsed.name = TrimBlanks(rest.substr(1, rest.find(']') - 1));
        return parsed;
    }
    // The first '=' divides the line, so a value may hold further ones. A line with no '=' or no
    // name stays Other.
    const size_t equals = text.find('=');
    if (equals == std::string_view::npos || TrimBlanks(text.substr(0, equals)).empty()) {
        return parsed;
    }
    parsed.kind = LineKind::Key;
    parsed.name = TrimBlanks(text.substr(0, equals));
    parsed.valueStart = equals + 1;
    while (parsed.valueStart < text.size() && IsBlank(text[parsed.valueStart])) {
        ++parsed.valueStart;
    }
    parsed.value = TrimBlanks(text.substr(parsed.valueStart));
    return parsed;
}

// Calls visit(index, parsed line) for each key line inside the sections
// named section.
template <typename Visit>
void ForEachKeyOf(const std::vector<IniLine>& lines, std::string_view section, Visit visit) {
    bool inSection = false;
    for (size_t i = 0; i < lines.size(); ++i) {
        const ParsedLine parsed = ParseLine(lines[i].text);
        if (parsed.kind == LineKind::Section) {
            // Judged anew at each header, so a section that appears twice is visited in both
            // places, and keys above the first header belong to none.
            inSection = SameName(parsed.name, section);
        } else if (parsed.kind == LineKind::Key && inSection) {
            if (!visit(i, parsed)) {
                return;
            }
        }
    }
}

// Reads a regular file whole; false with errno in error otherwise.
bool ReadWholeFile(const std::string& path, std::string& out, int& error) {
    // Without O_NONBLOCK, opening a FIFO that has no writer would block here, before the file type
    // check below could reject it.
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0;
    error = ok ? 0 : errno;
    if (ok && !S_ISREG(st.st_mode)) {
        ok = false;
        error = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
    }
    char buffer[8192];
    while (ok) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got > 0) {
            out.append(buffer, static_cast<size_t>(got));
        } else if (got == 0) {
            break;
        } else if (errno != EINTR) {
            ok = false;
            error = errno;
        }
    }
    ::close(fd);
    return ok;
}

// A write may take fewer bytes than asked, so the loop goes on with the rest; an interrupted one
// is repeated.
bool WriteAll(int fd, const std::string& text) {
    const char* p = text.data();
    size_t left = text.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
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
    // realpath also fails for a file that does not exist yet; the path as given then serves to
    // create it.
    if (!real) {
        return path;
    }
    std::string resolved(real);
    std::free(real);
    return resolved;
}

bool InGroup(gid_t gid) {
    // The effective group need not be in the list getgroups returns, so it is compared separately.
    if (::getegid() == gid) {
        return true;
    }
    const int count = ::getgroups(0, nullptr);
    if (count <= 0) {
        return false;
    }
    std::vector<gid_t> groups(static_cast<size_t>(count));
    // If the list has grown since it was counted, this call fails and the process counts as not in
    // the group.
    const int got = ::getgroups(count, groups.data());
    return got > 0 && std::find(groups.begin(), groups.begin() + got, gid) != groups.begin() + got;
}

// What the mode bits allow this process, as they would a user's: the
// administrator's power to write anything does not count, so that a file
// someone made read-only is left alone whoever runs the program.
bool ModeLetsUsWrite(const struct stat& st) {
    // The first class that fits decides alone, as in the system's own check: the owner of a file
    // with mode 0464 is refused although its group may write.
    if (st.st_uid == ::geteuid()) {
        return (st.st_mode & S_IWUSR) != 0;
    }
    if (InGroup(st.st_gid)) {
        return (st.st_mode & S_IWGRP) != 0;
    }
    return (st.st_mode & S_IWOTH) != 0;
}

IniFile::SaveResult Failed(int error) {
    return {IniFile::SaveResult::Outcome::Failed, error};
}

} // namespace

IniFile::LoadResult IniFile::Load(const std::string& path, int* error) {
    // Emptied first, so a failed load leaves no settings from an earlier file behind.
    m_file = IniLines{};
    std::string bytes;
    int readError = 0;
    if (!ReadWholeFile(path, bytes, readError)) {
        if (error) {
            *error = readError;
        }
        return readError == ENOENT ? LoadResult::Missing : LoadResult::Unreadable;
    }
    m_file = IniLines::Split(bytes);
    return LoadResult::Loaded;
}

void IniFile::LoadText(std::string_view text) {
    m_file = IniLines::Split(text);
}

std::string IniFile::SaveText() const {
    return m_file.Join();
}

IniFile::SaveResult IniFile::Save(const std::string& path) const {
    const std::string target = ResolveTarget(path);
    struct stat old {};
    const bool exists = ::stat(target.c_str(), &old) == 0;
    // A file nobody may write (0444) is answered as ReadOnly; one that others may write but this
    // process may not ends as Failed with EACCES.
    if (exists && (old.st_mode & (S_IWUSR | S_IWGRP | S_IWOTH)) == 0) {
        return {SaveResult::Outcome::ReadOnly, 0};
    }
    if (exists && !ModeLetsUsWrite(old)) {
        return Failed(EACCES);
    }
    // The temporary file lies in the target's own directory because rename cannot cross file
    // systems. Readers see either the old file or the complete new one.
    std::string temp = target + ".XXXXXX";
    const int fd = ::mkstemp(temp.data());
    if (fd < 0) {
        return Failed(errno);
    }
    // mkstemp makes the file private; give it the old file's mode and, as far
    // as we may, its owner and group, or the mode a new file would have had.
    mode_t mode;
    if (exists) {
        mode = old.st_mode & 07777;
        if (::fchown(fd, old.st_uid, old.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), old.st_gid) != 0) {
            // Neither is ours to give: the file becomes ours, as a new one would.
        }
    } else {
        // The mask can only be read by setting it, so it is put back at once. With a mask of 022 a
        // new file gets 0666 & ~022 = 0644.
        const mode_t mask = ::umask(0);
        ::umask(mask);
        mode = 0666 & ~mask;
    }
    // The mode follows fchown, which may clear set-ID bits. fsync comes before the rename so that
    // the new name does not reach the disk ahead of its contents.
    bool ok = ::fchmod(fd, mode) == 0 && WriteAll(fd, SaveText()) && ::fsync(fd) == 0;
    int error = ok ? 0 : errno;
    // close can report a late write error, which must stop the rename; an error found earlier is
    // kept instead.
    if (::close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && ::rename(temp.c_str(), target.c_str()) == 0) {
        return {};
    }
    // Taken before unlink, which could overwrite the errno left by rename.
    error = ok ? errno : error;
    ::unlink(temp.c_str());
    return Failed(error);
}

// The first match wins when a key is repeated. The index holds only until lines are inserted or
// erased.
size_t IniFile::FindKey(const char* section, const char* key) const {
    size_t found = kNone;
    ForEachKeyOf(m_file.lines, section, [&](size_t i, const ParsedLine& parsed) {
        if (SameName(parsed.name, key)) {
            found = i;
            return false;
        }
        return true;
    });
    return found;
}

// Gives the place after the last key of the first section so named, or after its header if it has
// no keys. For "[A]", "x=1", "", "[B]" and section A that is 2, so a new key lands above the blank
// line.
size_t IniFile::InsertPosition(const char* section) const {
    size_t header = kNone;
    size_t lastKey = kNone;
    for (size_t i = 0; i < m_file.lines.size(); ++i) {
        const ParsedLine parsed = ParseLine(m_file.lines[i].text);
        if (parsed.kind == LineKind::Section) {
            if (header != kNone) {
                break;
            }
            if (SameName(parsed.name, section)) {
                header = i;
            }
        } else if (parsed.kind == LineKind::Key && header != kNone) {
            lastKey = i;
        }
    }
    if (header == kNone) {
        return kNone;
    }
    return (lastKey != kNone ? lastKey : header) + 1;
}

void IniFile::AppendSection(const char* section) {
    std::vector<IniLine>& lines = m_file.lines;
    if (!lines.empty()) {
        m_file.Terminate(lines.back());
        // One blank line sets the new header apart, unless the last line is blank already.
        if (!TrimBlanks(lines.back().text).empty()) {
            lines.push_back(m_file.Make(""));
        }
    }
    lines.push_back(m_file.Make("[" + std::string(section) + "]"));
}

std::optional<std::string> IniFile::GetString(const char* section, const char* key) const {
    const size_t i = FindKey(section, key);
    if (i == kNone) {
        return std::nullopt;
    }
    return std::string(ParseLine(m_file.lines[i].text).value);
}

void IniFile::SetString(const char* section, const char* key, const std::string& value) {
    std::vector<IniLine>& lines = m_file.lines;
    const size_t i = FindKey(section, key);
    if (i != kNone) {
        const ParsedLine parsed = ParseLine(lines[i].text);
        if (parsed.value != value) {
            // Everything up to valueStart is kept, so setting 5 turns "Port = 3" into "Port = 5";
            // blanks after the old value are dropped.
            m_file.Change(lines[i], lines[i].text.substr(0, parsed.valueStart) + value);
        }
        return;
    }
    size_t at = InsertPosition(section);
    if (at == kNone) {
        AppendSection(section);
        at = lines.size();
    }
    // at is at least 1 here: InsertPosition points past a header, and AppendSection has just added
    // one.
    m_file.Terminate(lines[at - 1]);
    lines.insert(lines.begin() + static_cast<std::ptrdiff_t>(at),
                 m_file.Make(std::string(key) + "=" + value));
}

std::optional<long long> IniFile::GetInt(const char* section, const char* key) const {
    std::optional<std::string> value = GetString(section, key);
    if (!value) {
        return std::nullopt;
    }
    // A key that exists but holds no number gives 0; only a missing key gives nullopt.
    return ProfileInt(*value);
}

void IniFile::SetInt(const char* section, const char* key, long long value) {
    // Compared as numbers, so a line holding "007" stays as written when 7 is set. A missing key
    // equals no value and is written even for 0.
    if (GetInt(section, key) == value) {
        return;
    }
    SetString(section, key, std::to_string(value));
}

bool IniFile::HasKey(const char* section, const char* key) const {
    return FindKey(section, key) != kNone;
}

void IniFile::DeleteKey(const char* section, const char* key) {
    // Erasing shifts the later indexes, so the search starts again each time until no duplicate is
    // left.
    for (size_t i = FindKey(section, key); i != kNone; i = FindKey(section, key)) {
        m_file.lines.erase(m_file.lines.begin() + static_cast<std::ptrdiff_t>(i));
    }
}

void IniFile::DeleteSection(const char* section) {
    std::vector<IniLine>& lines = m_file.lines;
    bool inSection = false;
    // inSection carries over from line to line and is captured by reference, so copies of the
    // predicate share it. Headers and keys go, while comments and blank lines of the section stay.
    auto owned = [&](const IniLine& line) {
        const ParsedLine parsed = ParseLine(line.text);
        if (parsed.kind == LineKind::Section) {
            inSection = SameName(parsed.name, section);
            return inSection;
        }
        return inSection && parsed.kind == LineKind::Key;
    };
    lines.erase(std::remove_if(lines.begin(), lines.end(), owned), lines.end());
}

std::vector<std::pair<std::string, std::string>> IniFile::Entries(const char* section) const {
    std::vector<std::pair<std::string, std::string>> entries;
    ForEachKeyOf(m_file.lines, section, [&](size_t, const ParsedLine& parsed) {
        // The first of repeated keys is listed, the same one GetString would return.
        const bool seen = std::any_of(entries.begin(), entries.end(), [&](const auto& e) {
            return SameName(e.first, parsed.name);
        });
        if (!seen) {
            entries.emplace_back(parsed.name, parsed.value);
        }
        return true;
    });
    return entries;
}

// Reads the number at the start and ignores what follows: " -12ab" gives -12, "abc" or empty text
// gives 0. Numbers out of range stop at the nearest limit.
long long IniFile::ProfileInt(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && IsBlank(text[i])) {
        ++i;
    }
    const bool negative = i < text.size() && text[i] == '-';
    if (i < text.size() && (text[i] == '-' || text[i] == '+')) {
        ++i;
    }
    unsigned long long magnitude = 0;
    // The negative side reaches one further, 2^63 against 2^63 - 1; the unsigned subtraction gets
    // there without signed overflow.
    const unsigned long long limit = negative ? 0ULL - static_cast<unsigned long long>(LLONG_MIN)
                                              : static_cast<unsigned long long>(LLONG_MAX);
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        const unsigned digit = static_cast<unsigned>(text[i] - '0');
        // Tested before multiplying, so nothing wraps. With a limit of 127, magnitude 12 and digit
        // 8, (127 - 8) / 10 is 11 and 12 exceeds it, giving 127; digit 7 passes and gives 127
        // exactly.
        magnitude = magnitude > (limit - digit) / 10 ? limit : magnitude * 10 + digit;
    }
    if (!negative) {
        return static_cast<long long>(magnitude);
    }
    // A magnitude of 2^63 has no positive long long to negate, so LLONG_MIN is returned directly.
    return magnitude == limit ? LLONG_MIN : -static_cast<long long>(magnitude);
}

} // namespace ruvo
