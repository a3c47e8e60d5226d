#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

#include <sqlite3.h>

#include "ArchiveFixtures.h"
#include "archive/ArchiveFrameSink.h"
#include "archive/ArchiveImport.h"

namespace skarna {
namespace {

using namespace std::chrono_literals;
using test::numberedFrame;
using test::PASS_START_MS;

// A pipe on which a child process tells its parent how far it got.
class Signals {
public:
    Signals() { EXPECT_EQ(::pipe(ends_), 0); }
    ~Signals() {
        ::close(ends_[0]);
        ::close(ends_[1]);
    }
    void send(char c) { (void)!::write(ends_[1], &c, 1); }
    char receive() {
        char c = 0;
        return ::read(ends_[0], &c, 1) == 1 ? c : '\0';
    }

private:
    int ends_[2] = {-1, -1};
};

void addFrames(ArchiveWriter& writer, int first, int count) {
    for (int n = first; n < first + count; ++n)
        writer.addFrame(numberedFrame(n).bytes, PASS_START_MS + 1000LL * n, "live 127.0.0.1:8100", "");
}

// The frames added and committed by a writer of their own.
void commitFrames(MissionArchive& archive, int first, int count) {
    ArchiveWriter writer(archive);
    addFrames(writer, first, count);
    writer.commit();
}

TEST(ArchiveDurability, ProcessKilledInTheMiddleOfAnImportLeavesEveryCommittedFrame) {
    const test::ArchiveFolder where;
    std::vector<test::TimedFrame> frames;
    for (int n = 0; n < 50; ++n) frames.push_back({PASS_START_MS + 1000LL * n, numberedFrame(n)});
    const std::string capture = where.folder().put("pass.kss", test::kissCapture(frames));
    where.open().reset();  // created before the child starts

    Signals signals;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child imports a file, commits frames of a live pass, then keeps
        // adding frames without a commit until it is killed.
        auto archive = MissionArchive::open(where.path(), ArchiveAccess::Write).archive;
        if (!archive) ::_exit(1);
        ArchiveWriter writer(*archive);
        if (importCaptureFile(writer, capture, CaptureKind::Kiss).newFrames != 50) ::_exit(1);
        addFrames(writer, 1000, 100);
        writer.commit();
        signals.send('c');
        addFrames(writer, 2000, 500);
        signals.send('o');
        for (int n = 3000;; ++n) addFrames(writer, n, 1);
    }
    EXPECT_EQ(signals.receive(), 'c');
    EXPECT_EQ(signals.receive(), 'o');
    ::kill(child, SIGKILL);
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFSIGNALED(status));

    auto archive = where.open();
    ASSERT_NE(archive, nullptr);
    ArchiveReader reader(*archive);
    EXPECT_EQ(reader.overview().frames, 150);
    EXPECT_EQ(reader.overview().receptions, 150);
    EXPECT_EQ(reader.frames({}, 1000, PeriodEndKept::Newest).back().firstMs, PASS_START_MS + 1000LL * 1099);
    // And it takes frames again.
    ArchiveWriter writer(*archive);
    addFrames(writer, 2000, 10);
    writer.commit();
    EXPECT_EQ(reader.overview().frames, 160);
}

// A writer left by an exception (out of memory half-way through an import)
// undoes what it added since its last commit; one left normally commits it.
TEST(ArchiveDurability, AWriterLeftByAnExceptionCommitsNothingHalf) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    for (const bool failing : {true, false}) {
        SCOPED_TRACE(failing ? "left by an exception" : "left normally");
        try {
            ArchiveWriter writer(*archive);
            for (int n = 1; n <= 100; ++n)
                writer.addFrame(numberedFrame(n).bytes, PASS_START_MS + 1000LL * n, "big.kss", "");
            if (failing) throw std::bad_alloc();
        } catch (const std::bad_alloc&) {
        }
        auto view = where.open(ArchiveAccess::Read);
        EXPECT_EQ(ArchiveReader(*view).countFrames({}), failing ? 0 : 100);
    }
}

// A period is counted and then read: a writer that commits between the two
// must not make them disagree ("frames not stored: -50").
TEST(ArchiveDurability, ACountAndTheFramesReadInOneSnapshotAgreeWhateverIsCommittedBetween) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    commitFrames(*archive, 0, 10);
    auto view = where.open(ArchiveAccess::Read);
    ArchiveReader reader(*view);
    std::vector<ArchivedFrame> frames;
    long long counted = 0;
    {
        ArchiveSnapshot snapshot(*view);
        counted = reader.countFrames({});
        ArchiveWriter writer(*archive);
        addFrames(writer, 10, 5);
        writer.commit();
        frames = reader.frames({}, 10000, PeriodEndKept::Newest);
    }
    EXPECT_EQ(counted, 10);
    EXPECT_EQ(static_cast<long long>(frames.size()), counted);
    EXPECT_EQ(reader.countFrames({}), 15) << "after the snapshot the archive is read as it is now";
}

