// A live pass in the session: the server address a user writes, the delay
// before connecting again, the line each frame prints, and a pass that ends
// as a load of the same frames would.

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "app/CaptureFollower.h"
#include "app/DecoderSession.h"
#include "app/ExportCommands.h"
#include "app/LiveBrowsing.h"
#include "app/LiveFrameText.h"
#include "app/LivePass.h"
#include "app/LiveStatusText.h"
#include "app/OpenCommands.h"
#include "app/ReconnectDelay.h"
#include "app/ServerAddress.h"
#include "export/ScreenshotSaver.h"
#include "support/FakePlatform.h"
#include "support/TempFolder.h"
#include "support/TestFrames.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/RecordBrowser.h"

namespace skarna {
namespace {

// Each text parses to a host and port whose text() gives the shown form, with IPv6 hosts in
// brackets and a zone kept. Otherwise it yields the exact problem message.
TEST(ServerAddress, HostAndPortAsUsersWriteThem) {
    struct Case {
        const char* text;
        std::optional<ServerAddress> address;
        const char* shown;
    };
    const Case cases[] = {
        {"127.0.0.1:8100", ServerAddress{"127.0.0.1", 8100}, "127.0.0.1:8100"},
        {"[::1]:8100", ServerAddress{"::1", 8100}, "[::1]:8100"},
        {"[fe80::1%eth0]:8001", ServerAddress{"fe80::1%eth0", 8001}, "[fe80::1%eth0]:8001"},
        {"groundstation.local:65535", ServerAddress{"groundstation.local", 65535}, "groundstation.local:65535"},
        {"localhost:1", ServerAddress{"localhost", 1}, "localhost:1"},
        {"127.0.0.1", std::nullopt, "no :PORT after the host"},
        {"::1:8100", std::nullopt, "an IPv6 address goes in brackets, as in [::1]:8100"},
        {"[::1]8100", std::nullopt, "no :PORT after the ]"},
        {"[::1:8100", std::nullopt, "no ] after the IPv6 address"},
        {":8100", std::nullopt, "no host before the port"},
        {"host:0", std::nullopt, "the port is a number from 1 to 65535, not \"0\""},
        {"host:65536", std::nullopt, "the port is a number from 1 to 65535, not \"65536\""},
        {"host:81x", std::nullopt, "the port is a number from 1 to 65535, not \"81x\""},
        {"host:", std::nullopt, "the port is a number from 1 to 65535, not \"\""},
        {"my host:8100", std::nullopt, "\"my host\" is not a host name or address"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        const ServerAddressParse parsed = parseServerAddress(c.text);
        // ASSERT, so the address is read below only when both sides have one. On a mismatch the
        // parser's problem is printed.
        ASSERT_EQ(parsed.address.has_value(), c.address.has_value()) << parsed.problem;
        if (c.address) {
            EXPECT_EQ(parsed.address->host, c.address->host);
            EXPECT_EQ(parsed.address->port, c.address->port);
            EXPECT_EQ(parsed.address->text(), c.shown);
        } else {
            EXPECT_EQ(parsed.problem, c.shown);
        }
    }
}

TEST(ReconnectDelay, DoublesFromOneSecondToThirtyAndStartsAgainAfterAConnection) {
    ReconnectDelay delay;
    std::vector<long long> seconds;
    // The delay doubles from 1 s: 1, 2, 4, 8, 16. The next would be 32, which exceeds 30, so it
    // stays at 30.
    for (int k = 0; k < 8; ++k) seconds.push_back(delay.next().count());
    EXPECT_EQ(seconds, (std::vector<long long>{1, 2, 4, 8, 16, 30, 30, 30}));
    delay.reset();
    EXPECT_EQ(delay.next().count(), 1);
}

// SetUp resets the store's counts before each test. beacon appends a beacon record with its time,
// the data type in value 15, and two values whose display forms the tests check.
class FrameLines : public ::testing::Test {
protected:
    void SetUp() override { store.resetCounts(); }
    int beacon(double dataType, const std::string& time) {
        const int n = store.appendRecord(ChannelGroup::Beacon);
        BeaconRecord& record = store.beaconAt(n);
        record.time = time;
        record.values.store(15, dataType);
        record.values.store(7, 7.416);   // Battery Volt
        record.values.store(4, 23.455);  // TX PA Temp
        return n;
    }
    TelemetryStore store;
};

TEST_F(FrameLines, TimeRecordKindAndKeyValuesInTheirDisplayForms) {
    const int first = beacon(254, "2026-11-26 18:31:56.123 UTC");
    const int e = store.appendRecord(ChannelGroup::Eps);
    store.epsAt(e).values.store(45, 12.5);    // Battery1 Temp
    store.epsAt(e).values.store(46, -3.004);  // Battery2 Temp
    // The brace list gives the beacon, EPS and OBC record numbers and a flag for a decode that
    // failed part-way; 0 means no record of that group. Values are shown with two decimals: 7.416
    // gives 7.42, 23.455 gives 23.46 and -3.004 gives -3.00. The last argument is the decimal
    // separator.
    EXPECT_EQ(liveFrameText(store, {first, e, 0, false}, '.'),
              "2026-11-26 18:31:56.123 UTC  #1  EPS  Battery Volt 7.42 V  TX PA Temp 23.46 C  Battery1 Temp 12.50 C  "
              "Battery2 Temp -3.00 C");
    EXPECT_EQ(liveFrameText(store, {first, e, 0, false}, ','),
              "2026-11-26 18:31:56.123 UTC  #1  EPS  Battery Volt 7,42 V  TX PA Temp 23,46 C  Battery1 Temp 12,50 C  "
              "Battery2 Temp -3,00 C");

    // An empty time is shown as "(no time)". Data type 128 with an OBC record names the group OBC.
    const int second = beacon(128, "");
    const int o = store.appendRecord(ChannelGroup::Obc);
    store.obcAt(o).values.store(91, 21.0);  // DS0 Temp
    EXPECT_EQ(liveFrameText(store, {second, 0, o, true}, '.'),
              "(no time)  #2  OBC  Battery Volt 7.42 V  TX PA Temp 23.46 C  DS0 Temp 21.00 C  (decoding failed part-way)");

    const int third = beacon(3, "t");
    // The expected text has HELLO, then three dots for CR, LF and 0xB5, then 32 of the 50 x's.
    // That is 40 characters, closed by "...".
    store.messageAt(third) = std::string("HELLO\r\n\xB5") + std::string(50, 'x');
    // Only with messageWritten set is the message shown at all.
    store.beaconAt(third).messageWritten = true;
    EXPECT_EQ(liveFrameText(store, {third, 0, 0, false}, '.'),
              "t  #3  text  Battery Volt 7.42 V  TX PA Temp 23.46 C  \"HELLO..." + std::string(32, 'x') + "...\"");

    const int fourth = beacon(17, "t");
    EXPECT_EQ(liveFrameText(store, {fourth, 0, 0, false}, '.'), "t  #4  type 17  Battery Volt 7.42 V  TX PA Temp 23.46 C");
    // A beacon number of 0 is a frame that was not stored. The text names the store's capacity.
    EXPECT_EQ(liveFrameText(store, {0, 0, 0, false}, '.'), "frame not stored: the store is full (10000 records)");
}

// Reads a sample capture whole, as bytes. A file that cannot be opened gives an empty string.
std::string sample(const char* name) {
    std::ifstream file(std::string(SKARNA_SOURCE_DIR) + "/samples/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Keeps every frame it is told of and counts how often the store was full.
class CountingObserver final : public LivePassObserver {
public:
    void frameDecoded(const LiveFrame& frame) override { frames.push_back(frame); }
    void storeFull() override { ++storeFullTold; }
    std::vector<LiveFrame> frames;
    int storeFullTold = 0;
};

// The same capture is loaded once as a batch and once pushed into a live pass. The live session
// must end with the same counts, the same store, the same panel rows and the same texts.
TEST(LivePass, APassInPiecesEndsWithThePanelAndCountsOfALoadOfTheSameFrames) {
    const std::string path = std::string(SKARNA_SOURCE_DIR) + "/samples/skarna-pass.kss";
    auto loaded = std::make_unique<DecoderSession>();
    applyCatalogue(loaded->view.panel);
    const auto batch = loadCaptureFiles(*loaded, CaptureKind::Kiss, {path});
    ASSERT_TRUE(batch);

    auto live = std::make_unique<DecoderSession>();
    applyCatalogue(live->view.panel);
    CountingObserver observer;
    LivePass pass(*live, observer);
    pass.start();
    pass.beginSource(path, CaptureKind::Kiss);
    const std::string capture = sample("skarna-pass.kss");
    // Seed 1 makes the pieces the same on every run. Lengths from 1 to 2000 bytes cut frames at
    // arbitrary places.
    std::mt19937 random(1);
    for (std::size_t at = 0; at < capture.size();) {
        const std::size_t length = std::uniform_int_distribution<std::size_t>(1, 2000)(random);
        pass.push(std::string_view(capture).substr(at, length));
        at += length;
        // After each piece, the observer has been told of exactly the frames decoded so far.
        EXPECT_EQ(pass.framesDecoded(), static_cast<long long>(observer.frames.size()));
    }
    pass.finish();

    EXPECT_EQ(static_cast<long long>(observer.frames.size()), batch->total.telemetryFrames);
    EXPECT_EQ(pass.sources().total, batch->total);
    for (const ChannelGroup group : {ChannelGroup::Beacon, ChannelGroup::Eps, ChannelGroup::Obc}) {
        EXPECT_EQ(live->core.store.count(group), loaded->core.store.count(group));
    }
    for (std::size_t row = 0; row < live->view.panel.rows.size(); ++row) {
        EXPECT_EQ(live->view.panel.rows[row].valueText, loaded->view.panel.rows[row].valueText) << "row " << row;
        EXPECT_EQ(live->view.panel.rows[row].chosen, loaded->view.panel.rows[row].chosen) << "row " << row;
    }
    EXPECT_EQ(live->view.Text2, loaded->view.Text2);
    EXPECT_EQ(live->view.loadSummary, loaded->view.loadSummary);
    EXPECT_EQ(live->core.sectionListing.lines, loaded->core.sectionListing.lines);
    EXPECT_EQ(observer.storeFullTold, 0);
}

TEST(LivePass, SourcesAddUpAndAFullStoreIsToldOnce) {
    auto session = std::make_unique<DecoderSession>();
    CountingObserver observer;
    LivePass pass(*session, observer);
    pass.start();
    std::string frames;
    for (int k = 0; k < 10; ++k) frames += test::kissTelemetryFrame(test::TelemetryFrame{}.dataType(0));
    // Ten frames per connection for CAPACITY / 10 + 1 connections gives CAPACITY + 10 frames. The
    // last ten find the store full.
    for (int connection = 0; connection < CAPACITY / 10 + 1; ++connection) {
        pass.beginSource("127.0.0.1:8100", CaptureKind::Kiss);
        pass.push(frames);
        // The second connection ends in the middle of a frame.
        if (connection == 1) pass.push(frames.substr(0, 100));
        // The 100-byte piece pushed on connection 1 is counted as one frame cut off when its
        // source ends.
        pass.endSource();
    }
    pass.finish();
    EXPECT_EQ(pass.sources().files.size(), static_cast<std::size_t>(CAPACITY / 10 + 1));
    EXPECT_EQ(pass.sources().total.telemetryFrames, CAPACITY + 10);
    EXPECT_EQ(pass.sources().total.framesNotStored, 10);
    EXPECT_EQ(pass.sources().total.framesCutOff, 1);
    EXPECT_EQ(observer.storeFullTold, 1);
    // The observer still hears of frames that were not stored; they carry beacon 0.
    EXPECT_EQ(observer.frames.back().beacon, 0);
    EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), CAPACITY);
    // Every connection has the same name, so the list shows it once.
    EXPECT_EQ(session->view.List3.entries(), std::vector<std::string>{"127.0.0.1:8100"});
}

TEST(LivePass, TheExportsOfAServerPassGoIntoAKnownFolderNamedAfterTheServer) {
    using Source = LivePass::Source;
    struct Case {
        const char* name;
        std::string readBefore;  // the capture file read before the pass
        std::string openFolder;  // kept from an earlier run
        std::vector<std::pair<std::string, Source>> sources;
        std::string stem;  // where the exports go, before their extension
    };
    // The folder comes from the file read before, else the open folder of an earlier run, else
    // home. The server's colon becomes an underscore, and the last source decides. A followed file
    // gives its own name without extension.
    const Case cases[] = {
        {"after a capture file", "/caps/pass.kss", "", {{"127.0.0.1:36959", Source::Server}}, "/caps/127.0.0.1_36959"},
        {"the folder of an earlier run", "", "/data", {{"127.0.0.1:36959", Source::Server}}, "/data/127.0.0.1_36959"},
        {"nothing read yet", "", "", {{"127.0.0.1:36959", Source::Server}}, "/home/op/127.0.0.1_36959"},
        {"an IPv6 server", "/caps/pass.kss", "", {{"[::1]:8100", Source::Server}}, "/caps/[::1]_8100"},
        {"a server after a server", "/caps/pass.kss", "",
         {{"127.0.0.1:36959", Source::Server}, {"gs.local:8001", Source::Server}}, "/caps/gs.local_8001"},
        {"a followed file after a server", "", "",
         {{"127.0.0.1:36959", Source::Server}, {"/follow/pass.kss", Source::File}}, "/follow/pass"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto session = std::make_unique<DecoderSession>();
        session->homeFolder = "/home/op";
        session->openFolder = c.openFolder;
        session->inputPath = c.readBefore;
        CountingObserver observer;
        LivePass pass(*session, observer);
        pass.start();
        for (const auto& [name, source] : c.sources) pass.beginSource(name, CaptureKind::Kiss, source);
        pass.finish();
        EXPECT_EQ(exportPathFor(session->exportTarget(), "csv"), c.stem + ".csv");
        EXPECT_EQ(exportPathFor(session->exportTarget(), "tlm"), c.stem + ".tlm");
        // The picture's name keeps only the file name of the stem, placed in the folder given.
        EXPECT_EQ(picturePath("/shots/", session->exportTarget()), "/shots/" + fileNameOf(c.stem) + ".bmp");
        // The report and the status line still name the source as it is.
        EXPECT_EQ(session->inputPath, c.sources.back().first);
    }
}

TEST(LivePass, WriteCsvFileAfterAServerPassWritesItNamedAfterTheServer) {
    const test::TempFolder home;
    auto session = std::make_unique<DecoderSession>();
    // The fake platform takes the place of the real one for this session; what it is used for here
    // lies in writeCsvCommand.
    test::FakePlatform fake;
    fake.install(session->platform);
    applyCatalogue(session->view.panel);
    session->homeFolder = home.path();
    CountingObserver observer;
    LivePass pass(*session, observer);
    pass.start();
    pass.beginSource("127.0.0.1:36959", CaptureKind::Kiss, LivePass::Source::Server);
    pass.push(test::kissTelemetryFrame(test::TelemetryFrame{}.dataType(0)));
    pass.finish();
    ASSERT_TRUE(writeCsvCommand(*session));
    // With nothing read before and no open folder, the CSV goes to home under the server's name.
    EXPECT_EQ(home.names(), std::vector<std::string>{"127.0.0.1_36959.csv"});
    EXPECT_EQ(session->view.Text4, home.at("127.0.0.1_36959.csv") + " has been written");
}

TEST(LiveStatus, TheIndicatorSaysWhereThePassStands) {
    using State = LiveStatus::State;
    struct Case {
        LiveStatus status;
        const char* text;
    };
    // The fields are: state, name, frame count, seconds since the last frame (none before any),
    // seconds until reconnecting, and note. Off shows nothing. Counts above 999 are grouped with a
    // space, and one frame is singular.
    const Case cases[] = {
        {{State::Off, "127.0.0.1:8100", 5, 1, 0, ""}, ""},
        {{State::Connecting, "[::1]:8100", 0, std::nullopt, 0, ""}, "connecting to [::1]:8100"},
        {{State::Connected, "127.0.0.1:8100", 0, std::nullopt, 0, ""}, "connected to 127.0.0.1:8100, no frame yet"},
        {{State::Connected, "127.0.0.1:8100", 1, 0, 0, ""}, "connected to 127.0.0.1:8100, 1 frame, last 0 s ago"},
        {{State::Connected, "127.0.0.1:8100", 12345, 42, 0, ""},
         "connected to 127.0.0.1:8100, 12 345 frames, last 42 s ago"},
        {{State::Reconnecting, "gs.local:8001", 7, 3, 4, "Connection refused"},
         "reconnecting to gs.local:8001 in 4 s (Connection refused), 7 frames, last 3 s ago"},
        {{State::Following, "/data/pass.kss", 0, std::nullopt, 0, ""}, "following /data/pass.kss, no frame yet"},
        {{State::Following, "/data/notes.txt", 0, std::nullopt, 0, "not a KISS capture of Skarna-1, or only noise"},
         "following /data/notes.txt (not a KISS capture of Skarna-1, or only noise), no frame yet"},
        {{State::Following, "/data/pass.kss", 42, 3, 0, "deleted: waiting for a new file of that name"},
         "following /data/pass.kss (deleted: waiting for a new file of that name), 42 frames, last 3 s ago"},
    };
    for (const Case& c : cases) EXPECT_EQ(liveStatusText(c.status), c.text);
}

// A capture file followed as a recorder writes it, looked at as the window's
// timer and the command line's loop look at it.
class FollowedCapture : public ::testing::Test {
protected:
    // Writes the file, starts the pass, and follows the file with the capture kind its path gives.
    // An empty string from start() means it began without a problem.
    CaptureFollower& follow(const std::string& name, const std::string& bytes) {
        path = folder.put(name, bytes);
        pass.start();
        follower = std::make_unique<CaptureFollower>(pass, path, captureKindOf(path));
        EXPECT_EQ(follower->start(), "");
        return *follower;
    }
    // Appends, as a recorder writing the capture would.
    void append(const std::string& bytes) const { std::ofstream(path, std::ios::binary | std::ios::app) << bytes; }
    // Each frame is preceded by its own time frame, one second later than the last. frames(n)
    // therefore begins with frames(m) for any m below n.
    static std::string frames(int count) {
        std::string bytes;
        for (int k = 0; k < count; ++k) {
            bytes += "\xC0" + test::kissTimeFrame(1'606'400'000'000ULL + 1000ULL * k) + "\xC0" +
                     test::kissTelemetryFrame(test::TelemetryFrame{}.dataType(0));
        }
        return bytes;
    }

    test::TempFolder folder;
    std::string path;
    std::unique_ptr<DecoderSession> session = std::make_unique<DecoderSession>();
    CountingObserver observer;
    LivePass pass{*session, observer};
    std::unique_ptr<CaptureFollower> follower;
};

// Following the program's own export, a text or a picture once said "no frame
// yet" for ever, where a load of the same file gives the reason.
TEST_F(FollowedCapture, AFileThatIsNoCaptureIsSaidOnceFromItsFirstBytes) {
    std::string header = "time;";
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) header += "caption;";
    // The first "caption;" (8 bytes at position 5) becomes "RF ID;", so the header reads as the
    // program's own CSV export.
    header.replace(5, 8, "RF ID;");
    struct Case {
        const char* name;
        std::string bytes;
        CaptureLook look;
    };
    const Case cases[] = {
        {"export.csv", header + "\r\n2026-11-26 18:24:34.097 UTC;179;\r\n", CaptureLook::OwnExport},
        {"notes.txt", "a shopping list\n", CaptureLook::Text},
        {"picture.kss", std::string("\x89PNG\r\n\x1a\n\0\0\0\x0DIHDR", 16), CaptureLook::Binary},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CaptureFollower& followed = follow(c.name, c.bytes);
        // The first look names what the file is. A later look says nothing even after more bytes,
        // while notACapture() keeps the answer for the status.
        EXPECT_EQ(followed.look(1 << 20).notACapture, c.look);
        append(c.bytes);
        EXPECT_EQ(followed.look(1 << 20).notACapture, std::nullopt) << "said once";
        EXPECT_EQ(followed.notACapture(), c.look) << "kept for the status";
    }
}

TEST_F(FollowedCapture, ACaptureThatIsBeingBegunIsNeverCalledBad) {
    CaptureFollower& followed = follow("pass.kss", "");
    const std::string capture = frames(3);
    // Nothing, a FEND, a time frame alone, half a telemetry frame, then frames.
    std::size_t written = 0;
    // The lengths are totals written so far; each append adds the difference. A capture cut
    // anywhere, even inside a frame, is never taken for something else.
    for (const std::size_t length : {std::size_t{0}, std::size_t{1}, std::size_t{12}, std::size_t{150}, capture.size()}) {
        append(capture.substr(written, length - written));
        written = length;
        EXPECT_EQ(followed.look(1 << 20).notACapture, std::nullopt) << length << " bytes";
        EXPECT_EQ(followed.notACapture(), std::nullopt) << length << " bytes";
    }
    EXPECT_EQ(observer.frames.size(), 3u);
}

// A followed file that was deleted was not said: the status went on as if the
// pass were still being written.
TEST_F(FollowedCapture, WhatBecameOfTheFileIsSaidOnceAndAnyNewFileOfItsNameIsReadFromItsStart) {
    enum class Way { Delete, MoveAway, Replace, CutShorter };
    struct Case {
        const char* name;
        Way way;
        std::string said;  // first, before a frame left without its end
        std::string note;
        std::string halfFrame;  // after the frames of the file
    };
    const Case cases[] = {
        {"deleted", Way::Delete, "pass.kss was deleted: a new file of that name will be read from its start as a new file",
         "deleted: waiting for a new file of that name", ""},
        {"moved away", Way::MoveAway,
         "pass.kss was moved away: a new file of that name will be read from its start as a new file",
         "moved away: waiting for a new file of that name", ""},
        {"replaced", Way::Replace, "pass.kss was replaced: reading it again from its start as a new file",
         "replaced: the new file is read from its start", ""},
        {"replaced in the middle of a frame", Way::Replace,
         "pass.kss was replaced: reading it again from its start as a new file; ",
         "replaced: the new file is read from its start", frames(1).substr(0, 100)},
        {"cut shorter", Way::CutShorter, "pass.kss became shorter than what was read: reading it again from its start",
         "became shorter: read again from its start", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        observer.frames.clear();
        CaptureFollower& followed = follow("pass.kss", frames(2) + c.halfFrame);
        followed.look(1 << 20);
        EXPECT_EQ(followed.fileNote(), "");
        // The recorder still holds the file and ends its pass in it.
        std::ofstream writer(path, std::ios::binary | std::ios::app);
        switch (c.way) {
        case Way::Delete: std::filesystem::remove(path); break;
        case Way::MoveAway: std::filesystem::rename(path, folder.at("pass-1.kss")); break;
        case Way::Replace:
            std::filesystem::rename(folder.put("next.kss", frames(1)), path);
            break;
        case Way::CutShorter: std::filesystem::resize_file(path, 0); break;
        }
        // rfind at 0 checks that what was said starts with the full path and the expected text.
        // The cut-frame case adds "; " before further words about it.
        const std::string said = followed.look(1 << 20).said;
        EXPECT_EQ(said.rfind(folder.at(c.said), 0), 0u) << said;
        EXPECT_EQ(followed.fileNote(), c.note);
        EXPECT_EQ(followed.look(1 << 20).said, "") << "said once";
        if (c.way == Way::Delete || c.way == Way::MoveAway) {
            // What the recorder still writes to the file it holds belongs to the pass.
            writer << frames(1) << std::flush;
            followed.look(1 << 20);
            EXPECT_EQ(observer.frames.size(), 3u);
            // The recorder's next pass, in a new file of the name.
            folder.put("pass.kss", frames(2));
            EXPECT_NE(followed.look(1 << 20).said.find("was replaced"), std::string::npos);
            EXPECT_EQ(followed.fileNote(), "replaced: the new file is read from its start");
            followed.look(1 << 20);
            EXPECT_EQ(observer.frames.size(), 5u);
        }
        // Ends the pass, so that follow can start it again for the next case.
        pass.finish();
    }
}

// rsync (or a download renamed when done) puts a longer copy of the capture
// in place of the file followed: every frame read before was read again and
// stored twice.
TEST_F(FollowedCapture, ALongerCopyOfTheCapturePutInItsPlaceIsReadOnWhereTheReadingStood) {
    CaptureFollower& followed = follow("pass.kss", frames(2));
    followed.look(1 << 20);
    ASSERT_EQ(observer.frames.size(), 2u);
    // The copy begins with the two frames already read, so reading goes on after them: one new
    // frame, nothing said and no note.
    std::filesystem::rename(folder.put("pass.kss.partial", frames(3)), path);
    EXPECT_EQ(followed.look(1 << 20).said, "");
    followed.look(1 << 20);
    EXPECT_EQ(observer.frames.size(), 3u);
    EXPECT_EQ(followed.fileNote(), "");
    // A longer file that does not hold what was read is the next pass, read from its start.
    std::string nextPass;
    for (int k = 0; k < 4; ++k) {
        nextPass += "\xC0" + test::kissTimeFrame(1'606'500'000'000ULL + 1000ULL * k) + "\xC0" +
                    test::kissTelemetryFrame(test::TelemetryFrame{}.dataType(0));
    }
    // These times differ from the read frames, so the file does not hold what was read. It is read
    // from its start: 3 + 4 = 7 frames.
    std::filesystem::rename(folder.put("pass.kss.partial", nextPass), path);
    EXPECT_NE(followed.look(1 << 20).said.find("was replaced"), std::string::npos);
    followed.look(1 << 20);
    EXPECT_EQ(observer.frames.size(), 7u);
    pass.finish();
}

// logrotate's create renames the followed file and puts an empty one in its
// place; a recorder not told to open it goes on writing the renamed file. Its
// frames were lost: the empty file was taken for the next pass at once.
TEST_F(FollowedCapture, ARotatedFileIsReadOnUntilTheNewFileOfItsNameGetsItsFirstByte) {
    CaptureFollower& followed = follow("pass.kss", frames(2));
    followed.look(1 << 20);
    std::ofstream recorder(path, std::ios::binary | std::ios::app);
    std::filesystem::rename(path, folder.at("pass.kss.1"));
    // The empty file of the same name is taken as the file moved away, not yet as the next pass.
    folder.put("pass.kss", "");
    EXPECT_EQ(followed.look(1 << 20).said,
              folder.at("pass.kss") + " was moved away: a new file of that name will be read from its start as a new file");
    // Since frames(3) begins with frames(2), this is the third frame alone, written to the renamed
    // file through the recorder's handle.
    recorder << frames(3).substr(frames(2).size()) << std::flush;
    followed.look(1 << 20);
    EXPECT_EQ(observer.frames.size(), 3u);
    // The recorder's next pass, in the new file.
    std::ofstream(path, std::ios::binary | std::ios::app) << frames(2);
    EXPECT_NE(followed.look(1 << 20).said.find("was replaced"), std::string::npos);
    followed.look(1 << 20);
    EXPECT_EQ(observer.frames.size(), 5u);
    pass.finish();
}

// A session that records arrive in, browsed as the window does.
class LiveWindowBrowsing : public ::testing::Test {
protected:
    // Readies the panel, starts a pass on a server source, refreshes the viewer as after a load,
    // and starts browsing. Records pushed later are then shown through showArrived.
    void SetUp() override {
        applyCatalogue(session->view.panel);
        pass.start();
        pass.beginSource("127.0.0.1:8100", CaptureKind::Kiss);
        refreshAfterLoad(session->viewer());
        browsing.start();
    }
    void arrive(int frames) {
        for (int k = 0; k < frames; ++k) {
            // The running count sent is put at position 24, so each record differs from the last.
            pass.push(test::kissTelemetryFrame(test::TelemetryFrame{}.at(24, {static_cast<std::uint8_t>(++sent)}).dataType(0)));
        }
    }
    void scrollTo(int position) {
        session->view.HScroll1.position = position;
        onScroll(session->viewer());
    }
    int position() const { return session->view.HScroll1.position; }

    std::unique_ptr<DecoderSession> session = std::make_unique<DecoderSession>();
    CountingObserver observer;
    LivePass pass{*session, observer};
    LiveBrowsing browsing;
    int sent = 0;
};

// While following, the scroll position is the newest record and Text2 reads "#position / count".
// The chart gains a row per record.
TEST_F(LiveWindowBrowsing, ThePanelFollowsTheNewestRecordUntilTheUserMovesAway) {
    arrive(3);
    EXPECT_TRUE(browsing.showArrived(session->viewer()));
    EXPECT_EQ(position(), 3);
    EXPECT_EQ(session->view.Text2, "#3 / 3");
    EXPECT_EQ(session->view.MSChart1.rows, 3) << "the chart grows with the records";
    EXPECT_FALSE(browsing.showArrived(session->viewer())) << "nothing new, nothing drawn";

    // Once the user scrolls away, the chosen record stays and arrivedSinceMoved counts the records
    // that came since: 2, then 3.
    scrollTo(1);
    arrive(2);
    EXPECT_TRUE(browsing.showArrived(session->viewer()));
    EXPECT_EQ(position(), 1) << "the record the user chose stays";
    EXPECT_EQ(session->view.Text2, "#1 / 5");
    EXPECT_EQ(session->view.MSChart1.rows, 5);
    EXPECT_EQ(browsing.arrivedSinceMoved(session->viewer()), 2);
    arrive(1);
    browsing.showArrived(session->viewer());
    EXPECT_EQ(browsing.arrivedSinceMoved(session->viewer()), 3);

    // Go to newest moves to record 6, clears the count, and follows again.
    browsing.goToNewest(session->viewer());
    EXPECT_EQ(position(), 6);
    EXPECT_EQ(browsing.arrivedSinceMoved(session->viewer()), 0);
    arrive(1);
    browsing.showArrived(session->viewer());
    EXPECT_EQ(position(), 7) << "followed again after Go to newest";
}

TEST_F(LiveWindowBrowsing, AUserWhoScrollsBackToTheNewestIsFollowedAgain) {
    arrive(4);
    browsing.showArrived(session->viewer());
    scrollTo(2);
    arrive(1);
    browsing.showArrived(session->viewer());
    EXPECT_EQ(browsing.arrivedSinceMoved(session->viewer()), 1);
    // Record 5 is the newest after 4 + 1 arrivals. Scrolling there clears the count, and the next
    // two arrivals move the position to 7.
    scrollTo(5);
    browsing.showArrived(session->viewer());
    EXPECT_EQ(browsing.arrivedSinceMoved(session->viewer()), 0);
    arrive(2);
    browsing.showArrived(session->viewer());
    EXPECT_EQ(position(), 7);
}

}  // namespace
}  // namespace skarna
