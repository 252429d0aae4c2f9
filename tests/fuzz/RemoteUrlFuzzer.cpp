// The port map's names of serial servers: a name the parser accepts has a
// host and a port of the documented form, and its Name() reads back as the
// same server port; a host in brackets is an IPv6 address.

#include "FuzzCheck.h"

#include "port/RemoteUrl.h"

#include <arpa/inet.h>
#include <netinet/in.h>

#include <cstdint>
#include <string>

namespace {

using ruvo::fuzz::Require;

bool NameChar(char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' ||
           c == '.';
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* bytes, size_t size) {
    const std::string name(reinterpret_cast<const char*>(bytes), size);
    const bool looksRemote = ruvo::RemoteUrl::LooksRemote(name);
    const auto url = ruvo::RemoteUrl::Parse(name);
    if (!url) {
        return 0;
    }
    Require(looksRemote, "a name that does not look remote parsed");
    Require(!url->host.empty(), "an empty host");
    Require(!url->port.empty() && url->port.size() <= 5 && url->port[0] != '0',
            "a port of another form");
    const long port = std::stol(url->port);
    Require(port >= 1 && port <= 65535, "a port outside 1..65535");
    if (url->host.find(':') != std::string::npos) {
        const std::string address = url->host.substr(0, url->host.find('%'));
        in6_addr parsed{};
        Require(::inet_pton(AF_INET6, address.c_str(), &parsed) == 1,
                "a host with ':' that is no IPv6 address");
    } else {
        for (const char c : url->host) {
            Require(NameChar(c), "a host character outside a name");
        }
    }
    const auto again = ruvo::RemoteUrl::Parse(url->Name());
    Require(again && again->scheme == url->scheme && again->host == url->host &&
                again->port == url->port,
            "Name() does not read back as the same server port");
    Require(again->Endpoint() == url->Endpoint(), "Endpoint() changed on reading back");
    return 0;
}
