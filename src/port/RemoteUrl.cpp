#include "port/RemoteUrl.h"

#include <arpa/inet.h>
#include <cctype>
#include <netinet/in.h>

namespace ruvo {

namespace {

constexpr const char* kTcp = "tcp://";
constexpr const char* kRfc2217 = "rfc2217://";

bool StartsWith(const std::string& s, const std::string& prefix) {
    return s.size() >= prefix.size() && s.compare(0, prefix.size(), prefix) == 0;
}

bool ValidPort(const std::string& port) {
    // The limit of five digits comes before std::stol, which would throw on a number too large for
    // long.
    if (port.empty() || port.size() > 5) {
        return false;
    }
    for (const char c : port) {
        if (!std::isdigit(static_cast<unsigned char>(c))) {
            return false;
        }
    }
    const long value = std::stol(port);
    return value >= 1 && value <= 65535;
}

bool NameChar(char c) {
    return std::isalnum(static_cast<unsigned char>(c)) || c == '-' || c == '.';
}

bool ValidName(const std::string& host) {
    for (const char c : host) {
        if (!NameChar(c)) {
            return false;
        }
    }
    return true;
}

// An IPv6 address, with a zone of name characters after '%' if any.
bool ValidIpv6(const std::string& host) {
    const auto percent = host.find('%');
    const std::string address = host.substr(0, percent);
    if (percent != std::string::npos) {
        const std::string zone = host.substr(percent + 1);
        if (zone.empty() || !ValidName(zone)) {
            return false;
        }
    }
    in6_addr parsed{};
    return ::inet_pton(AF_INET6, address.c_str(), &parsed) == 1;
}

} // namespace

bool RemoteUrl::LooksRemote(const std::string& name) {
    return StartsWith(name, kTcp) || StartsWith(name, kRfc2217);
}

std::optional<RemoteUrl> RemoteUrl::Parse(const std::string& name) {
    RemoteUrl url;
    std::string rest;
    if (StartsWith(name, kTcp)) {
        url.scheme = Scheme::Tcp;
        rest = name.substr(std::string(kTcp).size());
    } else if (StartsWith(name, kRfc2217)) {
        url.scheme = Scheme::Rfc2217;
        rest = name.substr(std::string(kRfc2217).size());
    } else {
        return std::nullopt;
    }
    const bool bracketed = !rest.empty() && rest.front() == '[';
    std::string::size_type colon;
    if (bracketed) {
        const auto close = rest.find(']');
        if (close == std::string::npos || close + 1 >= rest.size() || rest[close + 1] != ':') {
            return std::nullopt;
        }
        url.host = rest.substr(1, close - 1);
        colon = close + 1;
    } else {
        colon = rest.rfind(':');
        if (colon == std::string::npos) {
            return std::nullopt;
        }
        url.host = rest.substr(0, colon);
    }
    url.port = rest.substr(colon + 1);
    if (url.host.empty() || !ValidPort(url.port)) {
        return std::nullopt;
    }
    if (bracketed ? !ValidIpv6(url.host) : !ValidName(url.host)) {
        return std::nullopt;
    }
    url.port = std::to_string(std::stol(url.port));
    return url;
}

std::string RemoteUrl::Endpoint() const {
    const bool v6 = host.find(':') != std::string::npos;
    return (v6 ? "[" + host + "]" : host) + ":" + port;
}

std::string RemoteUrl::Name() const {
    return (scheme == Scheme::Tcp ? kTcp : kRfc2217) + Endpoint();
}

} // namespace ruvo
