/*
 * Keeps a list of distinct paths, newest first and never longer than m_size, and carries it to and
 * from numbered keys of an IniFile. ReadFrom and WriteTo work on the IniFile in memory only;
 * loading and saving it is left to the caller.
 */
#include "settings/RecentFileList.h"

#include <algorithm>

namespace ruvo {

namespace {
std::string EntryKey(std::size_t index) {
    return "File" + std::to_string(index + 1);
}
} // namespace

RecentFileList::RecentFileList(std::size_t size) : m_size(size) {}

void RecentFileList::Add(const std::string& path) {
    if (path.empty() || m_size == 0) {
        return;
    }
    // Paths compare byte for byte. With size 4, adding C to A B C D gives C A B D; adding E then
    // gives E C A B, and D drops out.
    auto it = std::find(m_entries.begin(), m_entries.end(), path);
    if (it != m_entries.end()) {
        m_entries.erase(it);
    }
    m_entries.insert(m_entries.begin(), path);
    if (m_entries.size() > m_size) {
        m_entries.resize(m_size);
    }
}

void RecentFileList::Remove(std::size_t index) {
    if (index < m_entries.size()) {
        m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(index));
    }
}

void RecentFileList::ReadFrom(const IniFile& file) {
    m_entries.clear();
    for (std::size_t i = 0; i < m_size; ++i) {
        std::optional<std::string> path = file.GetString(kSection, EntryKey(i).c_str());
        // Gaps close up: with only File1 and File3 present, File3's path becomes the second entry,
        // and WriteTo later stores it as File2.
        if (path && !path->empty() &&
            std::find(m_entries.begin(), m_entries.end(), *path) == m_entries.end()) {
            m_entries.push_back(*path);
        }
    }
}

void RecentFileList::WriteTo(IniFile& file) const {
    // Entry by entry, so that the section keeps its place and whatever else
    // the file has in it.
    for (std::size_t i = 0; i < m_size; ++i) {
        if (i < m_entries.size()) {
            file.SetString(kSection, EntryKey(i).c_str(), m_entries[i]);
        } else {
            file.DeleteKey(kSection, EntryKey(i).c_str());
        }
    }
    // Checked after the deletions above; a key they do not reach, such as File5 with size 4, keeps
    // the section.
    if (file.Entries(kSection).empty()) {
        file.DeleteSection(kSection);
    }
}

} // namespace ruvo
