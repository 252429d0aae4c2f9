/*
 * Decides which device stands behind each of COM1 to COM24. A directory scan yields device names,
 * which are sorted and paired with a stable identity; ResolveLocked then fills 24 slots from the
 * configured entries, the numbers kept per identity and the devices found. The table is not
 * cached: each lookup rebuilds it under m_mutex. A lookup can also change state, since it scans if
 * nothing was found yet and records the numbers it gives to new devices.
 */
#include "port/PortMap.h"

#include "port/RemoteUrl.h"

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <fstream>
#include <set>

namespace ruvo {

namespace {

// Numbers that pass can be used as index n - 1 into the 24 slots, so everything stored in
// m_entries or m_remembered by number must be checked here first.
bool ValidNo(WORD n) {
    return n >= 1 && n <= 24;
}

bool IsDigits(const std::string& s) {
    return !s.empty() &&
           std::all_of(s.begin(), s.end(), [](unsigned char c) { return std::isdigit(c) != 0; });
}

// A legacy ttyS port has a UART behind it only when the kernel reports a port
// type other than 0 (PORT_UNKNOWN); the others are placeholders.
bool LegacyUartPresent(const std::string& sysTtyDir, const std::string& name) {
    // A missing or unreadable type file counts as no UART.
    std::ifstream type(sysTtyDir + "/" + name + "/type");
    int value = 0;
    return type && (type >> value) && value != 0;
}

// The ttys the kernel writes its console to ("tty0 ttyS0" for console=tty0
// console=ttyS0). Such a port carries the machine's own messages and, when a
// login runs on it, a shell: it is no line for the operator's devices.
std::set<std::string> ActiveConsoles(const std::string& sysTtyDir) {
    std::ifstream active(sysTtyDir + "/console/active");
    std::set<std::string> names;
    std::string name;
    while (active >> name) {
        names.insert(name);
    }
    return names;
}

} // namespace

// Orders names so that digit runs compare as numbers: "ttyUSB2" comes before "ttyUSB10", because
// one significant digit is fewer than two. The digits are never converted to an integer, so a run
// of any length cannot overflow. The result must stay a strict order, as the sorts of this file
// rely on it.
bool DeviceNameLess(const std::string& a, const std::string& b) {
    size_t i = 0;
    size_t j = 0;
    while (i < a.size() && j < b.size()) {
        const bool da = std::isdigit(static_cast<unsigned char>(a[i])) != 0;
        const bool db = std::isdigit(static_cast<unsigned char>(b[j])) != 0;
        if (da && db) {
            size_t ei = i;
            size_t ej = j;
            while (ei < a.size() && std::isdigit(static_cast<unsigned char>(a[ei]))) {
                ++ei;
            }
            while (ej < b.size() && std::isdigit(static_cast<unsigned char>(b[ej]))) {
                ++ej;
            }
            // Compare digit runs by value: strip leading zeros, then length.
            size_t si = i;
            size_t sj = j;
            // Stopping one short of the end keeps a digit of an all-zero run, so "0" and "00"
            // compare as equal values.
            while (si + 1 < ei && a[si] == '0') {
                ++si;
            }
            while (sj + 1 < ej && b[sj] == '0') {
                ++sj;
            }
            if (ei - si != ej - sj) {
                return ei - si < ej - sj;
            }
            const int c = a.compare(si, ei - si, b, sj, ej - sj);
            if (c != 0) {
                return c < 0;
            }
            // The runs may differ in length through leading zeros, so each index moves to its own
            // end.
            i = ei;
            j = ej;
            continue;
        }
        if (a[i] != b[j]) {
            return static_cast<unsigned char>(a[i]) < static_cast<unsigned char>(b[j]);
        }
        ++i;
        ++j;
    }
    // At least one name is used up here, so a name that is a prefix of the other sorts first.
    if ((a.size() - i) != (b.size() - j)) {
        return a.size() - i < b.size() - j;
    }
    return a < b; // equal by value ("ttyS01" vs "ttyS1"): keep a total order
}

std::vector<std::string> ScanSerialDevices(const std::string& devDir,
                                           const std::string& sysTtyDir) {
    const std::set<std::string> consoles = ActiveConsoles(sysTtyDir);
    std::vector<std::string> names;
    std::error_code ec;
    // With the error code given, a directory that cannot be opened yields an empty range and thus
    // no devices.
    for (const auto& entry : std::filesystem::directory_iterator(devDir, ec)) {
        const std::string name = entry.path().filename().string();
        if (entry.is_directory(ec) || consoles.count(name) != 0) {
            continue;
        }
        if ((name.rfind("ttyUSB", 0) == 0 && IsDigits(name.substr(6))) ||
            (name.rfind("ttyACM", 0) == 0 && IsDigits(name.substr(6)))) {
            names.push_back(name);
        } else if (name.rfind("ttyS", 0) == 0 && IsDigits(name.substr(4)) &&
                   LegacyUartPresent(sysTtyDir, name)) {
            names.push_back(name);
        }
    }
    std::sort(names.begin(), names.end(), DeviceNameLess);
    std::vector<std::string> paths;
    paths.reserve(names.size());
    for (const std::string& name : names) {
        paths.push_back(devDir + "/" + name);
    }
    return paths;
}

bool PortMap::SetEntry(WORD n, const std::string& path) {
    if (!ValidNo(n)) {
        return false;
    }
    std::lock_guard lock(m_mutex);
    if (path.empty()) {
        // An empty path is never stored, because ResolveLocked takes an empty slot as one without
        // an entry.
        m_entries.erase(n);
    } else {
        m_entries[n] = path;
    }
    return true;
}

void PortMap::ClearEntry(WORD n) {
    std::lock_guard lock(m_mutex);
    m_entries.erase(n);
}

void PortMap::ClearEntries() {
    std::lock_guard lock(m_mutex);
    m_entries.clear();
}

std::map<WORD, std::string> PortMap::Entries() const {
    std::lock_guard lock(m_mutex);
    return m_entries;
}

// Reads m_byIdDir, so the caller must hold m_mutex. Sorting first makes newcomers receive their
// numbers in device name order.
std::vector<PortMap::Found> PortMap::Identify(std::vector<std::string> paths) const {
    std::stable_sort(paths.begin(), paths.end(), DeviceNameLess);
    std::vector<Found> found;
    found.reserve(paths.size());
    for (std::string& path : paths) {
        // The identity is taken before path is moved away in the next statement.
        std::string identity = StableDevicePath(path, m_byIdDir);
        found.push_back(Found{std::move(path), std::move(identity)});
    }
    return found;
}

void PortMap::SetFoundDevices(std::vector<std::string> paths) {
    std::lock_guard lock(m_mutex);
    m_found = Identify(std::move(paths));
}

bool PortMap::Rescan() {
    std::lock_guard lock(m_mutex);
    std::vector<Found> found = Identify(ScanSerialDevices(m_devDir, m_sysTtyDir));
    // The first scan always counts as a change. Comparing identities too catches another adapter
    // that has taken over the same path, such as ttyUSB0.
    const bool changed = !m_found || found.size() != m_found->size() ||
                         !std::equal(found.begin(), found.end(), m_found->begin(),
                                     [](const Found& a, const Found& b) {
                                         return a.path == b.path && a.identity == b.identity;
                                     });
    m_found = std::move(found);
    return changed;
}

void PortMap::SetScanDirs(std::string devDir, std::string sysTtyDir, std::string byIdDir) {
    // The devices already found stay in place; the new scan directories take effect at the next
    // scan.
    std::lock_guard lock(m_mutex);
    m_devDir = std::move(devDir);
    m_sysTtyDir = std::move(sysTtyDir);
    m_byIdDir = std::move(byIdDir);
}

void PortMap::SetRemembered(std::map<WORD, std::string> identities) {
    std::lock_guard lock(m_mutex);
    m_remembered.clear();
    for (auto& [n, identity] : identities) {
        if (ValidNo(n) && !identity.empty()) {
            m_remembered[n] = std::move(identity);
        }
    }
}

std::map<WORD, std::string> PortMap::Remembered() const {
    std::lock_guard lock(m_mutex);
    ResolveLocked(); // numbers given to devices found since the last lookup
    return m_remembered;
}

void PortMap::EnsureScannedLocked() const {
    if (!m_found) {
        m_found = Identify(ScanSerialDevices(m_devDir, m_sysTtyDir));
    }
}

// A configured entry may name a device by its path or by its stable link; either way the device
// must not receive a second number.
bool PortMap::NamedByEntry(const Found& device) const {
    return std::any_of(m_entries.begin(), m_entries.end(), [&](const auto& entry) {
        return entry.second == device.path || entry.second == device.identity;
    });
}

// Returns a slot index, not a COM number: an identity kept for COM3 gives 2, an unknown one -1.
// The caller holds m_mutex.
int PortMap::KeptNumber(const std::string& identity) const {
    for (const auto& [n, kept] : m_remembered) {
        if (kept == identity) {
            return n - 1;
        }
    }
    return -1;
}

// Entries go in first, then the plug's slot is set aside, then known devices return to their kept
// numbers, and newcomers come last so they cannot take those. With no entries and nothing
// remembered, ttyUSB0 and ttyUSB1 get COM1 and COM2, and COM24 is the plug. If ttyUSB0 is then
// absent while a new ttyACM0 appears, COM1 stays empty for its return and ttyACM0 gets COM3.
// Writes m_remembered although const, so m_mutex must be held.
std::array<std::string, 24> PortMap::ResolveLocked() const {
    EnsureScannedLocked();
    std::array<std::string, 24> result;
    for (const auto& [n, path] : m_entries) {
        result[n - 1] = path;
    }
    int loopIndex = -1; // highest number without an entry: reserved for the plug
    for (int i = 23; i >= 0; --i) {
        if (result[i].empty()) {
            loopIndex = i;
            break;
        }
    }
    const auto free = [&](int i) { return result[i].empty() && i != loopIndex; };
    std::vector<const Found*> newcomers;
    for (const Found& device : *m_found) {
        if (NamedByEntry(device)) {
            continue;
        }
        const int kept = KeptNumber(device.identity);
        if (kept >= 0 && free(kept)) {
            result[kept] = device.path;
        } else {
            // A known device also lands here when an entry or the plug now holds its kept number.
            newcomers.push_back(&device);
        }
    }
    const auto keptForAnother = [&](int i) {
        return m_remembered.count(static_cast<WORD>(i + 1)) != 0;
    };
    for (const Found* device : newcomers) {
        int chosen = -1;
        for (int i = 0; i < 24 && chosen < 0; ++i) {
            if (free(i) && !keptForAnother(i)) {
                chosen = i;
            }
        }
        // With every free number kept for absent devices, the newcomer wins.
        for (int i = 0; i < 24 && chosen < 0; ++i) {
            if (free(i)) {
                chosen = i;
            }
        }
        // No later newcomer could find a free number either, so the rest stay without one.
        if (chosen < 0) {
            break;
        }
        result[chosen] = device->path;
        // The old number is dropped so that an identity is kept under one number only; the
        // assignment below replaces any absent device that held the chosen one.
        const int old = KeptNumber(device->identity);
        if (old >= 0) {
            m_remembered.erase(static_cast<WORD>(old + 1));
        }
        m_remembered[static_cast<WORD>(chosen + 1)] = device->identity;
    }
    // With no device found, COM1 becomes a plug as well, unless an entry holds it.
    if (m_found->empty() && result[0].empty()) {
        result[0] = PORT_LOOP;
    }
    // The index is still -1 when all 24 numbers have entries; then there is no reserved plug.
    if (loopIndex >= 0) {
        result[loopIndex] = PORT_LOOP;
    }
    return result;
}

std::array<std::string, 24> PortMap::Resolve() const {
    std::lock_guard lock(m_mutex);
    return ResolveLocked();
}

std::string PortMap::DevicePath(WORD n) const {
    if (!ValidNo(n)) {
        return {};
    }
    return Resolve()[n - 1];
}

std::string PortMap::Describe(WORD n) const {
    const std::string path = DevicePath(n);
    return "COM" + std::to_string(n) + ": " + (path.empty() ? std::string("(none)") : path);
}

PortMap& GetPortMap() {
    static PortMap map;
    return map;
}

// Finds a link in byIdDir that resolves to the same file as path, so a device can be recognised
// after its tty name changes. Without a match, or when the device is absent, the path itself
// serves as identity.
std::string StableDevicePath(const std::string& path, const std::string& byIdDir) {
    if (path.empty() || path == PORT_LOOP || RemoteUrl::LooksRemote(path)) {
        return path;
    }
    std::error_code ec;
    const auto device = std::filesystem::canonical(path, ec);
    if (ec) {
        return path;
    }
    for (const auto& entry : std::filesystem::directory_iterator(byIdDir, ec)) {
        // A separate error code lets a dangling link be skipped without disturbing the search.
        std::error_code linkEc;
        if (entry.is_symlink(linkEc) &&
            std::filesystem::canonical(entry.path(), linkEc) == device && !linkEc) {
            return entry.path().string();
        }
    }
    return path;
}

} // namespace ruvo
