#pragma once
// The names of a capture's files: <folder>/<port>_<YYYYMMDD>-<HHMMSS>.<ext>,
// the local time at which the file starts. A name that is taken is never
// reused: the next attempt adds -2, -3, ... before the extension.

#include <cstdint>
#include <string>

namespace ruvo {

class CaptureFileNames {
public:
    CaptureFileNames(std::string folder, std::string port);

    // attempt 0: the plain name; attempt k > 0: with "-<k + 1>".
    std::string Path(std::int64_t timeNs, const std::string& extension, int attempt) const;
    const std::string& Folder() const { return m_folder; }

private:
    std::string m_folder;
    std::string m_port;
};

} // namespace ruvo
