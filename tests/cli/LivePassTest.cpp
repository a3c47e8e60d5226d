// skarna-decode during a pass: --connect to a KISS server on loopback (one in
// the test process, the replay tool), --follow on a capture that grows, and
// the peers a real pass meets: a server that is down, that stops in the middle
// of a frame, sends noise, is slow, resets or says nothing.

#include <gtest/gtest.h>
#include <sqlite3.h>
#include <sys/stat.h>
#include <csignal>
#include <unistd.h>
#include <sys/socket.h>
#include <netinet/in.h>
#include <arpa/inet.h>
#include <sys/wait.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "cli/CliCaptures.h"
#include "cli/CliWorkspace.h"
#include "cli/LivePeers.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using namespace std::chrono_literals;
using test::eventually;
using test::KissTestServer;
using test::Outcome;
using test::readWhole;
using test::RunningDecoder;
using test::Workspace;

// Path of the capture in the source tree whose batch decode is the reference that the live runs
// below must reproduce.
const std::string FIXTURE = std::string(SKARNA_SOURCE_DIR) + "/tests/fixtures/grsat-pass.kss";

// Splits text at each "\r\n" and drops whatever follows the last one, so an export that is still
// being written counts only its complete lines. Empty text gives no lines.
std::vector<std::string> crlfLines(const std::string& text) {
    std::vector<std::string> lines;
    for (std::size_t start = 0; start < text.size();) {
        const std::size_t end = text.find("\r\n", start);
        if (end == std::string::npos) break;
        lines.push_back(text.substr(start, end - start));
        start = end + 2;
    }
    return lines;
}

// Counts the records of a CSV export as its CRLF-ended lines less the header: a header and 60
// lines give 60. Text without any complete line gives 0, not an underflow.
std::size_t recordsIn(const std::string& csv) {
    const std::size_t lines = crlfLines(csv).size();
    return lines > 0 ? lines - 1 : 0;
}

// The "\n" put in front lets the first line match, and the "\n" after the line makes the match
// whole. So "beacon records: 2" is not found in "beacon records: 20", and a last line without "\n"
// is never matched.
bool holdsLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Counts the lines that begin with the given text. A last line without "\n" is counted too,
// because the search end is clamped to the text's size.
std::size_t linesStartingWith(const std::string& text, const std::string& start) {
    std::size_t count = 0;
    for (std::size_t at = 0; at < text.size();) {
        // find returns npos for an unended last line; std::min turns it into the size, so at moves
        // past the end and the loop stops.
        const std::size_t end = std::min(text.find('\n', at), text.size());
        if (text.compare(at, start.size(), start) == 0) ++count;
        at = end + 1;
    }
    return count;
}

// The report without its title line, which names the capture or the server.
std::string reportBody(const std::string& tlm) { return tlm.substr(std::min(tlm.find("\r\n"), tlm.size())); }

// Beacon frames of the given count, each after a time frame, as gr-satellites serves them.
std::string beaconFrames(int count) {
    std::string bytes;
    // Frame k carries the payload byte k, which the cast to uint8_t wraps modulo 256 for k above
    // 255. Its time frame is FIRST_MILLIS plus k seconds.
    for (int k = 0; k < count; ++k) bytes += test::kissCapture(test::FIRST_MILLIS + 1000ULL * k, {static_cast<std::uint8_t>(k)});
    return bytes;
}

