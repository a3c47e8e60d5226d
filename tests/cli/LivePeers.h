#pragma once

// What the live-pass tests run skarna-decode against: a KISS server in the
// test process on loopback, on a port the system chooses, and skarna-decode
// running beside it until it ends or is sent a signal. Every wait is bounded.

#include <arpa/inet.h>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <fcntl.h>
#include <functional>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <stdexcept>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "cli/CliWorkspace.h"

namespace skarna::test {

// The longest any step of a live test waits; far beyond what it needs, so
// that a loaded machine does not fail it, and short enough to end a hang.
inline constexpr std::chrono::seconds LIVE_WAIT{30};

// Polls until the condition holds or LIVE_WAIT has passed; whether it held.
inline bool eventually(const std::function<bool()>& condition) {
    const auto end = std::chrono::steady_clock::now() + LIVE_WAIT;
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return condition();
}

// Sends all bytes, or as many as a client that went away took.
inline bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Sends the bytes in pieces of the given sizes (the last size repeated), with
// a pause after each, so that the client receives them as separate pieces.
inline void sendInPieces(int fd, std::string_view bytes, const std::vector<std::size_t>& sizes,
                         std::chrono::microseconds pause) {
    std::size_t k = 0;
    while (!bytes.empty()) {
        const std::size_t size = std::min(sizes[std::min(k++, sizes.size() - 1)], bytes.size());
        if (!sendAll(fd, bytes.substr(0, size))) return;
        bytes.remove_prefix(size);
        std::this_thread::sleep_for(pause);
    }
}

// Ends the connection with a reset instead of an orderly close.
inline void resetConnection(int fd) {
    const linger abort{1, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &abort, sizeof abort);
    ::close(fd);
}

// A KISS server on loopback (127.0.0.1 or ::1), port chosen by the system.
// serve() takes the clients one after another, each with its script, in a
// thread of its own; the connection is closed when the script returns
// (unless the script closed or reset it and returned -1).
class KissTestServer {
public:
    using Script = std::function<void(int client)>;

    explicit KissTestServer(int family = AF_INET, bool listening = true) : family_(family) {
        fd_ = ::socket(family, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ < 0) throw std::runtime_error("no socket");
        sockaddr_storage address{};
        socklen_t length = 0;
        if (family == AF_INET6) {
            auto& v6 = reinterpret_cast<sockaddr_in6&>(address);
            v6.sin6_family = AF_INET6;
            v6.sin6_addr = in6addr_loopback;
            length = sizeof v6;
        } else {
            auto& v4 = reinterpret_cast<sockaddr_in&>(address);
            v4.sin_family = AF_INET;
            v4.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            length = sizeof v4;
        }
        if (::bind(fd_, reinterpret_cast<sockaddr*>(&address), length) != 0) throw std::runtime_error("no bind");
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(family == AF_INET6 ? reinterpret_cast<sockaddr_in6&>(address).sin6_port
                                         : reinterpret_cast<sockaddr_in&>(address).sin_port);
        // A bound socket that does not listen refuses connections: a server that is down.
        if (listening) listen();
    }
    ~KissTestServer() {
        if (thread_.joinable()) thread_.join();
        ::close(fd_);
    }
    KissTestServer(const KissTestServer&) = delete;
    KissTestServer& operator=(const KissTestServer&) = delete;

    void listen() { ::listen(fd_, 4); }
    int port() const { return port_; }
    std::string address() const {
        return (family_ == AF_INET6 ? "[::1]:" : "127.0.0.1:") + std::to_string(port_);
    }

    void serve(std::vector<Script> scripts) {
        thread_ = std::thread([this, scripts = std::move(scripts)] {
            for (const Script& script : scripts) {
                pollfd waiting{fd_, POLLIN, 0};
                if (::poll(&waiting, 1, static_cast<int>(LIVE_WAIT.count() * 1000)) != 1) return;
                const int client = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
                if (client < 0) return;
                const int on = 1;
                ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
                script(client);
                if (!closedByScript_) ::close(client);
                closedByScript_ = false;
                ++served_;
            }
        });
    }
    void serve(Script script) { serve(std::vector<Script>{std::move(script)}); }
    // Called by a script that closed or reset the connection itself.
    void closedByScript() { closedByScript_ = true; }
    int served() const { return served_; }

private:
    int family_;
    int fd_ = -1;
    int port_ = 0;
    std::thread thread_;
    bool closedByScript_ = false;
    std::atomic<int> served_{0};
};

// skarna-decode started in the workspace, running while the test goes on:
// stdout and stderr go to files that the test can read at any time.
class RunningDecoder {
public:
    // `prefix` comes before the program (env with a variable, as for a whole run).
    RunningDecoder(const Workspace& ws, const std::vector<std::string>& arguments,
                   const std::vector<std::string>& prefix = {})
        : ws_(ws), pid_(ws.spawn(prefix, arguments, ws.at(".live-stdout"), ws.at(".live-stderr"),
                                 [](posix_spawn_file_actions_t& actions) {
                                     posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
                                 })) {}
    ~RunningDecoder() {
        if (pid_ > 0) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
    }
    RunningDecoder(const RunningDecoder&) = delete;
    RunningDecoder& operator=(const RunningDecoder&) = delete;

    std::string out() const { return readWhole(ws_.at(".live-stdout")); }
    std::string err() const { return readWhole(ws_.at(".live-stderr")); }
    bool saidOnStderr(const std::string& text) const {
        return eventually([&] { return err().find(text) != std::string::npos; });
    }
    void signal(int number) const {
        if (pid_ > 0) ::kill(pid_, number);
    }
    // Waits for the program to end by itself; a program still running after
    // LIVE_WAIT is killed and its status is -1.
    Outcome finish() {
        int status = 0;
        const bool ended = eventually([&] { return pid_ <= 0 || ::waitpid(pid_, &status, WNOHANG) == pid_; });
        if (!ended) {
            ::kill(pid_, SIGKILL);
            ::waitpid(pid_, nullptr, 0);
        }
        Outcome outcome;
        outcome.status = ended && pid_ > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        pid_ = -1;
        outcome.out = out();
        outcome.err = err();
        return outcome;
    }

private:
    const Workspace& ws_;
    pid_t pid_ = -1;
};

}  // namespace skarna::test
