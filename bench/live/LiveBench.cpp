// A live pass over loopback: how many frames a second a connection to a KISS
// server decodes, and how long after a frame arrives its line is in the CSV
// export (seen by another program, and on the disk).
#include <benchmark/benchmark.h>

#include <algorithm>
#include <arpa/inet.h>
#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <memory>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include "app/DecoderSession.h"
#include "app/LivePass.h"
#include "app/cli/ServerConnection.h"
#include "export/GrowingCsvExport.h"
#include "viewer/ChannelCatalogue.h"

namespace {

using namespace skarna;
using Clock = std::chrono::steady_clock;

constexpr int FRAMES_PER_PASS = 10000;  // as many as the beacon table holds
constexpr int LATENCY_FRAMES = 300;

std::string readWhole(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// The gr-satellites capture of the tests cut into its 60 frames, each with
// the timestamp frame before it: EPS, OBC, text and beacon frames in turn.
std::vector<std::string> grsatFrames() {
    const std::string capture = readWhole(std::string(SKARNA_SOURCE_DIR) + "/tests/fixtures/grsat-pass.kss");
    std::vector<std::string> frames;
    std::size_t start = 0;
    int fends = 0;
    for (std::size_t at = 0; at < capture.size(); ++at) {
        if (capture[at] != '\xC0') continue;
        // Four FENDs to a frame: around the timestamp frame and around the frame.
        if (++fends % 4 == 0) {
            frames.push_back(capture.substr(start, at + 1 - start));
            start = at + 1;
        }
    }
    return frames;
}

std::string passOf(int frameCount) {
    static const std::vector<std::string> frames = grsatFrames();
    std::string pass;
    for (int k = 0; k < frameCount; ++k) pass += frames[static_cast<std::size_t>(k) % frames.size()];
    return pass;
}

// A KISS server on 127.0.0.1 that serves each client the bytes and closes.
class LoopbackServer {
public:
    LoopbackServer() {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        ::bind(fd_, reinterpret_cast<sockaddr*>(&address), length);
        ::listen(fd_, 4);
        ::getsockname(fd_, reinterpret_cast<sockaddr*>(&address), &length);
        port_ = ntohs(address.sin_port);
    }
    ~LoopbackServer() { ::close(fd_); }
    std::uint16_t port() const { return port_; }
    int accept() const { return ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC); }

private:
    int fd_ = -1;
    std::uint16_t port_ = 0;
};

void sendAll(int fd, std::string_view bytes) {
    while (!bytes.empty()) {
        const ssize_t sent = ::send(fd, bytes.data(), bytes.size(), MSG_NOSIGNAL);
        if (sent <= 0) return;
        bytes.remove_prefix(static_cast<std::size_t>(sent));
    }
}

class CountingObserver final : public LivePassObserver {
public:
    void frameDecoded(const LiveFrame&) override { ++frames; }
    void storeFull() override {}
    long long frames = 0;
};

// One pass of FRAMES_PER_PASS frames per iteration, served over loopback and
// decoded as skarna-decode --connect does; with a CSV export grown and synced
// after each piece received when `csvPath` is given.
void decodeOverLoopback(benchmark::State& state, const char* csvPath) {
    static const std::string pass = passOf(FRAMES_PER_PASS);
    LoopbackServer server;
    auto session = std::make_unique<DecoderSession>();
    applyCatalogue(session->view.panel);
    const ServerAddress address{"127.0.0.1", server.port()};
    for (auto _ : state) {
        std::thread serving([&] {
            const int client = server.accept();
            sendAll(client, pass);
            ::close(client);
        });
        CountingObserver observer;
        LivePass live(*session, observer);
        live.start();
        std::unique_ptr<GrowingCsvExport> csv;
        if (csvPath) csv = std::make_unique<GrowingCsvExport>(csvPath, session->view.panel, TextEncoding::Latin1);
        cli::ServerConnection connection;
        if (!connection.connect(address, -1, std::chrono::seconds(5)).connected()) state.SkipWithError("no connection");
        live.beginSource("127.0.0.1", CaptureKind::Kiss);
        connection.readAll(-1, [&](std::string_view bytes) {
            live.push(bytes);
            if (csv) {
                csv->writeNewLines(session->core.store, '.');
                csv->sync();
            }
        });
        // The end of a pass (its panel and chart) happens once, not per frame.
        live.endSource();
        serving.join();
        if (observer.frames != FRAMES_PER_PASS || (csv && csv->linesWritten() != FRAMES_PER_PASS)) {
            state.SkipWithError("frames were lost");
        }
    }
    state.counters["frames"] = benchmark::Counter(FRAMES_PER_PASS, benchmark::Counter::kIsIterationInvariantRate);
    state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations()) * static_cast<std::int64_t>(pass.size()));
    if (csvPath) ::unlink(csvPath);
}

std::string temporaryPath(const char* name) {
    const char* folder = std::getenv("TMPDIR");
    return std::string(folder && *folder ? folder : "/tmp") + "/" + name + "." + std::to_string(::getpid());
}

void BM_LivePassOverLoopback(benchmark::State& state) { decodeOverLoopback(state, nullptr); }