TEST(LivePass, TheGrSatellitesCaptureServedWholeByteByByteOrInRandomPiecesGivesTheRecordsOfTheFile) {
    Workspace ws;
    // The batch decode of the fixture makes the expected CSV export and report for every case.
    ASSERT_EQ(ws.run({"--csv=file.csv", "--tlm=file.tlm", FIXTURE}).status, 0);
    const std::string expectedCsv = readWhole(ws.at("file.csv"));
    const std::string expectedTlm = readWhole(ws.at("file.tlm"));
    const std::string capture = readWhole(FIXTURE);
    // The counts checked below (60 records, 60 monitor lines, "#60") hold only if the fixture
    // decodes to 60 records.
    ASSERT_EQ(recordsIn(expectedCsv), 60u);

    // The fixed seed gives the same 200 piece sizes, each 1 to 700 bytes, on every run, so a
    // failure can be repeated.
    std::mt19937 random(1213);
    std::vector<std::size_t> randomSizes;
    for (int k = 0; k < 200; ++k) randomSizes.push_back(std::uniform_int_distribution<std::size_t>(1, 700)(random));
    struct Case {
        const char* name;
        int family;
        bool byName;  // "localhost:PORT" instead of the address
        std::vector<std::size_t> pieces;
        // Wait between two pieces. A short pause with one-byte pieces makes the frames reach the
        // decoder split across many reads.
        std::chrono::microseconds pause;
        // Adds --quiet, which the checks below expect to suppress the per-frame monitor lines.
        bool quiet;
    };
    const Case cases[] = {
        {"in one piece", AF_INET, false, {capture.size()}, 0us, false},
        {"byte by byte", AF_INET, false, {1}, 50us, false},
        {"in random pieces", AF_INET, false, randomSizes, 1000us, true},
        {"over IPv6, [::1]", AF_INET6, false, {capture.size()}, 0us, true},
        {"to a host name, localhost", AF_INET, true, {4096}, 0us, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new server for each case, listening on the case's address family.
        KissTestServer server(c.family);
        server.serve([&](int client) { test::sendInPieces(client, capture, c.pieces, c.pause); });
        // The host-name case gives "localhost:PORT", which the decoder must resolve itself; the
        // other cases use the server's literal address.
        const std::string address = c.byName ? "localhost:" + std::to_string(server.port()) : server.address();
        std::vector<std::string> arguments{"--connect", address, "--csv=live.csv", "--tlm", "live.tlm"};
        if (c.quiet) arguments.push_back("--quiet");
        // finish waits for the decoder to end. Here it ends by itself once the server has sent the
        // whole capture and closed the connection.
        const Outcome outcome = RunningDecoder(ws, arguments).finish();
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // Comparing with == inside EXPECT_TRUE keeps a mismatch from printing both whole exports.
        EXPECT_TRUE(readWhole(ws.at("live.csv")) == expectedCsv) << "the CSV export differs from the file's";
        // Only the title line may differ, since it names the server instead of the file.
        EXPECT_EQ(reportBody(readWhole(ws.at("live.tlm"))), reportBody(expectedTlm));
        // The connection's summary line groups digits with a space. The 120 frames are the 60
        // telemetry frames, each after its time frame.
        EXPECT_TRUE(holdsLine(outcome.out, address + ": 17 296 bytes, 120 frames: 60 telemetry, 60 time, 0 other; 0 damaged"))
            << outcome.out;
        EXPECT_TRUE(holdsLine(outcome.out, "beacon records: 60")) << outcome.out;
        // One monitor line per frame, from "#1" to "#60", unless quiet.
        EXPECT_EQ(linesStartingWith(outcome.out, "2026-"), c.quiet ? 0u : 60u);
        // The last monitor line carries "#60", and only when the run is not quiet.
        EXPECT_EQ(outcome.out.find("  #60  ") != std::string::npos, !c.quiet);
        EXPECT_NE(outcome.err.find("closed the connection"), std::string::npos) << outcome.err;
    }
}

TEST(LivePass, TheReplayToolServesACaptureOrAnExportAsGrSatellitesWould) {
    Workspace ws;
    // The replay tool is expected next to the decoder binary in the build folder.
    const std::string replay = std::filesystem::path(SKARNA_DECODE).parent_path() / "skarna_kiss_replay";
    const std::string exportFile = std::string(SKARNA_SOURCE_DIR) + "/samples/satnogs-pass.csv";
    struct Case {
        const char* name;
        std::string capture;
        std::vector<std::string> replayOptions;
        bool timesAsKiss;  // an export's times come back in the timestamp frames' form
    };
    const Case cases[] = {
        {"a gr-satellites capture, as fast as it is taken", FIXTURE, {}, false},
        {"a SatNOGS export, paced a thousand times faster than the pass", exportFile, {"--speed", "1000"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The batch decode of the same input gives the expected lines for the live run.
        ASSERT_EQ(ws.run({"--csv=file.csv", c.capture}).status, 0);
        const std::vector<std::string> expected = crlfLines(readWhole(ws.at("file.csv")));

        // With --port 0 the tool takes a free port and prints it as "listening on ADDRESS". The
        // test reads that line to know where to connect.
        std::vector<std::string> arguments{"--port", "0", "--once"};
        arguments.insert(arguments.end(), c.replayOptions.begin(), c.replayOptions.end());
        arguments.push_back(c.capture);
        std::string command = replay;
        for (const std::string& a : arguments) command += " '" + a + "'";
        // The tool's stderr is thrown away, so the pipe carries only its standard output.
        std::FILE* tool = ::popen((command + " 2>/dev/null").c_str(), "r");
        ASSERT_NE(tool, nullptr);
        char listening[128] = "";
        // fgets blocks until the tool prints its listening line, so the decoder connects only once
        // the tool listens.
        ASSERT_NE(std::fgets(listening, sizeof listening, tool), nullptr);
        // Takes the address after the prefix; its trailing newline is cut off where the address is
        // passed on.
        const std::string address = std::string(listening).substr(std::string("listening on ").size());
        const Outcome outcome =
            RunningDecoder(ws, {"--connect", address.substr(0, address.find('\n')), "--csv=live.csv", "--quiet"}).finish();
        ::pclose(tool);
        ASSERT_EQ(outcome.status, 0) << outcome.err;

        const std::vector<std::string> live = crlfLines(readWhole(ws.at("live.csv")));
        // Equal sizes first, so the loop below can index both vectors with the same k.
        ASSERT_EQ(live.size(), expected.size());
        for (std::size_t k = 0; k < live.size(); ++k) {
            std::string line = expected[k];
            // "2026-11-29 09:41:00" was sent as a timestamp frame, read back as "2026-11-29 09:41:00.000 UTC".
            if (c.timesAsKiss && k > 0) line.insert(19, ".000 UTC");
            ASSERT_EQ(live[k], line) << "line " << k;
        }
    }
}

// A pass's frames may lie minutes apart: a stop does not wait for the next.
TEST(LivePass, TheReplayToolEndsOnAStopWhileItWaitsForTheNextFrame) {
    Workspace ws;
    const std::string replay = std::filesystem::path(SKARNA_DECODE).parent_path() / "skarna_kiss_replay";
    constexpr std::uint64_t START_MS = 1'795'945'260'000;
    const std::string frame = test::kissTelemetryFrame(test::TelemetryFrame{}.dataType(7));
    const std::string capture =
        ws.put("slow.kss", test::kissTimeFrame(START_MS) + frame + test::kissTimeFrame(START_MS + 3'600'000) + frame);
    int output[2];
    ASSERT_EQ(::pipe(output), 0);
    std::fflush(nullptr);
    // fork and execl instead of popen give the tool's pid, which the test needs in order to signal
    // it.
    const pid_t tool = ::fork();
    ASSERT_GE(tool, 0);
    // The child sends its standard output into the pipe and closes both original ends. The parent
    // closes its write end at the line after, so fgets sees end of file if the tool ends before
    // printing.
    if (tool == 0) {
        ::dup2(output[1], STDOUT_FILENO);
        ::close(output[0]);
        ::close(output[1]);
        ::execl(replay.c_str(), replay.c_str(), "--port", "0", "--once", "--speed", "1", capture.c_str(), nullptr);
        ::_exit(127);
    }
    ::close(output[1]);
    std::FILE* said = ::fdopen(output[0], "r");
    char listening[128] = "";
    ASSERT_NE(std::fgets(listening, sizeof listening, said), nullptr);
    const std::string address(listening);
    // The port is the number after the last colon; stoi stops at the trailing newline.
    const int port = std::stoi(address.substr(address.rfind(':') + 1));
    const int client = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(static_cast<std::uint16_t>(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    ASSERT_EQ(::connect(client, reinterpret_cast<const sockaddr*>(&server), sizeof server), 0);
    char first[64];
    // Getting bytes at all shows the first frame was not held back to its pace.
    EXPECT_GT(::recv(client, first, sizeof first, 0), 0) << "the first frame goes out at once";

    ::kill(tool, SIGTERM);  // the next frame is an hour away
    int status = 0;
    // Polls waitpid without blocking. If the tool has not ended, it is killed and reaped, so the
    // test neither hangs nor leaves a zombie.
    const bool ended = eventually([&] { return ::waitpid(tool, &status, WNOHANG) == tool; });
    if (!ended) {
        ::kill(tool, SIGKILL);
        ::waitpid(tool, &status, 0);
    }
    EXPECT_TRUE(ended) << "the tool waited for the next frame";
    // A stop by SIGTERM counts as a normal end of the tool, with status 0.
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    ::close(client);
    std::fclose(said);
}

TEST(LivePass, BadPeersLoseNothingButWhatTheyCut) {
    const std::string fourFrames = beaconFrames(4);
    const std::string oneFrame = beaconFrames(1);
    // Bytes without FEND: the decoder sees them as one frame that never ends.
    const std::string noise(100'000, '\x5A');  // no FEND: a frame that never ends
    struct Case {
        const char* name;
        // The script gets the server too, so a script that closes the socket itself can say so.
        std::function<void(KissTestServer&, int)> script;
        std::size_t records;
        // Matched with the "\n" after it, so it must be the end of the summary line.
        std::string summaryEnd;  // of the connection's summary line
        std::string said;        // on stderr
    };
    const Case cases[] = {
        {"closes in the middle of a frame",
         [&](KissTestServer&, int client) { test::sendAll(client, fourFrames + oneFrame.substr(0, 150)); }, 4,
         "4 telemetry, 5 time, 0 other; 1 damaged", "ended in the middle of a frame"},
        {"sends noise and a frame that never ends, then frames",
         [&](KissTestServer&, int client) {
             // Half of four time and telemetry pairs plus one byte ends inside the third time
             // frame. The noise joins that cut frame, and the FEND that follows closes it as
             // damaged. The four pairs sent after it add four records to the first two, giving 6.
             test::sendAll(client, fourFrames.substr(0, fourFrames.size() / 2 + 1) + noise);
             test::sendAll(client, "\xC0" + fourFrames);
         },
         // The run the noise joins starts in the third time frame: a time frame, cut off.
         6, "6 telemetry, 7 time, 0 other; 1 damaged", "closed the connection"},
        {"sends very slowly",
         [&](KissTestServer&, int client) { test::sendInPieces(client, beaconFrames(2), {3}, 2ms); }, 2,
         "2 telemetry, 2 time, 0 other; 0 damaged", "closed the connection"},
        {"resets the connection",
         [&](KissTestServer& server, int client) {
             test::sendAll(client, fourFrames);
             // The pause lets the four frames arrive and be decoded before the reset, so they
             // count and the reset is reported as a loss.
             std::this_thread::sleep_for(100ms);
             test::resetConnection(client);
             server.closedByScript();
         },
         4, "4 telemetry, 4 time, 0 other; 0 damaged", "was lost: Connection reset by peer"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh workspace and server per case, so no export or connection carries over between
        // cases.
        Workspace ws;
        KissTestServer server;
        server.serve([&](int client) { c.script(server, client); });
        const Outcome outcome = RunningDecoder(ws, {"--connect", server.address(), "--csv=live.csv", "--quiet"}).finish();
        // Status 0 for every case: a damaged, slow or lost peer is reported on stderr, not treated
        // as a failed run.
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(recordsIn(readWhole(ws.at("live.csv"))), c.records);
        EXPECT_NE(outcome.out.find(c.summaryEnd + "\n"), std::string::npos) << outcome.out;
        EXPECT_NE(outcome.err.find(c.said), std::string::npos) << outcome.err;
    }
}

TEST(LivePass, AServerThatIsDownIsSaidAndLeavesAnEarlierExportAsItWas) {
    Workspace ws;
    // The false leaves the server not listening, so its address has a port where a connect is
    // refused.
    KissTestServer down(AF_INET, false);
    ws.put("live.csv", "an earlier export");
    const Outcome outcome = RunningDecoder(ws, {"--connect", down.address(), "--csv=live.csv"}).finish();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("skarna-decode: cannot connect to " + down.address() + ": Connection refused"),
              std::string::npos)
        << outcome.err;
    // The earlier export survives a run that never connected.
    EXPECT_EQ(readWhole(ws.at("live.csv")), "an earlier export");
}

TEST(LivePass, APassWithoutAFrameLeavesEarlierFilesAsTheyWereAndMakesNoNewOne) {
    Workspace ws;
    KissTestServer server;
    // A script that returns at once makes the server close the connection without sending a frame.
    KissTestServer::Script closesAtOnce = [](int) {};
    // Two scripts, one for each of the two runs below.
    server.serve({closesAtOnce, closesAtOnce});
    ws.put("live.csv", "an earlier export");
    ws.put("live.tlm", "an earlier report");
    const Outcome outcome =
        RunningDecoder(ws, {"--connect", server.address(), "--csv=live.csv", "--tlm=live.tlm", "--quiet"}).finish();
    // Status 1: neither output can be written without records, and both earlier files are left as
    // they were.
    EXPECT_EQ(outcome.status, 1);
    for (const char* name : {"live.csv", "live.tlm"}) {
        EXPECT_NE(outcome.err.find(std::string("cannot write ") + name + ": nothing to write, no records are loaded"),
                  std::string::npos)
            << outcome.err;
    }
    EXPECT_EQ(readWhole(ws.at("live.csv")), "an earlier export");
    EXPECT_EQ(readWhole(ws.at("live.tlm")), "an earlier report");

    // The same empty pass with a new export name: the run fails and no file of that name is made.
    const Outcome fresh = RunningDecoder(ws, {"--connect", server.address(), "--csv=new.csv", "--quiet"}).finish();
    EXPECT_EQ(fresh.status, 1) << fresh.err;
    EXPECT_FALSE(ws.has("new.csv"));
}

TEST(LivePass, AnExportThatCannotBeWrittenEndsThePassBeforeItBegins) {
    Workspace ws;
    KissTestServer server;
    KissTestServer::Script silent = [](int) {};
    server.serve(silent);
    // The export's folder does not exist, so the export cannot be written.
    const Outcome outcome =
        RunningDecoder(ws, {"--connect", server.address(), "--csv=missing-folder/live.csv", "--quiet"}).finish();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_NE(outcome.err.find("skarna-decode: cannot write missing-folder/live.csv: No such file or directory\n"),
              std::string::npos)
        << outcome.err;
    // Nothing on standard output shows the run ended before any connection or decoding.
    EXPECT_EQ(outcome.out, "");
}

TEST(LivePass, WithReconnectARefusedOrLostConnectionIsTriedAgainWithAGrowingDelay) {
    Workspace ws;
    KissTestServer server(AF_INET, false);
    const std::string frames = beaconFrames(3);
    // The server does not listen yet, so the first connects are refused and --reconnect tries
    // again.
    RunningDecoder decoder(ws, {"--connect", server.address(), "--reconnect", "--csv=live.csv", "--quiet"});
    // Refused twice: after 1 s and then 2 s it is tried again.
    ASSERT_TRUE(decoder.saidOnStderr("connecting again in 2 s")) << decoder.err();
    server.listen();
    // Each script serves one connection with three frames; the second connection comes after the
    // first closes.
    server.serve({[&](int client) { test::sendAll(client, frames); }, [&](int client) { test::sendAll(client, frames); }});
    ASSERT_TRUE(eventually([&] { return server.served() == 2; })) << decoder.err();
    // One export gathers the records of both connections: 3 + 3 = 6.
    ASSERT_TRUE(eventually([&] { return recordsIn(readWhole(ws.at("live.csv"))) == 6; })) << decoder.err();
    // After a connection the delay starts again from 1 s.
    ASSERT_TRUE(decoder.saidOnStderr("closed the connection\nskarna-decode: connecting again in 1 s\n"
                                     "skarna-decode: connecting to"));
    // With --reconnect only a signal ends the run, and that end counts as success.
    decoder.signal(SIGINT);
    const Outcome outcome = decoder.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("cannot connect to " + server.address() + ": Connection refused\n"
                               "skarna-decode: connecting again in 1 s\n"),
              std::string::npos)
        << outcome.err;
    // The summary totals all connections of the run.
    EXPECT_TRUE(holdsLine(outcome.out, "total: 2 connections, 6 telemetry frames, 0 damaged")) << outcome.out;
    EXPECT_TRUE(holdsLine(outcome.err, "skarna-decode: SIGINT: the pass ends")) << outcome.err;
}

TEST(LivePass, ASignalEndsAPassFromASilentServerWithTheReportAndTheSummary) {
    Workspace ws;
    KissTestServer server;
    const std::string frames = beaconFrames(2);
    std::atomic<bool> ended{false};
    // The script sends two frames and then keeps the connection open and silent until ended is
    // set, so only the signal can end the pass.
    server.serve([&](int client) {
        test::sendAll(client, frames);
        eventually([&] { return ended.load(); });
    });
    for (const int signal : {SIGTERM}) {
        RunningDecoder decoder(ws, {"--connect", server.address(), "--csv=live.csv", "--tlm=live.tlm"});
        // Waits for the "#2" monitor line, so both frames are decoded before the signal comes.
        ASSERT_TRUE(eventually([&] { return decoder.out().find("  #2  ") != std::string::npos; })) << decoder.err();
        decoder.signal(signal);
        const Outcome outcome = decoder.finish();
        // Lets the server's script return once the decoder has finished.
        ended = true;
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        EXPECT_EQ(recordsIn(readWhole(ws.at("live.csv"))), 2u);
        EXPECT_TRUE(ws.has("live.tlm"));
        EXPECT_TRUE(holdsLine(outcome.out, "beacon records: 2")) << outcome.out;
        EXPECT_TRUE(holdsLine(outcome.err, "skarna-decode: SIGTERM: the pass ends")) << outcome.err;
    }
}

TEST(LivePass, FramesBeyondTheStoreAreCountedAndTheUserIsTold) {
    Workspace ws;
    KissTestServer server;
    // Three frames more than the 10 000 records the store holds.
    const std::string frames = beaconFrames(10'003);
    server.serve([&](int client) { test::sendAll(client, frames); });
    const Outcome outcome = RunningDecoder(ws, {"--connect", server.address(), "--csv=live.csv"}).finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_EQ(recordsIn(readWhole(ws.at("live.csv"))), 10'000u);
    // The full store is said once on stderr, and each frame not stored gets its own line on
    // standard output.
    EXPECT_NE(outcome.err.find("the store is full (10000 beacon records)"), std::string::npos) << outcome.err;
    // Only the last 400 characters are shown on failure, since the output holds a monitor line for
    // every frame.
    EXPECT_TRUE(holdsLine(outcome.out, "frames not stored: 3")) << outcome.out.substr(outcome.out.size() - 400);
    EXPECT_EQ(linesStartingWith(outcome.out, "frame not stored: the store is full"), 3u);
}

// The archive of a live pass is read by another program while the server says
// nothing more: what arrived was committed without waiting for the next frame.
TEST(LivePass, WithAnArchiveEveryFrameIsCommittedSoonAfterItArrivesStoredOrNot) {
    Workspace ws;
    KissTestServer server;
    // Frames that differ in two bytes, so that the archive keeps each.
    std::string frames;
    // Two bytes hold k, so all 10 003 frames differ (k stays below 65 536) and the archive keeps
    // each of them.
    for (int k = 0; k < 10'003; ++k) {
        test::TelemetryFrame frame;
        frame.at(1, {static_cast<std::uint8_t>(k), static_cast<std::uint8_t>(k >> 8)});
        frames += test::kissTimeFrame(test::FIRST_MILLIS + 1000ULL * k) + test::kissTelemetryFrame(frame);
    }
    std::atomic<bool> ended{false};
    server.serve([&](int client) {
        test::sendAll(client, frames);
        // The server stays silent after the last frame, so nothing that arrives later can push the
        // commit.
        eventually([&] { return ended.load(); });
    });
    // Only an archive, no export, so frames beyond the 10 000-record store are archived too.
    RunningDecoder decoder(ws, {"--connect", server.address(), "--archive=pass.db", "--quiet"});
    // A second run of the program on the same archive reads it. It sees all 10 003 frames only if
    // each was committed while the server sends nothing more.
    const bool committed = eventually([&] {
        return holdsLine(ws.run({"--archive=pass.db"}).out, "frames in period: 10003");
    });
    // Releases the server's script before the checks, so its thread ends even when they fail.
    ended = true;
    EXPECT_TRUE(committed) << ws.run({"--archive=pass.db"}).out << decoder.err();
    decoder.signal(SIGTERM);
    const Outcome outcome = decoder.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(holdsLine(outcome.out, "archive pass.db: 10 003 frames, 10 003 new, 0 already archived; 10 003 receptions added"))
        << outcome.out.substr(outcome.out.size() - 400);
}

// Following archives each frame with the reception an import of the finished
// file gives it: importing the file afterwards adds nothing. The files before
// the followed one are imported as they are read.
TEST(LivePass, FollowingIntoAnArchiveGivesTheReceptionsOfAnImportOfTheSameFiles) {
    const std::string kissCapture = readWhole(std::string(SKARNA_SOURCE_DIR) + "/samples/skarna-pass.kss");
    const std::string exportText = readWhole(std::string(SKARNA_SOURCE_DIR) + "/samples/satnogs-pass.csv");
    Workspace ws;
    ws.put("earlier.kss", kissCapture);
    // The followed export starts with the first half of its bytes. The split may fall inside a
    // line, which the follow must finish once the rest is appended.
    const std::string path = ws.put("pass.csv", exportText.substr(0, exportText.size() / 2));
    RunningDecoder decoder(ws, {"--follow", "--archive=pass.db", "--quiet", "earlier.kss", "pass.csv"});
    // Waits until the follow has started, so the rest is appended to a file already being
    // followed.
    ASSERT_TRUE(decoder.saidOnStderr("following pass.csv"));
    std::ofstream(path, std::ios::binary | std::ios::app) << exportText.substr(exportText.size() / 2) << std::flush;
    // 310 frames are the 172 of earlier.kss and the 138 of the export, as the import below counts
    // them.
    ASSERT_TRUE(eventually([&] { return holdsLine(ws.run({"--archive=pass.db"}).out, "frames in period: 310"); }))
        << ws.run({"--archive=pass.db"}).out << decoder.err();
    decoder.signal(SIGINT);
    const Outcome outcome = decoder.finish();
    ASSERT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(holdsLine(outcome.out, "archive pass.db: 310 frames, 310 new, 0 already archived; 310 receptions added"))
        << outcome.out;

    // Importing the same two files again finds every frame and every reception already archived.
    // So the follow gave them the receptions an import gives.
    const Outcome imported = ws.run({"--archive=pass.db", "earlier.kss", "pass.csv"});
    EXPECT_TRUE(holdsLine(imported.out, "earlier.kss: 172 frames, 0 new, 172 already archived; 0 receptions added"))
        << imported.out;
    EXPECT_TRUE(holdsLine(imported.out, "pass.csv: 138 frames, 0 new, 138 already archived; 0 receptions added"))
        << imported.out;
}

// Another program (a long import) still holds the archive when the pass ends:
// the frames that wait for it are waited for, however long that takes.
TEST(LivePass, FramesThatWaitForAHeldArchiveWhenThePassEndsAreWrittenOnceItIsFree) {
    Workspace ws;
    KissTestServer server;
    std::atomic<bool> held{false};
    server.serve([&](int client) {
        // The server sends only after the other connection holds the archive, so the decoder's
        // writes meet the held lock.
        eventually([&] { return held.load(); });
        test::sendAll(client, beaconFrames(5));
    });
    RunningDecoder decoder(ws, {"--connect", server.address(), "--archive=pass.db", "--quiet"});
    ASSERT_TRUE(decoder.saidOnStderr("connected to"));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ws.at("pass.db").c_str(), &other), SQLITE_OK);
    // Lets this connection wait up to 10 s for a lock the decoder holds instead of failing at
    // once.
    sqlite3_busy_timeout(other, 10000);
    // BEGIN IMMEDIATE takes SQLite's write lock and keeps other writers out until COMMIT.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    held = true;

    // The server has closed the connection; the frames still wait.
    const bool waited = decoder.saidOnStderr("the pass has ended; another program still holds the archive: 5 frames wait");
    // COMMIT releases the lock, and the decoder then writes the waiting frames before finish
    // returns.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(waited) << decoder.err();
    const Outcome outcome = decoder.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(holdsLine(outcome.out, "archive pass.db: 5 frames, 5 new, 0 already archived; 5 receptions added"))
        << outcome.out << outcome.err;
}

// A FIFO without a writer is no capture: it is refused at once, not waited
// for (the open would wait for good, and a follow ignored SIGTERM meanwhile).
// A pass ended by Ctrl+C while its frames wait for a held archive: the next
// Ctrl+C gives them up, named as not archived, and the summary still comes.
TEST(LivePass, AStopDuringTheWaitForAHeldArchiveGivesTheWaitingFramesUpAndSaysSo) {
    Workspace ws;
    ws.put("none.kss", "");
    // A run with an empty capture makes the archive, so it exists before the follow and the other
    // connection open it.
    ws.run({"--archive=pass.db", "none.kss"});  // makes the archive
    ASSERT_TRUE(ws.has("pass.db"));
    const std::string path = ws.put("pass.kss", "");
    RunningDecoder decoder(ws, {"--follow", "--archive=pass.db", "--quiet", "pass.kss"});
    ASSERT_TRUE(decoder.saidOnStderr("following pass.kss")) << decoder.err();
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ws.at("pass.db").c_str(), &other), SQLITE_OK);
    sqlite3_busy_timeout(other, 10000);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    // Four frames are appended while the other connection holds the archive, so they cannot be
    // written.
    std::ofstream(path, std::ios::binary | std::ios::app) << beaconFrames(4) << std::flush;
    const bool waiting = decoder.saidOnStderr("the frames wait and are written once it lets go");
    // The first SIGINT ends the pass, but the frames still wait for the lock. The second SIGINT
    // gives them up, which makes status 1.
    decoder.signal(SIGINT);
    const bool told = decoder.saidOnStderr("the pass has ended; another program still holds the archive: 4 frames wait");
    decoder.signal(SIGINT);
    const Outcome outcome = decoder.finish();
    // The lock is released only after the decoder has ended, so it is held through both signals.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(waiting && told) << outcome.err;
    EXPECT_EQ(outcome.status, 1) << outcome.err;
    EXPECT_NE(outcome.err.find("4 frames not archived: the wait for the program that holds it was stopped"),
              std::string::npos)
        << outcome.err;
    EXPECT_TRUE(holdsLine(outcome.out, "total: 1 file, 4 telemetry frames, 0 damaged, 0 unreadable")) << outcome.out;
}

TEST(LivePass, AFifoNamedAsACaptureIsRefusedNotWaitedFor) {
    Workspace ws;
    // A FIFO with no writer. Opening it for reading would block until some writer comes.
    ASSERT_EQ(::mkfifo(ws.at("noise.kss").c_str(), 0600), 0);
    ws.put("pass.kss", beaconFrames(2));
    {
        // "--" makes both names files. The batch still succeeds because pass.kss is read.
        const Outcome batch = RunningDecoder(ws, {"--csv=out.csv", "--", "noise.kss", "pass.kss"}).finish();
        EXPECT_EQ(batch.status, 0) << batch.err;
        EXPECT_NE(batch.err.find("cannot read noise.kss: not a regular file"), std::string::npos) << batch.err;
    }
    // The follow skips the FIFO at once and reaches pass.kss, and SIGTERM ends it with status 0.
    RunningDecoder follow(ws, {"--follow", "--quiet", "noise.kss", "pass.kss"});
    EXPECT_TRUE(follow.saidOnStderr("following pass.kss")) << follow.err();
    follow.signal(SIGTERM);
    const Outcome outcome = follow.finish();
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_NE(outcome.err.find("cannot read noise.kss: not a regular file"), std::string::npos) << outcome.err;
}

// --follow of a file that holds no capture said "following" and nothing more
// until it was stopped.
TEST(LivePass, AFollowedFileThatIsNoCaptureIsSaidFromItsFirstBytes) {
    Workspace ws;
    // Text, not a capture: the follow must say so from its first bytes instead of waiting
    // silently.
    ws.put("notes.kss", "a shopping list\n");
    RunningDecoder notes(ws, {"--follow", "--quiet", "notes.kss"});
    EXPECT_TRUE(notes.saidOnStderr("notes.kss: no telemetry frame so far (it is text, not a KISS capture)")) << notes.err();
    // Only the stderr message above matters here; the outcome is not checked.
    notes.signal(SIGTERM);
    notes.finish();
}

// A read error that lasts to the end of a pass leaves the followed file read
// only up to it: said as a batch would say it, and no success.
TEST(LivePass, AFollowedFileThatCannotBeReadToItsEndIsNoSuccess) {
#ifndef READ_FAILURE_SHIM
    GTEST_SKIP() << "the read failure is made with LD_PRELOAD, which the sanitizers' runtime does not allow";
#else
    Workspace ws;
    ws.put("big.kss", beaconFrames(400));
    // The run starts with reads of big.kss made to fail, which the program reports as an
    // input/output error.
    RunningDecoder follow(ws, {"--follow", "--quiet", "--csv=out.csv", "big.kss"}, test::readsFailingFrom("big.kss", 65536));
    EXPECT_TRUE(follow.saidOnStderr("cannot read big.kss: Input/output error")) << follow.err();
    follow.signal(SIGTERM);
    const Outcome outcome = follow.finish();
    // Status 1: the file was read only up to the error, and the summary counts it as unreadable.
    EXPECT_EQ(outcome.status, 1) << outcome.out << outcome.err;
    EXPECT_NE(outcome.out.find("big.kss: cannot read to its end: Input/output error; its first "), std::string::npos)
        << outcome.out;
    EXPECT_NE(outcome.out.find("1 unreadable"), std::string::npos) << outcome.out;

    // Read before a followed file, into an archive: not imported, and said so.
    ws.put("live.kss", beaconFrames(1));
    // The same failing file named before a followed one, with an archive. It is not imported at
    // all, but the followed file's frame is.
    RunningDecoder archived(ws, {"--follow", "--quiet", "--archive=pass.db", "big.kss", "live.kss"},
                            test::readsFailingFrom("big.kss", 65536));
    EXPECT_TRUE(archived.saidOnStderr("big.kss: nothing imported: it could not be read to its end: Input/output error"))
        << archived.err();
    EXPECT_TRUE(archived.saidOnStderr("following live.kss")) << archived.err();
    archived.signal(SIGTERM);
    const Outcome withArchive = archived.finish();
    // Still status 1 while one frame is archived, because one file was not imported.
    EXPECT_EQ(withArchive.status, 1) << withArchive.err;
    EXPECT_TRUE(holdsLine(withArchive.out, "archive pass.db: 1 frames, 1 new, 0 already archived; 1 receptions added; "
                                           "1 file not imported"))
        << withArchive.out;
#endif
}

// A file named before the followed one meets an archive another program holds
// longer than an import waits: that file is not imported, and said so; the
// pass's own frames still go into the archive (they once did not, for the
// whole pass).
TEST(LivePass, AnEarlierFileTheHeldArchiveDidNotTakeLeavesThePassArchiving) {
    Workspace ws;
    ws.put("none.kss", "");
    ws.run({"--archive=pass.db", "none.kss"});  // makes the archive
    ASSERT_TRUE(ws.has("pass.db"));
    // Frames two hours after the pass, with their own payload bytes, so they cannot be taken for
    // the pass's frames.
    ws.put("earlier.kss", test::kissCapture(test::FIRST_MILLIS + 7'200'000ULL, {201, 202}));
    const std::string path = ws.put("pass.kss", beaconFrames(2));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(ws.at("pass.db").c_str(), &other), SQLITE_OK);
    // The lock is taken before the decoder starts and held until the import of earlier.kss gives
    // up on it.
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    RunningDecoder decoder(ws, {"--follow", "--archive=pass.db", "--quiet", "earlier.kss", "pass.kss"});
    const bool said = decoder.saidOnStderr("earlier.kss: nothing imported: the archive could not be written");
    // The lock is released after earlier.kss is refused, so the pass's own frames can be archived.
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    ASSERT_TRUE(said) << decoder.err();
    ASSERT_TRUE(decoder.saidOnStderr("following pass.kss")) << decoder.err();
    // One more frame, 5 s after the first: the two of pass.kss and this one make 3 in the archive,
    // while earlier.kss adds none.
    std::ofstream(path, std::ios::binary | std::ios::app) << test::kissCapture(test::FIRST_MILLIS + 5000, {9}) << std::flush;
    ASSERT_TRUE(eventually([&] { return holdsLine(ws.run({"--archive=pass.db"}).out, "frames in period: 3"); }))
        << ws.run({"--archive=pass.db"}).out << decoder.err();
    decoder.signal(SIGINT);
    const Outcome outcome = decoder.finish();
    // Status 1 although the pass archived its frames, because earlier.kss was not imported.
    EXPECT_EQ(outcome.status, 1) << "a file was not imported";
    EXPECT_TRUE(holdsLine(outcome.out, "archive pass.db: 3 frames, 3 new, 0 already archived; 3 receptions added; "
                                       "1 file not imported"))
        << outcome.out << outcome.err;
}

TEST(LivePass, AnArchiveThatCannotBeOpenedEndsThePassBeforeItBegins) {
    Workspace ws;
    ws.put("notes.db", "a text file, not an archive\n");
    // No server is needed: the archive is opened before any connection is tried.
    const Outcome outcome = RunningDecoder(ws, {"--connect", "127.0.0.1:9", "--archive=notes.db"}).finish();
    EXPECT_EQ(outcome.status, 1);
    EXPECT_EQ(outcome.err.find("connecting to"), std::string::npos) << outcome.err;
    // The text file given as the archive is left exactly as it was.
    EXPECT_EQ(readWhole(ws.at("notes.db")), "a text file, not an archive\n");
}

// A capture grows while --follow reads it: pieces of random sizes are appended,
// with pauses, and SIGINT comes right after the last one.
TEST(LivePass, FollowingAGrowingCaptureUntilASignalGivesTheExportOfTheWholeFile) {
    const std::string kissCapture = readWhole(std::string(SKARNA_SOURCE_DIR) + "/samples/skarna-pass.kss");
    const std::string exportText = readWhole(std::string(SKARNA_SOURCE_DIR) + "/samples/satnogs-pass.csv");
    // A SatNOGS export being written grows at its end, oldest line first: the
    // same lines as a finished export (newest first), in the other order.
    std::vector<std::string> lines;
    // Each piece keeps its own "\n", so joining the pieces in any order keeps the line ends.
    for (std::size_t start = 0; start < exportText.size();) {
        const std::size_t end = exportText.find('\n', start) + 1;
        lines.push_back(exportText.substr(start, end - start));
        start = end;
    }
    std::string growingExport;
    // Reversed, so that the export grows from its oldest line, as one being written does.
    for (auto line = lines.rbegin(); line != lines.rend(); ++line) growingExport += *line;
    struct Case {
        const char* name;
        const char* file;
        std::string whole;      // what the file holds at the end
        std::string finished;   // the same frames as a finished file holds them
    };
    const Case cases[] = {
        {"a KISS capture", "pass.kss", kissCapture, kissCapture},
        {"a SatNOGS export", "pass.csv", growingExport, exportText},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        ws.put("finished-" + std::string(c.file), c.finished);
        // The batch decode of the finished file gives the export the follow must end with.
        ASSERT_EQ(ws.run({"--csv=expected.csv", "finished-" + std::string(c.file)}).status, 0);

        // The followed file starts with 1000 bytes. The rest comes in pieces of 1 to 9000 bytes
        // with pauses of 0 to 150 ms, from a fixed seed.
        const std::string path = ws.put(c.file, c.whole.substr(0, 1000));
        RunningDecoder decoder(ws, {"--follow", "--csv=live.csv", "--quiet", c.file});
        ASSERT_TRUE(decoder.saidOnStderr("following " + std::string(c.file)));
        std::ofstream growing(path, std::ios::binary | std::ios::app);
        std::mt19937 random(1130);
        for (std::size_t at = 1000; at < c.whole.size();) {
            const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 9000)(random);
            growing << c.whole.substr(at, length) << std::flush;
            at += length;
            std::this_thread::sleep_for(std::chrono::milliseconds(std::uniform_int_distribution<int>(0, 150)(random)));
        }
        // The signal comes right after the last piece, so the follow must read to the file's end
        // before it stops.
        decoder.signal(SIGINT);
        const Outcome outcome = decoder.finish();
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        // == keeps a mismatch from printing both exports; the record count is shown instead.
        EXPECT_TRUE(readWhole(ws.at("live.csv")) == readWhole(ws.at("expected.csv")))
            << recordsIn(readWhole(ws.at("live.csv"))) << " records followed";
    }
}

TEST(LivePass, AFollowedFileThatIsReplacedOrCutShorterIsReadAgainFromItsStart) {
    enum class Way { Replace, Empty, Overwrite };
    struct Case {
        const char* name;
        Way way;
        int frames;  // of the new contents
        std::string said;
    };
    const Case cases[] = {
        {"replaced by another file", Way::Replace, 2, "pass.kss was replaced: reading it again from its start as a new file"},
        {"cut shorter", Way::Empty, 2, "pass.kss became shorter than what was read: reading it again from its start"},
        // Written over from its start without ever being shorter (cp onto it, between two looks).
        {"written anew in place, longer", Way::Overwrite, 5, "pass.kss was written anew: reading it again from its start"},
    };
    // Frames other than those of beaconFrames, an hour later.
    const auto otherFrames = [](int count) {
        // Frames an hour after those of beaconFrames, with payload bytes from 100 up, so the new
        // contents differ from the first three frames.
        std::string bytes;
        for (int k = 0; k < count; ++k)
            bytes += test::kissCapture(test::FIRST_MILLIS + 3'600'000ULL + 1000ULL * k, {static_cast<std::uint8_t>(100 + k)});
        return bytes;
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        ws.put("pass.kss", beaconFrames(3));
        RunningDecoder decoder(ws, {"--follow", "--csv=live.csv", "--quiet", "pass.kss"});
        // Waits until the first three records are exported, so the change comes after they were
        // read.
        ASSERT_TRUE(eventually([&] { return recordsIn(readWhole(ws.at("live.csv"))) == 3; })) << decoder.err();
        const std::string contents = otherFrames(c.frames);
        switch (c.way) {
        case Way::Replace:
            ws.put("next.kss", contents);
            // Renaming a new file onto the path puts a different file under the followed name.
            std::filesystem::rename(ws.at("next.kss"), ws.at("pass.kss"));
            break;
        // The two new frames take the place of the three, so the file is shorter than what was
        // already read.
        case Way::Empty: ws.put("pass.kss", contents); break;
        case Way::Overwrite:
            // An fstream opened for input and output does not truncate. Five frames written from
            // the start leave a longer file that was never shorter.
            std::fstream(ws.at("pass.kss"), std::ios::binary | std::ios::in | std::ios::out) << contents << std::flush;
            break;
        }
        ASSERT_TRUE(decoder.saidOnStderr(c.said)) << decoder.err();
        // The earlier records stay and the new file's frames are added: for five new frames, 3 + 5
        // = 8 records.
        ASSERT_TRUE(eventually([&] { return recordsIn(readWhole(ws.at("live.csv"))) == 3 + static_cast<std::size_t>(c.frames); })) << decoder.err();
        decoder.signal(SIGINT);
        const Outcome outcome = decoder.finish();
        EXPECT_EQ(outcome.status, 0) << outcome.err;
        // Reading again from the start counts as a second file. For two new frames the totals are
        // "2 files, 5 telemetry frames".
        EXPECT_TRUE(holdsLine(outcome.out, "total: 2 files, " + std::to_string(3 + c.frames) +
                                               " telemetry frames, 0 damaged, 0 unreadable"))
            << outcome.out;
    }
}

}  // namespace
}  // namespace skarna
