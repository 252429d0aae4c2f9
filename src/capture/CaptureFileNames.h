#pragma once
// The names of a capture's files: <folder>/<port>_<YYYYMMDD>-<HHMMSS>.<ext>,
// the local time at which the file starts; or a name the user gave
// (Given("run/a.pcap")), which keeps its own extension. A name that is taken
// is never reused: the next attempt adds -2, -3, ... before the extension, so
// the files a rotation starts are named alike.

#include <cstdint>
#include <string>

namespace ruvo {

class CaptureFileNames {
public:
    CaptureFileNames(std::string folder, std::string port);
    // The given path for every file (the extension of Path's calls ignored).
    static CaptureFileNames Given(const std::string& path);

    // attempt 0: the plain name; attempt k > 0: with "-<k + 1>".
    std::string Path(std::int64_t timeNs, const std::string& extension, int attempt) const;
    const std::string& Folder() const { return m_folder; }

private:
    CaptureFileNames() = default;

    std::string m_folder;
    std::string m_port;
    // A given name: its path without and with its extension (".pcap", or "").
    bool m_given = false;
    std::string m_stem;
    std::string m_extension;
};

} // namespace ruvo
