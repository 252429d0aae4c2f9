/*
 * Turns a parsed settings file into typed values and back, keeping no state of its own: the
 * functions work on the IniFile they are handed. The read functions fill in defaults for absent
 * keys, and the write functions edit the IniFile in memory only. UpdateSettingsFile is the way to
 * disk, wrapping a fresh load, the caller's edit and the save. LoadPortMap passes the two port
 * sections on to a PortMap.
 */
#include "settings/Settings.h"

#include "port/PortMap.h"

#include <cctype>
#include <cerrno>
#include <filesystem>
#include <system_error>

namespace ruvo {

namespace {

long long IntOr(const IniFile& file, const char* section, const char* key, long long fallback) {
    return file.GetInt(section, key).value_or(fallback);
}

bool FlagOr(const IniFile& file, const char* section, const char* key, bool fallback) {
    return IntOr(file, section, key, fallback ? 1 : 0) != 0;
}

bool IsPortNumber(long long n) {
    return n >= 1 && n <= kPortCount;
}

} // namespace

std::string SettingsPathInCurrentDir() {
    std::error_code error;
    // The error_code overload reports a removed directory instead of throwing. The empty path
    // returned then makes UpdateSettingsFile fail with ENOENT.
    std::filesystem::path dir = std::filesystem::current_path(error);
    if (error || dir.empty()) {
        return {};
    }
    return (dir / kSettingsFileName).string();
}

EarlySettings ReadEarlySettings(const IniFile& file) {
    EarlySettings early;
    early.screen = static_cast<int>(IntOr(file, kMainSettings, keys::kScreen, 0));
    // The cast keeps the low 16 bits, so 65538 is read as 2.
    early.dispMode = static_cast<std::uint16_t>(IntOr(file, kMainSettings, keys::kDispMode, 2));
    return early;
}

LateSettings ReadLateSettings(const IniFile& file) {
    LateSettings late;
    // HasKey tells an absent key, which keeps the defaults 1 and 1, from a present one that is no
    // port number: 25 hands the frame 0 while port 1 is used.
    if (file.HasKey(kComSettings, keys::kMainPort)) {
        std::optional<long long> main = file.GetInt(kComSettings, keys::kMainPort);
        if (main && IsPortNumber(*main)) {
            late.mainPortForFrame = static_cast<int>(*main);
            late.mainPort = static_cast<std::uint16_t>(*main);
        } else {
            late.mainPortForFrame = 0;
            late.mainPort = 1;
        }
    }
    long long sub = IntOr(file, kComSettings, keys::kSubPort, 2);
    // The range is checked on the wide value, before the cast. Checked afterwards, 65537 would
    // have become 1 and passed.
    late.subPort = static_cast<std::uint16_t>(IsPortNumber(sub) ? sub : 2);
    // Read second so that it wins: SubPort 5 with Last Sub Port 7 gives 7, while Last Sub Port 30
    // leaves 5 in place.
    const std::optional<long long> picked = file.GetInt(kRuvoSection, keys::kLastSubPort);
    if (picked && IsPortNumber(*picked)) {
        late.subPort = static_cast<std::uint16_t>(*picked);
    }

    late.line.baudRate =
        static_cast<std::uint32_t>(IntOr(file, kComSettings, keys::kBaudRate, 9600));
    late.line.parity = static_cast<std::uint8_t>(IntOr(file, kComSettings, keys::kParity, 0));
    // Narrowed to eight bits like parity and stop bits: 264 becomes 8.
    late.line.byteSize = static_cast<std::uint8_t>(IntOr(file, kComSettings, keys::kByteSize, 8));
    late.line.stopBits = static_cast<std::uint8_t>(IntOr(file, kComSettings, keys::kStopBits, 0));

    late.crLfAdd = FlagOr(file, kMainSettings, keys::kCrLfAdd, false);
    late.ctrlCode = FlagOr(file, kMainSettings, keys::kCtrlCode, true);
    late.crSend = FlagOr(file, kMainSettings, keys::kCrSend, false);
    late.sendDlgShown = FlagOr(file, kMainSettings, keys::kSendDlgShown, false);
    late.ctrlDlgShown = FlagOr(file, kMainSettings, keys::kCtrlDlgShown, false);
    late.ctrlDirectSend = FlagOr(file, kMainSettings, keys::kCtrlDirectSend, false);
    return late;
}

void ApplyLineSettings(const LineSettings& line, DCB& dcb) {
    dcb.ByteSize = line.byteSize;
    dcb.BaudRate = line.baudRate;
    dcb.Parity = line.parity;
    dcb.StopBits = line.stopBits;
}

LineSettings LineSettingsOf(const DCB& dcb) {
    // The values go by position and must follow the field order of LineSettings. Parity and
    // byteSize have the same type, so swapping them would still compile.
    return LineSettings{dcb.BaudRate, dcb.Parity, dcb.ByteSize, dcb.StopBits};
}

// Last Sub Port is not written here. While the file holds a valid one, ReadLateSettings prefers it
// to the SubPort saved here; WriteLastSubPort is what changes it.
void WriteSettings(IniFile& file, const SavedSettings& s) {
    file.SetInt(kComSettings, keys::kMainPort, s.mainPort);
    file.SetInt(kComSettings, keys::kSubPort, s.subPort);
    file.SetInt(kComSettings, keys::kBaudRate, s.line.baudRate);
    file.SetInt(kComSettings, keys::kParity, s.line.parity);
    file.SetInt(kComSettings, keys::kByteSize, s.line.byteSize);
    file.SetInt(kComSettings, keys::kStopBits, s.line.stopBits);

    file.SetInt(kMainSettings, keys::kScreen, s.screen);
    file.SetInt(kMainSettings, keys::kDispMode, s.dispMode);
    file.SetInt(kMainSettings, keys::kCrLfAdd, s.crLfAdd ? 1 : 0);
    file.SetInt(kMainSettings, keys::kCtrlCode, s.ctrlCode ? 1 : 0);
    file.SetInt(kMainSettings, keys::kCrSend, s.crSend ? 1 : 0);
    file.SetInt(kMainSettings, keys::kSendDlgShown, s.sendDlgShown ? 1 : 0);
    file.SetInt(kMainSettings, keys::kCtrlDlgShown, s.ctrlDlgShown ? 1 : 0);
    file.SetInt(kMainSettings, keys::kCtrlDirectSend, s.ctrlDirectSend ? 1 : 0);
}

namespace {

// Blanks around a path are the editor's, not the device's.
std::string TrimmedPath(const std::string& value) {
    // For an empty or all-blank value both searches give npos, and the result is an empty string.
    const size_t first = value.find_first_not_of(" \t\r");
    const size_t last = value.find_last_not_of(" \t\r");
    return first == std::string::npos ? std::string() : value.substr(first, last - first + 1);
}

} // namespace

PortMapEntries ReadPortMapEntries(const IniFile& file) {
    PortMapEntries entries;
    for (int n = 1; n <= kPortCount; ++n) {
        std::string key = "COM" + std::to_string(n);
        std::optional<std::string> value = file.GetString(kPortMapSection, key.c_str());
        if (!value) {
            continue;
        }
        // Entries count from 0 and COM numbers from 1, so COM3 lands at index 2. A blank value
        // ends up the same as an absent key: an empty entry.
        entries[n - 1] = TrimmedPath(*value);
    }
    return entries;
}

FoundPortNumbers ReadFoundPorts(const IniFile& file) {
    FoundPortNumbers numbers;
    for (int n = 1; n <= kPortCount; ++n) {
        const std::string key = "COM" + std::to_string(n);
        const std::optional<std::string> value = file.GetString(kFoundPortsSection, key.c_str());
        // Blank values stay out of the map, so a number found in it always has a name.
        if (value && !TrimmedPath(*value).empty()) {
            numbers[n] = TrimmedPath(*value);
        }
    }
    return numbers;
}

// The map is taken as the full list: a COM key whose number is not in it is deleted, so a partial
// map would lose the others. Numbers outside 1..24 in the map are not written.
void WriteFoundPorts(IniFile& file, const FoundPortNumbers& numbers) {
    for (int n = 1; n <= kPortCount; ++n) {
        const std::string key = "COM" + std::to_string(n);
        const auto it = numbers.find(n);
        if (it != numbers.end()) {
            file.SetString(kFoundPortsSection, key.c_str(), it->second);
        } else if (file.HasKey(kFoundPortsSection, key.c_str())) {
            file.DeleteKey(kFoundPortsSection, key.c_str());
        }
    }
}

void LoadPortMap(const IniFile& file, PortMap& map) {
    std::map<WORD, std::string> kept;
    for (const auto& [n, identity] : ReadFoundPorts(file)) {
        // The narrowing loses nothing, as ReadFoundPorts yields only 1..24.
        kept[static_cast<WORD>(n)] = identity;
    }
    map.SetRemembered(std::move(kept));
    const PortMapEntries entries = ReadPortMapEntries(file);
    for (WORD n = 1; n <= kPortCount; ++n) {
        if (!entries[n - 1].empty()) {
            map.SetEntry(n, entries[n - 1]);
        }
    }
}

void WriteLastSubPort(IniFile& file, std::uint16_t port) {
    file.SetInt(kRuvoSection, keys::kLastSubPort, port);
}

// The edit is made on a fresh copy, so change must set what it wants saved and not count on an
// IniFile loaded earlier. It must hold a callable, since calling an empty std::function throws. It
// is not called when the path is empty or the file unreadable.
IniFile::SaveResult UpdateSettingsFile(const std::string& path,
                                       const std::function<void(IniFile&)>& change) {
    using Outcome = IniFile::SaveResult::Outcome;
    if (path.empty()) {
        return {Outcome::Failed, ENOENT};
    }
    IniFile file;
    int error = 0;
    // Only Unreadable stops here; other load results go on to the edit and the save.
    if (file.Load(path, &error) == IniFile::LoadResult::Unreadable) {
        return {Outcome::Failed, error};
    }
    change(file);
    return file.Save(path);
}

} // namespace ruvo
