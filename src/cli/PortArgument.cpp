/*
 * Turns a port as the user typed it into a COM number. Check judges the text alone, without the
 * port map; Resolve expects a text Check accepted, takes a written number as it is, and looks a
 * device up in the map before entering it there as a new one.
 */
#include "cli/PortArgument.h"

#include "port/ComPort.h"
#include "port/PortMap.h"
#include "port/RemoteUrl.h"

#include <cctype>
#include <filesystem>

namespace ruvo {

namespace {

bool IsDevice(const std::string& text) {
    return text == PORT_LOOP || text.find('/') != std::string::npos;
}

bool SameDevice(const std::string& a, const std::string& b) {
    if (a == b) {
        return true;
    }
    if (a.empty() || b.empty() || RemoteUrl::LooksRemote(a) || RemoteUrl::LooksRemote(b) ||
        a == PORT_LOOP || b == PORT_LOOP) {
        return false;
    }
    // Follows links, so a by-id name matches the /dev node it points to; with the error code
    // given, a path that does not exist compares as false instead of throwing.
    std::error_code ec;
    return std::filesystem::equivalent(a, b, ec);
}

} // namespace

WORD PortArgument::Number(const std::string& text) {
    std::string digits = text;
    if (digits.size() > 3 && (digits[0] == 'C' || digits[0] == 'c') &&
        (digits[1] == 'O' || digits[1] == 'o') && (digits[2] == 'M' || digits[2] == 'm')) {
        digits.erase(0, 3);
    }
    // Two digits at most keep stoi in range: "COM12" gives 12, while "COM" alone, "007" and
    // "COM123" give 0.
    if (digits.empty() || digits.size() > 2) {
        return 0;
    }
    for (const char c : digits) {
        if (std::isdigit(static_cast<unsigned char>(c)) == 0) {
            return 0;
        }
    }
    const int n = std::stoi(digits);
    return n >= 1 && n <= COM_PORT_MAX ? static_cast<WORD>(n) : 0;
}

std::string PortArgument::Check(const std::string& text) {
    if (RemoteUrl::LooksRemote(text)) {
        return RemoteUrl::Parse(text) ? std::string()
                                      : text + ": not a serial server's port (rfc2217://host:port "
                                               "or tcp://host:port)";
    }
    if (Number(text) != 0 || IsDevice(text)) {
        return {};
    }
    return text + ": not a port (COM1 to COM24, a device path, loop, rfc2217:// or tcp://)";
}

WORD PortArgument::Resolve(const std::string& text, PortMap& map) {
    if (const WORD n = Number(text)) {
        return n;
    }
    const std::array<std::string, 24> ports = map.Resolve();
    // All entries are compared before a free number is taken: a device already at COM5 must not be
    // entered again at an empty COM1.
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (SameDevice(ports[i], text)) {
            return static_cast<WORD>(i + 1);
        }
    }
    for (std::size_t i = 0; i < ports.size(); ++i) {
        if (ports[i].empty()) {
            const auto n = static_cast<WORD>(i + 1);
            map.SetEntry(n, text);
            return n;
        }
    }
    return 0;
}

} // namespace ruvo
