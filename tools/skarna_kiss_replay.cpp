// skarna_kiss_replay: serves a capture as a KISS TCP server, the way
// gr-satellites' --kiss_server serves a pass, so that a pass can be rehearsed
// with skarna-decode --connect or the window's File > Connect to KISS Server.
//
//   skarna_kiss_replay [--host ADDR] [--port N] [--speed X] [--once] [--kiss|--satnogs] FILE
//
// A KISS capture (*.kss) is sent byte for byte as it is in the file, a frame
// at a time (a gr-satellites capture already has a timestamp frame before each
// frame). A SatNOGS export (*.csv) is sent as gr-satellites would have served
// its frames: for each line, a timestamp frame (command byte 9, the line's time
// as milliseconds since 1970 UTC, 8 bytes big-endian) and then the frame
// (command byte 0 and the bytes of its hexadecimal text), both KISS-escaped;
// the lines go in the order a batch reads them, the last line of the file
// (the oldest of a SatNOGS export) first.
//
// Each client that connects is sent the whole capture from its start, then the
// connection is closed; clients are served one after another, until SIGINT or
// SIGTERM (or after the first with --once). Without --speed the frames go out
// as fast as the client takes them; --speed X paces them by their timestamps,
// X times faster than they were received (--speed 1: as during the pass).
//
// "listening on HOST:PORT" on stdout says that clients may connect; with
// --port 0 the system chooses the port. The default is gr-satellites'
// 127.0.0.1:8100.
#include <arpa/inet.h>
#include <cerrno>
#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <netdb.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/socket.h>
#include <ctime>
#include <unistd.h>
#include <vector>

#include "intake/CaptureKind.h"
#include "intake/KissRun.h"
#include "intake/LineSplitter.h"
#include "intake/SatnogsCsvReader.h"

namespace {

using namespace skarna;

volatile std::sig_atomic_t stopped = 0;
extern "C" void stop(int) { stopped = 1; }

// One piece of what is served: bytes that end a frame, and the time the
// capture gives them (the last timestamp frame up to them), if any.
struct Piece {
    std::string bytes;
    std::optional<std::uint64_t> millis;
};

std::optional<std::uint64_t> numericTime(std::string_view escapedRun) {
    std::string frame;
    unescapeKiss(escapedRun, frame);
    if (frame.size() != 9 || static_cast<std::uint8_t>(frame[0]) != TIME_FRAME_COMMAND) return std::nullopt;
    std::uint64_t millis = 0;
    for (std::size_t k = 1; k < 9; ++k) millis = millis << 8 | static_cast<std::uint8_t>(frame[k]);
    return millis;
}

// The capture's bytes cut after each FEND that ends a frame; nothing added or dropped.
std::vector<Piece> kissPieces(const std::string& bytes) {
    std::vector<Piece> pieces;
    std::optional<std::uint64_t> time;
    std::size_t start = 0;
    std::size_t runStart = 0;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        if (static_cast<std::uint8_t>(bytes[at]) != FEND) continue;
        if (at > runStart) {
            if (const auto millis = numericTime(std::string_view(bytes).substr(runStart, at - runStart))) time = millis;
            pieces.push_back({bytes.substr(start, at + 1 - start), time});
            start = at + 1;
        }
        runStart = at + 1;
    }
    if (start < bytes.size()) pieces.push_back({bytes.substr(start), time});
    return pieces;
}

std::string kissFrame(std::string_view frame) {
    std::string escaped(1, static_cast<char>(FEND));
    for (const char c : frame) {
        const auto byte = static_cast<std::uint8_t>(c);
        if (byte == FEND) escaped += {static_cast<char>(FESC), static_cast<char>(TFEND)};
        else if (byte == FESC) escaped += {static_cast<char>(FESC), static_cast<char>(TFESC)};
        else escaped += c;
    }
    escaped += static_cast<char>(FEND);
    return escaped;
}

// Days since 1970-01-01 of a date of the proleptic Gregorian calendar.
long long daysFromCivil(long long year, unsigned month, unsigned day) {
    year -= month <= 2;
    const long long era = (year >= 0 ? year : year - 399) / 400;
    const auto yearOfEra = static_cast<unsigned>(year - era * 400);
    const unsigned dayOfYear = (153 * (month > 2 ? month - 3 : month + 9) + 2) / 5 + day - 1;
    const unsigned dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return era * 146097 + static_cast<long long>(dayOfEra) - 719468;
}