TEST(ArchiveDurability, AnotherProcessReadsWhileAWriterCommits) {
    const test::ArchiveFolder where;
    where.open().reset();
    constexpr int COMMITS = 20;
    constexpr int FRAMES_PER_COMMIT = 10;
    Signals signals;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        auto archive = MissionArchive::open(where.path(), ArchiveAccess::Write).archive;
        if (!archive) ::_exit(1);
        ArchiveWriter writer(*archive);
        signals.send('s');
        for (int k = 0; k < COMMITS; ++k) {
            addFrames(writer, k * FRAMES_PER_COMMIT, FRAMES_PER_COMMIT);
            writer.commit();
            std::this_thread::sleep_for(2ms);
        }
        ::_exit(0);
    }
    EXPECT_EQ(signals.receive(), 's');
    auto archive = where.open(ArchiveAccess::Read);
    ASSERT_NE(archive, nullptr);
    ArchiveReader reader(*archive);
    long long seen = 0;
    const auto deadline = std::chrono::steady_clock::now() + 20s;
    while (seen < COMMITS * FRAMES_PER_COMMIT && std::chrono::steady_clock::now() < deadline) {
        const long long frames = reader.countFrames({});
        // Whole transactions only, never fewer than before.
        EXPECT_EQ(frames % FRAMES_PER_COMMIT, 0);
        EXPECT_GE(frames, seen);
        seen = frames;
    }
    int status = 0;
    ::waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    EXPECT_EQ(seen, COMMITS * FRAMES_PER_COMMIT);
}

// The window opened an archive it already had open: looking at the file's
// header opened and closed it beside SQLite, and closing any descriptor of a
// file drops every lock the process holds on it. The next program to write
// then took itself for the archive's only user, removed the log and its index
// on closing, and the window read an old archive, then a "malformed" one.
TEST(ArchiveDurability, OpeningAnArchiveAgainKeepsTheHoldOfTheOneOpenOnIt) {
    const test::ArchiveFolder where;
    commitFrames(*where.open(), 0, 10);
    // The other program: started before this process opens the archive, as
    // SQLite's state must not pass through fork().
    Signals go;
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        if (go.receive() != 'w') ::_exit(1);
        {
            auto archive = MissionArchive::open(where.path(), ArchiveAccess::Write).archive;
            if (!archive) ::_exit(1);
            commitFrames(*archive, 10, 5);
        }  // the archive closes: alone with it, SQLite removes its log
        ::_exit(0);
    }
    auto first = where.open(ArchiveAccess::Read);
    ASSERT_NE(first, nullptr);
    ArchiveReader reader(*first);
    EXPECT_EQ(reader.countFrames({}), 10);
    auto again = where.open(ArchiveAccess::Read);
    ASSERT_NE(again, nullptr);
    go.send('w');
    int status = 0;
    ::waitpid(child, &status, 0);
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    // The log stays while this process holds the archive, and what it holds is read.
    EXPECT_TRUE(std::filesystem::exists(where.path() + "-shm"));
    EXPECT_TRUE(std::filesystem::exists(where.path() + "-wal"));
    EXPECT_EQ(reader.countFrames({}), 15);
    EXPECT_EQ(ArchiveReader(*again).countFrames({}), 15);
}

TEST(ArchiveDurability, LiveFramesAreCommittedOnceASecondAndSeenOnlyThen) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    auto clock = std::chrono::steady_clock::time_point{};
    ArchiveWriter writer(*archive, [&clock] { return clock; });
    auto view = where.open(ArchiveAccess::Read);
    ArchiveReader reader(*view);

    addFrames(writer, 1, 1);  // the transaction opens at 0 ms
    clock += 600ms;
    addFrames(writer, 2, 1);
    EXPECT_FALSE(writer.commitIfDue());
    EXPECT_EQ(reader.countFrames({}), 0);

    clock += 400ms;
    EXPECT_TRUE(writer.commitIfDue());
    EXPECT_EQ(reader.countFrames({}), 2);
    EXPECT_FALSE(writer.commitIfDue());  // nothing open

    addFrames(writer, 3, 1);
    clock += 999ms;
    EXPECT_FALSE(writer.commitIfDue());
    EXPECT_EQ(reader.countFrames({}), 2);
    clock += 1ms;
    EXPECT_TRUE(writer.commitIfDue());
    EXPECT_EQ(reader.countFrames({}), 3);
}

