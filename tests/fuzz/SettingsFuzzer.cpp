// The settings file as anything may have left it: read and written back with
// nothing set it is the same bytes; with the program's settings written into
// it, they read back, and every line it does not own (anything but the keys
// of its own sections) is still there, unchanged and in its order, with
// nothing added but its own sections' headers and the blank line before one.

#include "FuzzCheck.h"

#include "settings/IniFile.h"
#include "settings/IniLines.h"
#include "settings/Settings.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace ruvo;
using ruvo::fuzz::Require;

std::string_view Trim(std::string_view text) {
    while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) {
        text.remove_prefix(1);
    }
    while (!text.empty() && (text.back() == ' ' || text.back() == '\t')) {
        text.remove_suffix(1);
    }
    return text;
}

bool Same(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; };
               return lower(x) == lower(y);
           });
}

// The keys the program writes, by section.
bool Owned(std::string_view section, std::string_view key) {
    static const char* const com[] = {keys::kMainPort, keys::kSubPort,  keys::kBaudRate,
                                      keys::kParity,   keys::kByteSize, keys::kStopBits};
    static const char* const main[] = {
        keys::kScreen, keys::kDispMode,     keys::kCrLfAdd,      keys::kCtrlCode,
        keys::kCrSend, keys::kSendDlgShown, keys::kCtrlDlgShown, keys::kCtrlDirectSend};
    const auto in = [&](const auto& names) {
        return std::any_of(std::begin(names), std::end(names),
                           [&](const char* name) { return Same(key, name); });
    };
    if (Same(section, kComSettings)) {
        return in(com);
    }
    if (Same(section, kMainSettings)) {
        return in(main);
    }
    if (Same(section, kFoundPortsSection)) {
        for (int n = 1; n <= kPortCount; ++n) {
            if (Same(key, "COM" + std::to_string(n))) {
                return true;
            }
        }
    }
    return false;
}

// The lines of a file that the program does not own, as their bytes.
struct Line {
    std::string bytes; // with the end of line
    bool ended;        // the line has an end of line (all but maybe the last)
    std::string text;
};

// A line is kept when its bytes are; a last line without an end of line may
// be given one when lines are added after it (and then reads as ending
// sooner: "x\r" becomes "x" ended by CR LF).
bool Kept(const Line& before, const Line& after) {
    if (before.ended) {
        return after.bytes == before.bytes;
    }
    return after.bytes.compare(0, before.bytes.size(), before.bytes) == 0 &&
           after.bytes.find_first_not_of(std::string("\r\n\0", 3), before.bytes.size()) ==
               std::string::npos;
}
std::vector<Line> LinesNotOwned(const IniLines& file) {
    std::vector<Line> lines;
    std::string_view section;
    for (const IniLine& line : file.lines) {
        const std::string_view text = Trim(line.text);
        if (!text.empty() && text.front() == '[') {
            section = Trim(text.substr(1, text.find(']') - 1));
        } else if (!text.empty() && text.front() != ';') {
            const size_t equals = std::string_view(line.text).find('=');
            const std::string_view key = equals == std::string_view::npos
                                             ? ""
                                             : Trim(std::string_view(line.text).substr(0, equals));
            if (!key.empty() && Owned(section, key)) {
                continue;
            }
        }
        lines.push_back({line.raw + line.eol, !line.eol.empty(), line.text});
    }
    return lines;
}

bool AddedByTheWriter(const Line& line) {
    const std::string_view text = Trim(line.text);
    return text.empty() || text == "[" + std::string(kComSettings) + "]" ||
           text == "[" + std::string(kMainSettings) + "]" ||
           text == "[" + std::string(kFoundPortsSection) + "]";
}

SavedSettings SettingsFrom(FuzzedDataProvider& input) {
    SavedSettings s;
    s.mainPort = input.ConsumeIntegralInRange<std::uint16_t>(1, kPortCount);
    s.subPort = input.ConsumeIntegralInRange<std::uint16_t>(1, kPortCount);
    s.line.baudRate = input.ConsumeIntegral<std::uint32_t>();
    s.line.parity = input.ConsumeIntegral<std::uint8_t>();
    s.line.byteSize = input.ConsumeIntegral<std::uint8_t>();
    s.line.stopBits = input.ConsumeIntegral<std::uint8_t>();
    s.screen = input.ConsumeIntegral<int>();
    s.dispMode = input.ConsumeIntegral<std::uint16_t>();
    s.crLfAdd = input.ConsumeBool();
    s.ctrlCode = input.ConsumeBool();
    s.crSend = input.ConsumeBool();
    s.sendDlgShown = input.ConsumeBool();
    s.ctrlDlgShown = input.ConsumeBool();
    s.ctrlDirectSend = input.ConsumeBool();
    return s;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, size_t size) {
    FuzzedDataProvider input(bytes, size);
    const SavedSettings saved = SettingsFrom(input);
    FoundPortNumbers found;
    if (input.ConsumeBool()) {
        found[input.ConsumeIntegralInRange<int>(1, kPortCount)] = "/dev/serial/by-id/usb-x";
    }
    const std::string text = input.ConsumeRemainingBytesAsString();

    IniFile file;
    file.LoadText(text);
    Require(file.SaveText() == text, "a file read and written unchanged is not the same bytes");
    (void)ReadEarlySettings(file);
    (void)ReadLateSettings(file);
    (void)ReadPortMapEntries(file);
    (void)ReadFoundPorts(file);

    WriteSettings(file, saved);
    WriteFoundPorts(file, found);
    const std::string written = file.SaveText();
    IniFile again;
    again.LoadText(written);
    const LateSettings late = ReadLateSettings(again);
    const EarlySettings early = ReadEarlySettings(again);
    Require(late.mainPort == saved.mainPort && late.subPort == saved.subPort &&
                late.line == saved.line && early.screen == saved.screen &&
                early.dispMode == saved.dispMode && late.crLfAdd == saved.crLfAdd &&
                late.ctrlCode == saved.ctrlCode && late.crSend == saved.crSend &&
                late.sendDlgShown == saved.sendDlgShown &&
                late.ctrlDlgShown == saved.ctrlDlgShown &&
                late.ctrlDirectSend == saved.ctrlDirectSend,
            "the settings written do not read back");
    Require(ReadFoundPorts(again) == found, "the found ports written do not read back");

    const std::vector<Line> before = LinesNotOwned(IniLines::Split(text));
    const std::vector<Line> after = LinesNotOwned(IniLines::Split(written));
    size_t kept = 0;
    for (const Line& line : after) {
        if (kept < before.size() && Kept(before[kept], line)) {
            ++kept;
        } else {
            Require(AddedByTheWriter(line), "a line the program does not own changed or came");
        }
    }
    Require(kept == before.size(), "a line the program does not own was lost");
    return 0;
}