// "2026-11-29 09:53:05" as milliseconds since 1970 UTC.
std::optional<std::uint64_t> satnogsTime(std::string_view line) {
    unsigned year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    const std::string text(line.substr(0, 19));
    if (std::sscanf(text.c_str(), "%4u-%2u-%2u %2u:%2u:%2u", &year, &month, &day, &hour, &minute, &second) != 6) {
        return std::nullopt;
    }
    const long long days = daysFromCivil(year, month, day);
    if (days < 0) return std::nullopt;
    return (static_cast<std::uint64_t>(days) * 86400 + hour * 3600 + minute * 60 + second) * 1000;
}

std::string timeFrame(std::uint64_t millis) {
    std::string frame(1, static_cast<char>(TIME_FRAME_COMMAND));
    for (int shift = 56; shift >= 0; shift -= 8) frame += static_cast<char>(millis >> shift & 0xFF);
    return kissFrame(frame);
}

// Each line with a time and a frame as a timestamp frame and the frame, last line first.
std::vector<Piece> satnogsPieces(const std::string& bytes, int& skipped) {
    std::vector<Piece> pieces;
    LineSplitter lines(1 << 20);
    const auto take = [&](std::string_view line) {
        const auto millis = satnogsTime(line);
        std::string_view hex = line.size() > 20 ? line.substr(20) : std::string_view();
        hex = hex.substr(0, hex.find('|'));
        if (!millis || hex.size() < 2) {
            ++skipped;
            return;
        }
        std::string frame(1, '\0');
        for (std::size_t k = 0; k + 1 < hex.size(); k += 2) frame += static_cast<char>(parseHexNumber(hex.substr(k, 2)));
        pieces.push_back({timeFrame(*millis) + kissFrame(frame), millis});
    };
    lines.pushBackward(bytes, take);
    lines.finishBackward(take);
    return pieces;
}

bool sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent < 0 && errno == EINTR && !stopped) continue;
        if (sent <= 0) return false;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
    return true;
}

// Waits until `due` or a stop signal, whichever comes first: a pass's frames
// may lie minutes apart, and a stop must not wait for the next one. The wait
// goes in short steps, so that a signal that comes just before a step is seen
// after it.
void waitUntil(std::chrono::steady_clock::time_point due) {
    constexpr auto STEP = std::chrono::milliseconds(100);
    while (!stopped) {
        const auto left = due - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero()) return;
        const auto nanoseconds = std::chrono::duration_cast<std::chrono::nanoseconds>(std::min<std::chrono::steady_clock::duration>(left, STEP));
        const timespec step{0, static_cast<long>(nanoseconds.count())};
        ::nanosleep(&step, nullptr);  // a signal ends it early
    }
}

// Sends the pieces, paced by their times when speed > 0; false when the client went away.
bool serve(int client, const std::vector<Piece>& pieces, double speed) {
    using Clock = std::chrono::steady_clock;
    const Clock::time_point start = Clock::now();
    std::optional<std::uint64_t> firstMillis;
    for (const Piece& piece : pieces) {
        if (stopped) return true;
        if (speed > 0 && piece.millis) {
            if (!firstMillis) firstMillis = piece.millis;
            if (*piece.millis > *firstMillis) {
                const auto due = start + std::chrono::duration_cast<Clock::duration>(
                                             std::chrono::duration<double, std::milli>((*piece.millis - *firstMillis) / speed));
                waitUntil(due);
                if (stopped) return true;
            }
        }
        if (!sendAll(client, piece.bytes)) return false;
    }
    return true;
}