TEST(ArchiveDurability, LiveFramesWaitWhileAnotherProgramHoldsTheArchiveAndAreWrittenInOrder) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    archive->waitForOtherPrograms(false);  // a held archive fails at once, as a wait of 10 s would end
    ArchiveWriter writer(*archive);
    ArchiveFrameSink sink(writer, "127.0.0.1:8100");
    sink.keepFramesWhileHeld(true);
    const auto take = [&sink](int n) {
        const test::TelemetryFrame frame = numberedFrame(n);
        sink.takeFrame({frame.bytes, {}, {}, static_cast<std::uint64_t>(PASS_START_MS + 1000LL * n)});
    };
    take(1);
    writer.commit();

    // Another program (an import) holds the archive.
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(where.path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int n = 2; n <= 4; ++n) take(n);
    EXPECT_EQ(sink.waiting(), 3u);
    EXPECT_FALSE(sink.writeWaiting());
    EXPECT_EQ(sink.failure(), "");  // it once gave up here, and every later frame with it
    take(5);
    EXPECT_EQ(sink.waiting(), 4u);

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(sink.writeWaiting());
    take(6);
    writer.commit();
    EXPECT_EQ(sink.waiting(), 0u);

    auto view = where.open(ArchiveAccess::Read);
    std::vector<std::int64_t> times;
    ArchiveReader(*view).forEachFrame({}, [&times](const ArchivedFrame& frame) { times.push_back(frame.firstMs - PASS_START_MS); });
    EXPECT_EQ(times, (std::vector<std::int64_t>{1000, 2000, 3000, 4000, 5000, 6000}));
}

// Once the most frames that may wait are waiting, the later ones are counted as
// left out; those waiting are kept (they were once all dropped, and the
// archive given up for the rest of the pass).
TEST(ArchiveDurability, FramesBeyondTheMostThatMayWaitAreCountedAndTheWaitingOnesKept) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    archive->waitForOtherPrograms(false);
    ArchiveWriter writer(*archive);
    ArchiveFrameSink sink(writer, "pass.kss");
    sink.keepFramesWhileHeld(true, 3);
    const auto take = [&sink](int n) {
        sink.takeFrame({numberedFrame(n).bytes, {}, {}, static_cast<std::uint64_t>(PASS_START_MS + 1000LL * n)});
    };
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(where.path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    for (int n = 1; n <= 5; ++n) take(n);
    EXPECT_EQ(sink.waiting(), 3u);
    EXPECT_EQ(sink.framesLeftOut(), 2);
    EXPECT_EQ(sink.failure(), "");

    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    EXPECT_TRUE(sink.writeWaiting());
    take(6);  // the archive is free again: frames go in as they come
    writer.commit();
    auto view = where.open(ArchiveAccess::Read);
    std::vector<std::int64_t> times;
    ArchiveReader(*view).forEachFrame({}, [&times](const ArchivedFrame& frame) { times.push_back(frame.firstMs - PASS_START_MS); });
    EXPECT_EQ(times, (std::vector<std::int64_t>{1000, 2000, 3000, 6000}));
}

TEST(ArchiveDurability, AnImportIntoAnArchiveAnotherProgramHoldsFailsAndAddsNothing) {
    const test::ArchiveFolder where;
    auto archive = where.open();
    archive->waitForOtherPrograms(false);  // a held archive fails at once, as a wait of 10 s would end
    const std::string capture = where.folder().put("pass.kss", test::kissCapture({{PASS_START_MS, numberedFrame(1)},
                                                                                  {PASS_START_MS + 1000, numberedFrame(2)}}));
    sqlite3* other = nullptr;
    ASSERT_EQ(sqlite3_open(where.path().c_str(), &other), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(other, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr), SQLITE_OK);
    ImportSummary summary;
    {
        ArchiveWriter writer(*archive);
        summary = importCaptureFile(writer, capture, CaptureKind::Kiss);
    }
    sqlite3_exec(other, "COMMIT", nullptr, nullptr, nullptr);
    sqlite3_close(other);
    // It once kept the frames for a wait that an import never ends, and said "0 frames" as a success.
    EXPECT_NE(summary.failure.find("locked"), std::string::npos) << summary.failure;
    auto view = where.open(ArchiveAccess::Read);
    EXPECT_EQ(ArchiveReader(*view).countFrames({}), 0);
}

}  // namespace
}  // namespace skarna
