#pragma once
// The port map's names for a serial server's port:
//   "tcp://host:port"      raw bytes over TCP;
//   "rfc2217://host:port"  Telnet with the COM-PORT-OPTION (line settings,
//                          modem lines and purges reach the server's device).
// host is a name, an IPv4 address or an IPv6 address in brackets
// ("rfc2217://[::1]:3001", a zone after '%': "[fe80::1%eth0]"); what stands in
// brackets must be an IPv6 address. port is 1..65535, kept without leading
// zeros. Nothing else is accepted: no user part, no path, no query, no blanks.

#include <optional>
#include <string>

namespace ruvo {

struct RemoteUrl {
    enum class Scheme { Tcp, Rfc2217 };
    Scheme scheme = Scheme::Tcp;
    std::string host; // without the brackets of an IPv6 address
    std::string port; // digits, 1..65535

    // True for a name that starts like a remote port ("tcp://", "rfc2217://"),
    // well formed or not, so a malformed one is refused instead of being taken
    // for a device path.
    static bool LooksRemote(const std::string& name);
    // nullopt for a malformed name.
    static std::optional<RemoteUrl> Parse(const std::string& name);
    // "host:port" as used for exclusivity (one open per server port).
    std::string Endpoint() const;
    // The name again, as Parse reads it back: "<scheme>://" and Endpoint().
    std::string Name() const;
};

} // namespace ruvo
