/*
 * Maps and opens ports for a capture test and remembers each one that opened, so that teardown can
 * stop the capture first, then close those ports, and only then clear the map and reset the main
 * and sub port numbers.
 */
#include "CaptureFixture.h"

#include "port/PortMap.h"

#include <algorithm>

namespace ruvo::test {

void CaptureFixture::SetUp() {
    ASSERT_FALSE(m_dir.Path().empty());
    GetPortMap().SetFoundDevices({});
}

void CaptureFixture::TearDown() {
    m_capture.Stop();
    for (WORD n : m_opened) {
        GetComPort(n).Close();
    }
    GetPortMap().ClearEntries();
    SetMainComNo(1);
    SetSubComNo(2);
}

CaptureSettings CaptureFixture::Settings() const {
    CaptureSettings settings;
    settings.folder = m_dir.Path();
    return settings;
}

bool CaptureFixture::OpenPort(WORD n, const std::string& path) {
    GetPortMap().SetEntry(n, path);
    // A port that fails to open is not remembered for closing, but its map entry stays until
    // TearDown clears the map.
    if (!GetComPort(n).Open(n)) {
        return false;
    }
    m_opened.push_back(n);
    return true;
}

std::string CaptureFixture::ReadPort(CComPort& port, std::size_t n, std::chrono::seconds deadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    std::string got;
    std::vector<char> buffer(65536);
    while (got.size() < n && std::chrono::steady_clock::now() < end) {
        if (!port.WaitForData(100)) {
            continue;
        }
        std::size_t done = 0;
        // Asks for no more than is still missing, so bytes past n are left for a later call: with
        // n = 100000 and 65536 already read, it asks for at most 34464.
        port.ReadWaiting(buffer.data(), std::min(buffer.size(), n - got.size()), &done);
        got.append(buffer.data(), done);
    }
    return got;
}

} // namespace ruvo::test
