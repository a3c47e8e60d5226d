#pragma once

#include <chrono>
#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

#include "app/ServerAddress.h"

namespace skarna::cli {

// A TCP connection to a KISS server, over POSIX sockets. Every wait also
// watches a stop descriptor (StopSignals), so that a signal ends any wait.
class ServerConnection {
public:
    ServerConnection() = default;
    ~ServerConnection();
    ServerConnection(ServerConnection&& other) noexcept;
    ServerConnection& operator=(ServerConnection&& other) noexcept;

    // How an attempt to connect ended.
    struct Attempt {
        bool connected() const { return failure.empty() && !stopped; }
        std::string failure;  // why no address of the host took the connection ("Connection refused")
        bool stopped = false;  // a stop was asked while it waited
    };
    // Connects to the first address of the host (IPv4 or IPv6, a name looked
    // up by the system) that takes the connection within `timeout`.
    Attempt connect(const ServerAddress& server, int stopFd, std::chrono::milliseconds timeout);

    // How reading ended.
    enum class End { Closed, Lost, Stopped };
    struct Ending {
        End end = End::Closed;
        std::string reason;  // for Lost: "Connection reset by peer"
    };
    // Hands every piece the server sends to `take`, as it arrives, until the
    // server closes the connection, the connection is lost or a stop is asked
    // (what had arrived by then is read first).
    // A silent server is waited for without limit (the system's keep-alive
    // probes find a peer that has gone away). Pieces are at most pieceSize bytes.
    // `quiet`, when given, is called whenever nothing has arrived for
    // QUIET_INTERVAL (the live archive commits what it holds).
    Ending readAll(int stopFd, const std::function<void(std::string_view)>& take,
                   std::size_t pieceSize = DEFAULT_PIECE_SIZE, const std::function<void()>& quiet = {});

    bool isOpen() const { return fd_ >= 0; }
    void close();

    static constexpr std::size_t DEFAULT_PIECE_SIZE = 256 * 1024;
    static constexpr std::chrono::milliseconds QUIET_INTERVAL{250};

private:
    int fd_ = -1;
};

}  // namespace skarna::cli
