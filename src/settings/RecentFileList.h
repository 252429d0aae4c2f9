#pragma once
// The recent-file list of the File menu: at most four file paths, the last
// opened or saved first, kept in the settings file in the section
// "Recent File List" as File1 ... File4.
//
// Paths are byte strings as the settings file holds them (CP932); the GUI
// converts. A path added again moves to the top instead of appearing twice.
// Nothing here fails: a missing section is an empty list, empty entries are
// skipped.

#include "settings/IniFile.h"

#include <cstddef>
#include <string>
#include <vector>

namespace ruvo {

class RecentFileList {
public:
    static constexpr char kSection[] = "Recent File List";

    explicit RecentFileList(std::size_t size = 4);

    void Add(const std::string& path);
    void Remove(std::size_t index);
    const std::vector<std::string>& Entries() const { return m_entries; }
    std::size_t Size() const { return m_size; }

    void ReadFrom(const IniFile& file);
    // Replaces the section's entries by the list; an empty list leaves no
    // section unless the section holds other keys.
    void WriteTo(IniFile& file) const;

private:
    std::size_t m_size;
    std::vector<std::string> m_entries;
};

} // namespace ruvo