// The same frames pushed from memory in the blocks a file is read in: what
// the socket and the server add is the difference.
void BM_SamePassFromMemory(benchmark::State& state) {
    static const std::string pass = passOf(FRAMES_PER_PASS);
    auto session = std::make_unique<DecoderSession>();
    applyCatalogue(session->view.panel);
    for (auto _ : state) {
        CountingObserver observer;
        LivePass live(*session, observer);
        live.start();
        live.beginSource("memory", CaptureKind::Kiss);
        for (std::size_t at = 0; at < pass.size(); at += cli::ServerConnection::DEFAULT_PIECE_SIZE) {
            live.push(std::string_view(pass).substr(at, cli::ServerConnection::DEFAULT_PIECE_SIZE));
        }
        live.endSource();
        if (observer.frames != FRAMES_PER_PASS) state.SkipWithError("frames were lost");
    }
    state.counters["frames"] = benchmark::Counter(FRAMES_PER_PASS, benchmark::Counter::kIsIterationInvariantRate);
}

void BM_LivePassOverLoopbackWithCsv(benchmark::State& state) {
    const std::string path = temporaryPath("skarna-live-bench.csv");
    decodeOverLoopback(state, path.c_str());
}

struct Delays {
    std::vector<double> millis;
    void report(benchmark::State& state) {
        std::sort(millis.begin(), millis.end());
        if (millis.empty()) return;
        const auto at = [&](double share) { return millis[static_cast<std::size_t>(share * (millis.size() - 1))]; };
        state.counters["median_ms"] = at(0.5);
        state.counters["p90_ms"] = at(0.9);
        state.counters["max_ms"] = millis.back();
    }
};

// skarna-decode --connect itself, fed one frame at a time the way a pass
// comes (frames apart): from the frame's last byte sent to its line seen in
// the CSV by another program (inotify on the file).
void BM_FrameToCsvLineSeen(benchmark::State& state) {
    const std::string csvPath = temporaryPath("skarna-latency.csv");
    ::unlink(csvPath.c_str());
    LoopbackServer server;
    std::vector<std::string> arguments{SKARNA_DECODE, "--connect", "127.0.0.1:" + std::to_string(server.port()),
                                       "--csv=" + csvPath, "--quiet"};
    std::vector<char*> argv;
    for (std::string& a : arguments) argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
    pid_t decoder = -1;
    if (posix_spawn(&decoder, argv[0], &actions, nullptr, argv.data(), environ) != 0) {
        state.SkipWithError("skarna-decode cannot be started");
        return;
    }
    posix_spawn_file_actions_destroy(&actions);
    const int client = server.accept();
    const int on = 1;
    ::setsockopt(client, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
    // The export is started when the connection is made; its header is written first.
    struct stat info {};
    while (::stat(csvPath.c_str(), &info) != 0 || info.st_size == 0) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const int watch = ::inotify_init1(IN_CLOEXEC);
    ::inotify_add_watch(watch, csvPath.c_str(), IN_MODIFY);
    const std::vector<std::string> frames = grsatFrames();

    Delays delays;
    for (auto _ : state) {
        for (int k = 0; k < LATENCY_FRAMES; ++k) {
            ::stat(csvPath.c_str(), &info);
            const off_t before = info.st_size;
            const auto sent = Clock::now();
            sendAll(client, frames[static_cast<std::size_t>(k) % frames.size()]);
            for (;;) {
                pollfd changed{watch, POLLIN, 0};
                if (::poll(&changed, 1, 5000) != 1) {
                    state.SkipWithError("no line within 5 s");
                    break;
                }
                char events[4096];
                [[maybe_unused]] const ssize_t got = ::read(watch, events, sizeof events);
                if (::stat(csvPath.c_str(), &info) == 0 && info.st_size > before) break;
            }
            delays.millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - sent).count());
            // Frames of a pass come seconds apart; the program is idle when the next arrives.
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    }
    delays.report(state);
    ::close(watch);
    ::close(client);
    int status = 0;
    ::waitpid(decoder, &status, 0);
    ::unlink(csvPath.c_str());
}

// The same path in one process, up to the line being on the disk: a frame
// pushed, its line written and fdatasync'd, as skarna-decode does per piece.
void BM_FrameToCsvLineDurable(benchmark::State& state) {
    const std::string csvPath = temporaryPath("skarna-durable.csv");
    auto session = std::make_unique<DecoderSession>();
    applyCatalogue(session->view.panel);
    const std::vector<std::string> frames = grsatFrames();
    Delays delays;
    for (auto _ : state) {
        CountingObserver observer;
        LivePass live(*session, observer);
        live.start();
        live.beginSource("bench", CaptureKind::Kiss);
        GrowingCsvExport csv(csvPath, session->view.panel, TextEncoding::Latin1);
        for (int k = 0; k < LATENCY_FRAMES; ++k) {
            const auto arrived = Clock::now();
            live.push(frames[static_cast<std::size_t>(k) % frames.size()]);
            csv.writeNewLines(session->core.store, '.');
            csv.sync();
            delays.millis.push_back(std::chrono::duration<double, std::milli>(Clock::now() - arrived).count());
        }
        if (csv.failed() || csv.linesWritten() != LATENCY_FRAMES) state.SkipWithError("lines were not written");
    }
    delays.report(state);
    ::unlink(csvPath.c_str());
}

// Frames a second by the clock on the wall: the server's sending and the
// socket count as much as the decoding.
BENCHMARK(BM_LivePassOverLoopback)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_LivePassOverLoopbackWithCsv)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_SamePassFromMemory)->Unit(benchmark::kMillisecond)->UseRealTime();
BENCHMARK(BM_FrameToCsvLineSeen)->Iterations(1)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FrameToCsvLineDurable)->Iterations(1)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
