#include "app/cli/ServerConnection.h"

#include <cerrno>
#include <cstring>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>
#include <vector>

namespace skarna::cli {
namespace {

// A peer that is gone without a word (a cable pulled, a machine switched off)
// is found by keep-alive probes after about a minute of silence.
constexpr int KEEPALIVE_IDLE_SECONDS = 30;
constexpr int KEEPALIVE_INTERVAL_SECONDS = 10;
constexpr int KEEPALIVE_PROBES = 3;
constexpr std::size_t MOST_READ_AFTER_STOP = 16 << 20;

void keepAlive(int fd) {
    const int on = 1;
    ::setsockopt(fd, SOL_SOCKET, SO_KEEPALIVE, &on, sizeof on);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPIDLE, &KEEPALIVE_IDLE_SECONDS, sizeof KEEPALIVE_IDLE_SECONDS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPINTVL, &KEEPALIVE_INTERVAL_SECONDS, sizeof KEEPALIVE_INTERVAL_SECONDS);
    ::setsockopt(fd, IPPROTO_TCP, TCP_KEEPCNT, &KEEPALIVE_PROBES, sizeof KEEPALIVE_PROBES);
}

enum class Wait { Ready, Stopped, TimedOut, Failed };

// Waits until fd has one of the events, or the stop descriptor is readable.
Wait waitFor(int fd, short events, int stopFd, int timeoutMs) {
    pollfd waits[2] = {{fd, events, 0}, {stopFd, POLLIN, 0}};
    const nfds_t count = stopFd >= 0 ? 2 : 1;
    for (;;) {
        const int ready = ::poll(waits, count, timeoutMs);
        if (ready < 0 && errno == EINTR) {
            // A signal that asked to stop has written to the stop descriptor; poll again to see it.
            continue;
        }
        if (ready < 0) return Wait::Failed;
        if (ready == 0) return Wait::TimedOut;
        if (count == 2 && waits[1].revents != 0) return Wait::Stopped;
        return Wait::Ready;
    }
}

// One address: the connected descriptor, or -1 with the reason.
int connectTo(const addrinfo& address, int stopFd, int timeoutMs, std::string& failure, bool& stopped) {
    const int fd = ::socket(address.ai_family, address.ai_socktype | SOCK_CLOEXEC | SOCK_NONBLOCK, address.ai_protocol);
    if (fd < 0) {
        failure = std::strerror(errno);
        return -1;
    }
    if (::connect(fd, address.ai_addr, address.ai_addrlen) == 0) return fd;
    if (errno != EINPROGRESS && errno != EINTR) {
        failure = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    switch (waitFor(fd, POLLOUT, stopFd, timeoutMs)) {
    case Wait::Ready: break;
    case Wait::Stopped:
        stopped = true;
        ::close(fd);
        return -1;
    case Wait::TimedOut:
        failure = "no answer within " + std::to_string(timeoutMs / 1000) + " s";
        ::close(fd);
        return -1;
    case Wait::Failed:
        failure = std::strerror(errno);
        ::close(fd);
        return -1;
    }
    int error = 0;
    socklen_t length = sizeof error;
    if (::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) error = errno;
    if (error != 0) {
        failure = std::strerror(error);
        ::close(fd);
        return -1;
    }
    return fd;
}

}  // namespace

ServerConnection::~ServerConnection() { close(); }

ServerConnection::ServerConnection(ServerConnection&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

ServerConnection& ServerConnection::operator=(ServerConnection&& other) noexcept {
    if (this != &other) {
        close();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

void ServerConnection::close() {
    if (fd_ >= 0) ::close(fd_);
    fd_ = -1;
}

ServerConnection::Attempt ServerConnection::connect(const ServerAddress& server, int stopFd,
                                                    std::chrono::milliseconds timeout) {
    close();
    Attempt attempt;
    addrinfo hints {};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_ADDRCONFIG | AI_NUMERICSERV;
    addrinfo* found = nullptr;
    const std::string port = std::to_string(server.port);
    const int looked = ::getaddrinfo(server.host.c_str(), port.c_str(), &hints, &found);
    if (looked != 0) {
        attempt.failure = looked == EAI_SYSTEM ? std::strerror(errno) : ::gai_strerror(looked);
        return attempt;
    }
    for (const addrinfo* address = found; address; address = address->ai_next) {
        std::string failure;
        fd_ = connectTo(*address, stopFd, static_cast<int>(timeout.count()), failure, attempt.stopped);
        if (fd_ >= 0 || attempt.stopped) break;
        // The reason of the first address, which a user is most likely to have meant.
        if (attempt.failure.empty()) attempt.failure = failure;
    }
    ::freeaddrinfo(found);
    if (fd_ >= 0) {
        attempt.failure.clear();
        keepAlive(fd_);
    } else if (attempt.failure.empty() && !attempt.stopped) {
        attempt.failure = "the host has no address";
    }
    return attempt;
}

ServerConnection::Ending ServerConnection::readAll(int stopFd, const std::function<void(std::string_view)>& take,
                                                   std::size_t pieceSize, const std::function<void()>& quiet) {
    std::vector<char> piece(pieceSize);
    // What had arrived when a stop was asked still belongs to the pass: it is
    // read up to this much more, without waiting for anything further.
    std::size_t afterStop = 0;
    bool stopping = false;
    for (;;) {
        const ssize_t got = ::recv(fd_, piece.data(), piece.size(), 0);
        if (got > 0) {
            take(std::string_view(piece.data(), static_cast<std::size_t>(got)));
            if (stopping && (afterStop += static_cast<std::size_t>(got)) >= MOST_READ_AFTER_STOP) return {End::Stopped, {}};
            // A server that never pauses must not keep a stop from being seen.
            if (!stopping && stopFd >= 0 && waitFor(stopFd, POLLIN, -1, 0) == Wait::Ready) stopping = true;
            continue;
        }
        if (got == 0) return {stopping ? End::Stopped : End::Closed, {}};
        if (errno == EINTR) continue;
        if (errno != EAGAIN && errno != EWOULDBLOCK) return {End::Lost, std::strerror(errno)};
        if (stopping) return {End::Stopped, {}};
        switch (waitFor(fd_, POLLIN, stopFd, quiet ? static_cast<int>(QUIET_INTERVAL.count()) : -1)) {
        case Wait::Ready: break;
        case Wait::Stopped: stopping = true; break;
        case Wait::TimedOut: quiet(); break;
        case Wait::Failed: return {End::Lost, std::strerror(errno)};
        }
    }
}

}  // namespace skarna::cli
