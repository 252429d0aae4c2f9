#include "capture/CaptureFileNames.h"

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <utility>

namespace ruvo {

CaptureFileNames::CaptureFileNames(std::string folder, std::string port)
    : m_folder(std::move(folder)), m_port(std::move(port)) {
    while (m_folder.size() > 1 && m_folder.back() == '/') {
        m_folder.pop_back();
    }
}

CaptureFileNames CaptureFileNames::Given(const std::string& path) {
    const std::filesystem::path given(path);
    CaptureFileNames names;
    names.m_given = true;
    names.m_folder = given.parent_path().empty() ? "." : given.parent_path().string();
    names.m_extension = given.extension().string();
    names.m_stem = path.substr(0, path.size() - names.m_extension.size());
    return names;
}

std::string CaptureFileNames::Path(std::int64_t timeNs, const std::string& extension,
                                   int attempt) const {
    const std::string taken = attempt > 0 ? "-" + std::to_string(attempt + 1) : std::string();
    if (m_given) {
        return m_stem + taken + m_extension;
    }
    const std::time_t seconds = static_cast<std::time_t>(timeNs / 1000000000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    return m_folder + "/" + m_port + "_" + stamp + taken + "." + extension;
}

} // namespace ruvo
