#pragma once
// An initialisation file of the usual form ("[Section]" lines, one key=value
// line per key) kept in memory as the lines of the file (IniLines): every line
// the program does not change is written back byte for byte, comments, blank
// lines, NUL bytes, lines it cannot make sense of and the file's UTF-16 or
// UTF-8 form included. Texts are CP932 like every text of the core.
//
// Reading follows the profile functions: section and key names compare
// without regard to case (ASCII letters), blanks around names and values do
// not count, of two equal keys in a section the first counts, and a section
// that appears twice is searched in file order. A line whose first non-blank
// character is ';' is a comment; a line starting with '[' is a section header
// even without its ']' (the name then runs to the end of the line).
//
// Writing changes only the lines of the keys it sets: a key already there
// keeps its place and its spelling up to the value; a new key follows the last
// key of its section, a new section goes to the end after a blank line.
//
// Nothing here throws. Load reports whether the file could be read whole (a
// missing file gives an empty content). Save never touches a read-only file
// (no write permission bit at all) nor one the mode bits do not let this
// process write; otherwise it writes the whole file to a temporary file beside
// it and renames it into place, so the old file is never left half written.

#include "settings/IniLines.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ruvo {

class IniFile {
public:
    enum class LoadResult { Loaded, Missing, Unreadable };

    struct SaveResult {
        enum class Outcome { Saved, ReadOnly, Failed };
        Outcome outcome = Outcome::Saved;
        int error = 0; // errno of a failure
        explicit operator bool() const { return outcome == Outcome::Saved; }
    };

    // Replaces the content by the file's. Missing and Unreadable leave it empty;
    // error (if given) receives the errno of the failure.
    LoadResult Load(const std::string& path, int* error = nullptr);
    void LoadText(std::string_view text);
    std::string SaveText() const;
    SaveResult Save(const std::string& path) const;

    std::optional<std::string> GetString(const char* section, const char* key) const;
    void SetString(const char* section, const char* key, const std::string& value);

    // The value read as the profile functions read integers (ProfileInt);
    // nullopt when the key is missing.
    std::optional<long long> GetInt(const char* section, const char* key) const;
    // Leaves a line whose value already reads as value as it is.
    void SetInt(const char* section, const char* key, long long value);

    bool HasKey(const char* section, const char* key) const;
    // Removes every line of the key in the section.
    void DeleteKey(const char* section, const char* key);
    // Removes the section's headers and keys; its comments and other lines stay.
    void DeleteSection(const char* section);
    // The keys of a section with their values, in file order (the first of
    // equal keys).
    std::vector<std::pair<std::string, std::string>> Entries(const char* section) const;

    // An integer as the profile functions read it: leading blanks, an optional
    // sign, then the decimal digits up to the first other character; 0 without
    // digits. A number beyond 64 bits gives the nearest 64-bit value.
    static long long ProfileInt(std::string_view text);

private:
    static constexpr size_t kNone = static_cast<size_t>(-1);

    size_t FindKey(const char* section, const char* key) const;
    size_t InsertPosition(const char* section) const;
    void AppendSection(const char* section);

    IniLines m_file;
};

} // namespace ruvo
