#pragma once
// An initialisation file of the usual form ("[Section]" lines, one key=value
// line per key) kept in memory, read and written as raw bytes: the texts in it
// are CP932 like every text of the core, and nothing is converted.
//
// Built on SimpleIni in its 8-bit mode. Section and key names compare without
// regard to case, as profile files always have. Keys keep the order in which
// the file had them; new keys follow in the order they are set, so a file
// written from scratch lists its keys in the order of the Set calls. What the
// program does not know about (other sections and keys, comments, lines
// without '=') is kept and written back.
//
// Nothing here throws. Load reports whether the file could be read (a missing
// file gives an empty content); Save writes the whole file to a temporary file
// beside it and renames it into place, so the old file is never left half
// written, and reports whether that worked.

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace ruvo {

class IniFile {
public:
    enum class LoadResult { Loaded, Missing, Unreadable };

    IniFile();
    ~IniFile();
    IniFile(const IniFile&) = delete;
    IniFile& operator=(const IniFile&) = delete;
    IniFile(IniFile&&) noexcept;
    IniFile& operator=(IniFile&&) noexcept;

    // Replaces the content by the file's. Missing and Unreadable leave it empty.
    LoadResult Load(const std::string& path);
    void LoadText(std::string_view text);
    std::string SaveText() const;
    bool Save(const std::string& path) const;

    std::optional<std::string> GetString(const char* section, const char* key) const;
    void SetString(const char* section, const char* key, const std::string& value);

    // The value as a decimal integer (blanks around it allowed, optional sign);
    // nullopt when the key is missing or its value is not such a number or does
    // not fit 64 bits.
    std::optional<long long> GetInt(const char* section, const char* key) const;
    void SetInt(const char* section, const char* key, long long value);

    bool HasKey(const char* section, const char* key) const;
    void DeleteSection(const char* section);
    // The keys of a section with their values, in file order.
    std::vector<std::pair<std::string, std::string>> Entries(const char* section) const;

    // The number parser of GetInt, for values that come from elsewhere.
    static std::optional<long long> ParseInt(std::string_view text);

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ruvo
