#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace skarna {

// The KISS server a live pass is read from, as the user writes it:
// "127.0.0.1:8100", "[::1]:8100" (an IPv6 address in brackets, as in a URL),
// "groundstation.local:8001".
struct ServerAddress {
    std::string host;  // a name or a numeric address, without brackets
    std::uint16_t port = 0;

    // As the user writes it, brackets around an IPv6 address.
    std::string text() const;
};

// The address and port of "HOST:PORT", or why the text is not one ("no port
// after the host", "an IPv6 address goes in brackets: [::1]:8100").
struct ServerAddressParse {
    std::optional<ServerAddress> address;
    std::string problem;
};
ServerAddressParse parseServerAddress(std::string_view text);

// The server that File > "Connect to KISS Server" offers first: gr-satellites'
// --kiss_server default.
inline constexpr const char* DEFAULT_KISS_SERVER_HOST = "127.0.0.1";
inline constexpr std::uint16_t DEFAULT_KISS_SERVER_PORT = 8100;

}  // namespace skarna
