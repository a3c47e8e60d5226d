/*
 * Reads and writes HOST:PORT server addresses. parseServerAddress splits the text either at a
 * bracketed IPv6 host or at the last colon, checks host and port, and returns an address or a
 * sentence saying what is wrong. text() writes the address back, putting brackets around any host
 * with a colon.
 */
#include "app/ServerAddress.h"

#include <algorithm>

namespace skarna {
namespace {

std::optional<std::uint16_t> portNumber(std::string_view text) {
    // More than five characters are refused before the loop, so value stays at or below 99999 and
    // cannot overflow.
    if (text.empty() || text.size() > 5) return std::nullopt;
    unsigned value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<unsigned>(c - '0');
    }
    // "0" and "65536" are refused here. Leading zeros pass: "08100" gives 8100.
    if (value < 1 || value > 65535) return std::nullopt;
    return static_cast<std::uint16_t>(value);
}

ServerAddressParse problem(std::string text) { return {std::nullopt, std::move(text)}; }

}  // namespace

std::string ServerAddress::text() const {
    const std::string shownHost = host.find(':') != std::string::npos ? "[" + host + "]" : host;
    return shownHost + ":" + std::to_string(port);
}

ServerAddressParse parseServerAddress(std::string_view text) {
    std::string_view host;
    std::string_view port;
    // For "[::1]:8100", close is 4, the host is "::1" and the port is "8100".
    if (!text.empty() && text.front() == '[') {
        const std::size_t close = text.find(']');
        if (close == std::string_view::npos) return problem("no ] after the IPv6 address");
        host = text.substr(1, close - 1);
        if (close + 1 >= text.size() || text[close + 1] != ':') return problem("no :PORT after the ]");
        port = text.substr(close + 2);
    } else {
        // Splitting at the last colon lets an unbracketed IPv6 address be caught below. For
        // "::1:8100" the host "::1" still holds a colon.
        const std::size_t colon = text.rfind(':');
        if (colon == std::string_view::npos) return problem("no :PORT after the host");
        host = text.substr(0, colon);
        port = text.substr(colon + 1);
        if (host.find(':') != std::string_view::npos) {
            return problem("an IPv6 address goes in brackets, as in [::1]:8100");
        }
    }
    // ":8100" and "[]:8100" both arrive here with an empty host.
    if (host.empty()) return problem("no host before the port");
    if (std::any_of(host.begin(), host.end(), [](char c) { return c == ' ' || c == '/' || c == '[' || c == ']'; })) {
        return problem("\"" + std::string(host) + "\" is not a host name or address");
    }
    const auto number = portNumber(port);
    if (!number) return problem("the port is a number from 1 to 65535, not \"" + std::string(port) + "\"");
    // An empty problem marks success.
    return {ServerAddress{std::string(host), *number}, {}};
}

}  // namespace skarna
