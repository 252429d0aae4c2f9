#pragma once
// Which device each COM number 1..24 names.
//
// Explicit entries (from the settings file, section "Port Map") win. Numbers
// without an entry get the serial devices found on the machine. A found device
// keeps the number it had before (Remembered, by its StableDevicePath, kept in
// the settings file across starts), as long as no entry takes it; a device
// seen for the first time takes the lowest number that is free and not kept
// for another device (devices in the natural sorted order of their names,
// ttyUSB2 before ttyUSB10), skipping devices an entry already names. When no
// serial device was found at all, COM1 (if free) is "loop". The highest number
// that no entry takes is kept free of found devices and is always "loop", so
// the loopback plug can be reached on any machine.
//
// Device discovery is injectable: SetFoundDevices gives the list (tests);
// otherwise the map scans with ScanSerialDevices() lazily on its first lookup,
// and again on Rescan (DeviceWatcher calls it when devices come and go).
// All members are thread safe.

#include "base/WinTypes.h"

#include <array>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace ruvo {

inline constexpr const char* PORT_LOOP = "loop";

class PortMap {
public:
    // n in 1..24; an empty path clears the entry. False for another n.
    bool SetEntry(WORD n, const std::string& path);
    void ClearEntry(WORD n);
    void ClearEntries();
    // The explicit entries only, for saving.
    std::map<WORD, std::string> Entries() const;

    void SetFoundDevices(std::vector<std::string> paths);
    // Scans again (in the directories of SetScanDirs); true when the devices
    // found changed.
    bool Rescan();
    // Where Rescan looks: the device directory, sysfs's tty classes and the
    // stable names (defaults "/dev", "/sys/class/tty", "/dev/serial/by-id").
    void SetScanDirs(std::string devDir, std::string sysTtyDir, std::string byIdDir);

    // The numbers found devices keep, by stable name: what the settings file
    // held at start-up, and what it must hold at close.
    void SetRemembered(std::map<WORD, std::string> identities);
    std::map<WORD, std::string> Remembered() const;

    // Effective device of every number: index n - 1; "" when none.
    std::array<std::string, 24> Resolve() const;
    // Effective device of n ("" when none, and for n outside 1..24).
    std::string DevicePath(WORD n) const;
    // "COM3: /dev/ttyUSB0", "COM24: loop", "COM5: (none)".
    std::string Describe(WORD n) const;

private:
    struct Found {
        std::string path;
        std::string identity; // StableDevicePath of path
    };
    std::array<std::string, 24> ResolveLocked() const;
    void EnsureScannedLocked() const;
    std::vector<Found> Identify(std::vector<std::string> paths) const;
    bool NamedByEntry(const Found& device) const;
    int KeptNumber(const std::string& identity) const; // index, -1 when none

    mutable std::mutex m_mutex;
    std::map<WORD, std::string> m_entries;
    mutable std::optional<std::vector<Found>> m_found;
    // Numbers of found devices; Resolve adds the numbers it gives new devices.
    mutable std::map<WORD, std::string> m_remembered;
    std::string m_devDir = "/dev";
    std::string m_sysTtyDir = "/sys/class/tty";
    std::string m_byIdDir = "/dev/serial/by-id";
};

// Serial devices of this machine: devDir/ttyUSB*, devDir/ttyACM*, and
// devDir/ttyS* only where sysTtyDir/ttySN/type names a real UART (not 0).
// A device named in sysTtyDir/console/active (the kernel's console) is left
// out. Paths are devDir + "/" + name, naturally sorted.
std::vector<std::string> ScanSerialDevices(const std::string& devDir = "/dev",
                                           const std::string& sysTtyDir = "/sys/class/tty");

// What a device is found by again after it went away and came back: the
// byIdDir link (udev's /dev/serial/by-id names, stable across replugging and
// renumbering) that leads to the device, else the path itself. loop and
// remote ports are their own names.
std::string StableDevicePath(const std::string& path,
                             const std::string& byIdDir = "/dev/serial/by-id");

// Natural order of device names: digit runs compare by value.
bool DeviceNameLess(const std::string& a, const std::string& b);

// The map used by CComPort::Open.
PortMap& GetPortMap();

} // namespace ruvo
