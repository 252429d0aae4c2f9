#include "capture/CaptureFileNames.h"

#include <cstdio>
#include <ctime>
#include <utility>

namespace ruvo {

CaptureFileNames::CaptureFileNames(std::string folder, std::string port)
    : m_folder(std::move(folder)), m_port(std::move(port)) {
    while (m_folder.size() > 1 && m_folder.back() == '/') {
        m_folder.pop_back();
    }
}

std::string CaptureFileNames::Path(std::int64_t timeNs, const std::string& extension,
                                   int attempt) const {
    const std::time_t seconds = static_cast<std::time_t>(timeNs / 1000000000);
    std::tm local{};
    ::localtime_r(&seconds, &local);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    std::string path = m_folder + "/" + m_port + "_" + stamp;
    if (attempt > 0) {
        path += "-" + std::to_string(attempt + 1);
    }
    return path + "." + extension;
}

} // namespace ruvo