int usage(const char* problem) {
    std::fprintf(stderr, "skarna_kiss_replay: %s\n", problem);
    std::fputs("Usage: skarna_kiss_replay [--host ADDR] [--port N] [--speed X] [--once] [--kiss|--satnogs] FILE\n", stderr);
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string host = "127.0.0.1";
    std::string port = "8100";
    double speed = 0;
    bool once = false;
    std::optional<CaptureKind> kind;
    std::string path;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        const bool hasValue = i + 1 < argc;
        if (word == "--host" && hasValue) host = argv[++i];
        else if (word == "--port" && hasValue) port = argv[++i];
        else if (word == "--speed" && hasValue) {
            char* end = nullptr;
            speed = std::strtod(argv[++i], &end);
            if (*end != '\0' || !(speed > 0)) return usage("--speed takes a number greater than 0");
        } else if (word == "--once") once = true;
        else if (word == "--kiss") kind = CaptureKind::Kiss;
        else if (word == "--satnogs") kind = CaptureKind::SatnogsCsv;
        else if (word == "--help" || word == "-h") {
            std::puts("Usage: skarna_kiss_replay [--host ADDR] [--port N] [--speed X] [--once] [--kiss|--satnogs] FILE\n"
                      "Serves a KISS capture or a SatNOGS export as a KISS TCP server (default 127.0.0.1:8100),\n"
                      "a timestamp frame before each frame; --speed X paces the frames by their times, X times\n"
                      "faster; --once ends after the first client; --port 0 lets the system choose the port.");
            return 0;
        } else if (!word.empty() && word[0] == '-') return usage(("unknown option or missing value: " + word).c_str());
        else if (path.empty()) path = word;
        else return usage("name one FILE");
    }
    if (path.empty()) return usage("no FILE given");

    std::ifstream file(path, std::ios::binary);
    if (!file) {
        std::fprintf(stderr, "skarna_kiss_replay: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
        return 1;
    }
    std::ostringstream contents;
    contents << file.rdbuf();
    int skipped = 0;
    const std::vector<Piece> pieces = kind.value_or(captureKindOf(path)) == CaptureKind::Kiss
                                          ? kissPieces(contents.str())
                                          : satnogsPieces(contents.str(), skipped);
    if (skipped > 0) std::fprintf(stderr, "skarna_kiss_replay: %d lines without a time and a frame are left out\n", skipped);

    addrinfo hints{};
    hints.ai_family = AF_UNSPEC;
    hints.ai_socktype = SOCK_STREAM;
    hints.ai_flags = AI_PASSIVE | AI_NUMERICSERV;
    addrinfo* address = nullptr;
    if (const int looked = ::getaddrinfo(host.c_str(), port.c_str(), &hints, &address); looked != 0) {
        std::fprintf(stderr, "skarna_kiss_replay: %s:%s: %s\n", host.c_str(), port.c_str(), ::gai_strerror(looked));
        return 1;
    }
    const int server = ::socket(address->ai_family, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const int on = 1;
    ::setsockopt(server, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    if (server < 0 || ::bind(server, address->ai_addr, address->ai_addrlen) != 0 || ::listen(server, 4) != 0) {
        std::fprintf(stderr, "skarna_kiss_replay: cannot listen on %s:%s: %s\n", host.c_str(), port.c_str(),
                     std::strerror(errno));
        ::freeaddrinfo(address);
        return 1;
    }
    ::freeaddrinfo(address);
    sockaddr_storage bound{};
    socklen_t length = sizeof bound;
    ::getsockname(server, reinterpret_cast<sockaddr*>(&bound), &length);
    char shown[INET6_ADDRSTRLEN] = "";
    int boundPort = 0;
    if (bound.ss_family == AF_INET6) {
        const auto* v6 = reinterpret_cast<const sockaddr_in6*>(&bound);
        ::inet_ntop(AF_INET6, &v6->sin6_addr, shown, sizeof shown);
        boundPort = ntohs(v6->sin6_port);
        std::printf("listening on [%s]:%d\n", shown, boundPort);
    } else {
        const auto* v4 = reinterpret_cast<const sockaddr_in*>(&bound);
        ::inet_ntop(AF_INET, &v4->sin_addr, shown, sizeof shown);
        boundPort = ntohs(v4->sin_port);
        std::printf("listening on %s:%d\n", shown, boundPort);
    }
    std::fflush(stdout);

    struct sigaction action {};
    action.sa_handler = stop;
    sigemptyset(&action.sa_mask);
    ::sigaction(SIGINT, &action, nullptr);
    ::sigaction(SIGTERM, &action, nullptr);
    while (!stopped) {
        const int client = ::accept4(server, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) {
            if (errno == EINTR) continue;
            std::fprintf(stderr, "skarna_kiss_replay: accept: %s\n", std::strerror(errno));
            break;
        }
        ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
        const bool whole = serve(client, pieces, speed);
        ::close(client);
        std::fprintf(stderr, "skarna_kiss_replay: %s %zu pieces of %s\n", whole ? "served" : "client left during",
                     pieces.size(), path.c_str());
        if (once) break;
    }
    ::close(server);
    return 0;
}
