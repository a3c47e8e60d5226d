/*
 * End-to-end tests of the command line's archive mode, run through a Workspace that holds files in
 * a scratch folder and returns each run's exit status, standard output and standard error.
 * kissPass builds KISS captures of numbered telemetry frames, each preceded by a time frame, one
 * second apart from PASS_START_MS. The tests cover counts of new and repeated frames on import
 * across both capture kinds, warnings for files without telemetry, and decoding a period into CSV
 * and line protocol. They also cover refusals made before any write, backups into new files only,
 * the per-table record limit, and outputs that would overwrite an archive or the files SQLite
 * keeps beside it. Two tests need an LD_PRELOAD shim and skip without it.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "CliWorkspace.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::Outcome;
using test::TelemetryFrame;
using test::Workspace;

constexpr std::uint64_t PASS_START_MS = 1'795'945'260'000;  // 2026-11-29 09:41:00 UTC

// Data type 7 with n stored low byte first at bytes 18 and 19; an n above 65535 loses its high
// bits. Two frames with the same n are the same bytes, which is how a frame heard in two files is
// recognized as one.
TelemetryFrame frameNumbered(int n) {
    return TelemetryFrame{}.dataType(7).at(18, {static_cast<std::uint8_t>(n & 0xFF), static_cast<std::uint8_t>(n >> 8)});
}

// Frames first to first + count - 1, one a second from the start of the pass.
std::string kissPass(int first, int count) {
    // Worked example: kissPass(0, 3) gives frames 0, 1 and 2, timed at the pass start plus 0, 1000
    // and 2000 ms.
    std::string bytes;
    for (int n = first; n < first + count; ++n)
        bytes += test::kissTimeFrame(PASS_START_MS + 1000ULL * static_cast<unsigned>(n)) + test::kissTelemetryFrame(frameNumbered(n));
    return bytes;
}

TEST(ArchiveCommandLine, ImportsSayWhatIsNewAndWhatWasArchivedAlready) {
    Workspace w;
    w.put("a.kss", kissPass(0, 3));
    // The same frames 1 and 2 heard by a SatNOGS station, and one more.
    std::string csv;
    // Lines run from frame 3 down to frame 1, with the seconds field equal to n. Frames 1 and 2
    // repeat frames of a.kss, so the archive ends with 4 distinct frames and 6 receptions.
    for (int n = 3; n >= 1; --n)
        csv += "2026-11-29 09:41:0" + std::to_string(n) + "|" + test::hexText(frameNumbered(n)) + "|| Lindvik VHF\r\n";
    w.put("b.csv", csv);

    const Outcome first = w.run({"--archive", "m.db", "a.kss", "b.csv"});
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(first.out.find("a.kss: 3 frames, 3 new, 0 already archived; 3 receptions added"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("b.csv: 3 frames, 1 new, 2 already archived; 3 receptions added"), std::string::npos) << first.out;
    EXPECT_NE(first.out.find("archive m.db: 4 frames, 6 receptions"), std::string::npos) << first.out;

    // Importing the same file again adds no reception, so a repeated hearing from the same source
    // is not counted twice.
    const Outcome again = w.run({"--archive", "m.db", "b.csv"});
    EXPECT_NE(again.out.find("b.csv: 3 frames, 0 new, 3 already archived; 0 receptions added"), std::string::npos) << again.out;
}

TEST(ArchiveCommandLine, AFileWithoutTelemetryIsNamedWithTheLikelyReason) {
    Workspace w;
    w.put("pass.kss", kissPass(0, 2));
    w.put("times.kss", test::kissTimeFrame(PASS_START_MS));
    w.put("empty.kss", "");
    w.put("pass.csv", "2026-11-29 09:41:00|" + test::hexText(frameNumbered(0)) + "|| Lindvik VHF\r\n");
    // Each case's argument list and a piece of the warning it must produce, covering an empty
    // file, a file without telemetry, and a capture read with the other kind's reader.
    const struct {
        std::vector<std::string> arguments;
        const char* says;
    } cases[] = {
        {{"--archive", "m.db", "empty.kss"}, "empty.kss: no telemetry frame: the file is empty"},
        {{"--archive", "m.db", "times.kss"}, "times.kss: no telemetry frame: its KISS frames hold no telemetry frame"},
        {{"--archive", "m.db", "--kiss", "pass.csv"}, "it looks like a SatNOGS CSV export: read it with --satnogs"},
        {{"--archive", "m.db", "--satnogs", "pass.kss"}, "it looks like a KISS capture: read it with --kiss"},
    };
    for (const auto& c : cases) {
        const Outcome outcome = w.run(c.arguments);
        EXPECT_EQ(outcome.status, 0) << c.says;  // the file was read; it held nothing to archive
        EXPECT_NE(outcome.err.find("skarna-decode: warning: "), std::string::npos) << outcome.err;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    }
    // A file that gave frames is not warned of.
    const Outcome imported = w.run({"--archive", "m.db", "pass.kss", "pass.csv"});
    EXPECT_EQ(imported.err.find("warning"), std::string::npos) << imported.err;
}

TEST(ArchiveCommandLine, PeriodDecodesIntoTheOutputsAndLineProtocol) {
    Workspace w;
    w.put("a.kss", kissPass(0, 120));
    // The import of 120 frames must succeed before the period query below can be checked.
    ASSERT_EQ(w.run({"--archive", "m.db", "a.kss"}).status, 0);

    // From the pass start plus 60 s to plus 69 s, both ends included, which is frames 60 to 69:
    // ten frames and so ten lines of line protocol.
    const Outcome period = w.run({"--archive", "m.db", "--from", "2026-11-29 09:42", "--to", "2026-11-29 09:42:09",
                                  "--csv=p.csv", "--influx", "-"});
    EXPECT_EQ(period.status, 0) << period.err;
    // The line protocol alone goes to standard output; the summary to standard error.
    std::size_t lines = 0;
    // Counts newline characters to get the number of lines written.
    for (std::size_t at = 0; (at = period.out.find("\n", at)) != std::string::npos; ++at) ++lines;
    EXPECT_EQ(lines, 10u);
    // The first line is frame 60, whose number at byte 18 appears as operational_time.
    EXPECT_EQ(period.out.rfind("beacon,satellite=Skarna-1,source=a.kss rf_id=0i,operational_time=60i,", 0), 0u) << period.out;
    EXPECT_NE(period.err.find("frames in period: 10"), std::string::npos) << period.err;
    EXPECT_NE(period.err.find("first beacon time: 2026-11-29 09:42:00.000 UTC"), std::string::npos) << period.err;
    EXPECT_NE(period.err.find("last beacon time: 2026-11-29 09:42:09.000 UTC"), std::string::npos) << period.err;
    const std::string export_ = test::readWhole(w.at("p.csv"));
    EXPECT_NE(export_.find("2026-11-29 09:42:00.000 UTC;"), std::string::npos);
}

TEST(ArchiveCommandLine, APeriodWithoutFramesWritesNothing) {
    Workspace w;
    w.put("a.kss", kissPass(0, 3));
    ASSERT_EQ(w.run({"--archive", "m.db", "a.kss"}).status, 0);
    w.put("kept.csv", "an earlier export\r\n");
    w.put("kept.lp", "earlier lines\n");
    // A period with no frames ends with status 1. The summary goes to standard output, and both
    // existing outputs are kept byte for byte instead of being replaced by empty files.
    const Outcome period = w.run({"--archive", "m.db", "--from", "2025-01-01", "--to", "2025-12-31", "--csv=kept.csv",
                                  "--influx=kept.lp"});
    EXPECT_EQ(period.status, 1);
    EXPECT_NE(period.out.find("frames in period: 0"), std::string::npos) << period.out;
    EXPECT_NE(period.err.find("cannot write kept.csv: nothing to write, no records are loaded"), std::string::npos) << period.err;
    EXPECT_NE(period.err.find("cannot write kept.lp: nothing to write, no frames in the period"), std::string::npos) << period.err;
    EXPECT_EQ(test::readWhole(w.at("kept.csv")), "an earlier export\r\n");
    EXPECT_EQ(test::readWhole(w.at("kept.lp")), "earlier lines\n");
}

// Each name is taken as a plain file name: the file of exactly that name appears, m.db is never
// created, and the period query reopens the same file.
TEST(ArchiveCommandLine, AnArchiveNamedLikeAUriIsTheFileOfThatName) {
    Workspace w;
    w.put("a.kss", kissPass(0, 3));
    // SQLite would read "file:m.db?mode=rwc" as the URI of m.db.
    for (const std::string name : {"file:m.db", "file:m.db?mode=rwc"}) {
        SCOPED_TRACE(name);
        const Outcome import = w.run({"--archive", name, "a.kss"});
        EXPECT_EQ(import.status, 0) << import.err;
        EXPECT_TRUE(w.has(name));
        EXPECT_FALSE(w.has("m.db"));
        const Outcome period = w.run({"--archive", name});
        EXPECT_NE(period.out.find("frames in period: 3"), std::string::npos) << period.out << period.err;
    }
}

// Naming /dev/stdout as the line-protocol output moves the summary to standard error, just as "-"
// does. Standard output then holds line protocol only.
TEST(ArchiveCommandLine, LineProtocolToDevStdoutIsAloneThereAsWithADash) {
    Workspace w;
    w.put("a.kss", kissPass(0, 3));
    ASSERT_EQ(w.run({"--archive", "m.db", "a.kss"}).status, 0);
    const Outcome period = w.run({"--archive", "m.db", "--influx=/dev/stdout"});
    EXPECT_EQ(period.status, 0) << period.err;
    EXPECT_EQ(period.out.rfind("beacon,satellite=Skarna-1,", 0), 0u) << period.out;
    EXPECT_EQ(period.out.find("frames in period"), std::string::npos) << period.out;
    EXPECT_NE(period.err.find("frames in period: 3"), std::string::npos) << period.err;

    // CSV to "-" together with line protocol to /dev/stdout is a usage error (status 2) that
    // writes nothing.
    const Outcome both = w.run({"--archive", "m.db", "--csv=-", "--influx=/dev/stdout"});
    EXPECT_EQ(both.status, 2);
    EXPECT_EQ(both.out, "");

    // The CSV's default beside the archive is the file the line protocol names.
    const Outcome clash = w.run({"--archive", "m.db", "--influx=m.csv", "--csv"});
    EXPECT_EQ(clash.status, 1);
    EXPECT_NE(clash.err.find("--csv and --influx would both write m.csv: nothing written"), std::string::npos) << clash.err;
    EXPECT_FALSE(w.has("m.csv"));
}

// 10050 frames meet a limit of 10000 records per table, so 50 are not stored. The last stored
// frame is frame 9999, whose time is 9999 seconds after the pass start.
TEST(ArchiveCommandLine, PeriodLongerThanTheStoreSaysWhatWasNotStored) {
    Workspace w;
    w.put("a.kss", kissPass(0, 10050));
    ASSERT_EQ(w.run({"--archive", "m.db", "a.kss"}).status, 0);
    const Outcome all = w.run({"--archive", "m.db"});
    EXPECT_EQ(all.status, 0) << all.err;
    EXPECT_NE(all.out.find("beacon records: 10000"), std::string::npos) << all.out;
    EXPECT_NE(all.out.find("frames not stored: 50 (10000 records per table)"), std::string::npos) << all.out;
    // The oldest frames are the ones stored.
    EXPECT_NE(all.out.find("last beacon time: 2026-11-29 12:27:39.000 UTC"), std::string::npos) << all.out;
}

// Usage errors exit with 2 and failures to open an archive exit with 1. After every case, no
// archive or copy has been created and notes.db still holds its text.
TEST(ArchiveCommandLine, WhatCannotBeDoneIsSaidBeforeAnythingIsWritten) {
    Workspace w;
    w.put("a.kss", kissPass(0, 2));
    w.put("notes.db", "not an archive\n");
    const struct {
        std::vector<std::string> arguments;
        int status;
        const char* says;
    } cases[] = {
        {{"--from", "2026-11-29", "a.kss"}, 2, "name it with --archive"},
        {{"--archive", "m.db", "--from", "2026-11-29", "a.kss"}, 2, "imports them and writes nothing else"},
        {{"--archive", "m.db", "--from", "29.11.2026"}, 2, "--from takes a UTC time"},
        {{"--archive", "m.db", "--from", "2026-11-30", "--to", "2026-11-29"}, 2, "lies after --to"},
        {{"--archive", "m.db", "--influx", "-", "--csv=-"}, 2, "only one of"},
        {{"--archive", "notes.db", "a.kss"}, 1, "notes.db: is not a Skarna-1 archive"},
        {{"--archive", "missing.db"}, 1, "missing.db: No such file or directory"},
        {{"--backup", "c.db", "a.kss"}, 2, "--backup copies an archive: name it with --archive"},
        {{"--archive", "m.db", "--backup", "c.db", "a.kss"}, 2, "name no FILE with it"},
        {{"--archive", "m.db", "--backup", "c.db", "--to", "2026-11-29"}, 2, "name no period and no output"},
        {{"--archive", "m.db", "--backup", "c.db", "--csv=c.csv"}, 2, "name no period and no output"},
        {{"--archive", "m.db", "--backup", "-"}, 2, "names the new file the copy goes into"},
        {{"--archive", "missing.db", "--backup", "c.db"}, 1, "missing.db: No such file or directory"},
    };
    // Each case's status and message are checked; what was written is checked once for all cases
    // below.
    for (const auto& c : cases) {
        const Outcome outcome = w.run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << c.says;
        EXPECT_NE(outcome.err.find(c.says), std::string::npos) << outcome.err;
    }
    EXPECT_FALSE(w.has("m.db"));
    EXPECT_FALSE(w.has("c.db"));
    EXPECT_EQ(test::readWhole(w.at("notes.db")), "not an archive\n");
}

// A backup prints the archive's summary, then the name of the copy.
TEST(ArchiveCommandLine, ABackupIsACopyOfTheArchiveInANewFile) {
    Workspace w;
    w.put("a.kss", kissPass(0, 5));
    ASSERT_EQ(w.run({"--archive", "m.db", "a.kss"}).status, 0);

    const Outcome copied = w.run({"--archive", "m.db", "--backup", "m-copy.db"});
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(copied.out, "archive m.db: 5 frames, 5 receptions, oldest 2026-11-29 09:41:00.000 UTC, newest "
                          "2026-11-29 09:41:04.000 UTC\ncopied into m-copy.db\n");
    // The copy is an archive of its own: it reads, and takes frames.
    w.put("b.kss", kissPass(5, 2));
    const Outcome added = w.run({"--archive", "m-copy.db", "b.kss"});
    EXPECT_NE(added.out.find("archive m-copy.db: 7 frames"), std::string::npos) << added.out << added.err;
    EXPECT_NE(w.run({"--archive", "m.db", "--to", "2026-11-29"}).out.find("beacon records: 5\n"), std::string::npos)
        << "the archive itself stays as it was";

    // An earlier copy is never replaced.
    const std::string before = test::readWhole(w.at("m-copy.db"));
    // A backup onto an existing file fails with status 1 and leaves that file byte for byte as it
    // was.
    const Outcome again = w.run({"--archive", "m.db", "--backup", "m-copy.db"});
    EXPECT_EQ(again.status, 1);
    EXPECT_EQ(again.err, "skarna-decode: m-copy.db: exists: a copy is always a new file; name another\n");
    EXPECT_EQ(test::readWhole(w.at("m-copy.db")), before);
}

// A USB stick (FAT, exFAT) has no hard links: a new archive and a copy,
// complete, were not put in place there ("Operation not permitted").
TEST(ArchiveCommandLine, AnArchiveAndItsBackupAreMadeOnAFileSystemWithoutHardLinks) {
#ifndef NO_HARD_LINKS_SHIM
    GTEST_SKIP() << "the file system without hard links is made with LD_PRELOAD, which the sanitizers' runtime does not allow";
#else
    // Under the shim, the import and the backup must both succeed, and no temporary file named
    // with ".building-" or ".copying-" may stay behind in the workspace.
    Workspace w;
    w.put("a.kss", kissPass(0, 5));
    const Outcome created = w.runAs(test::withoutHardLinks(), {"--archive", "m.db", "a.kss"});
    ASSERT_EQ(created.status, 0) << created.err;
    EXPECT_NE(created.out.find("archive m.db: 5 frames"), std::string::npos) << created.out;
    for (const std::string& name : w.names()) EXPECT_EQ(name.find(".building-"), std::string::npos) << name << " is left";
    const Outcome copied = w.runAs(test::withoutHardLinks(), {"--archive", "m.db", "--backup", "m-copy.db"});
    EXPECT_EQ(copied.status, 0) << copied.err;
    EXPECT_EQ(copied.err, "");
    EXPECT_NE(w.run({"--archive", "m-copy.db"}).out.find("frames in period: 5\n"), std::string::npos);
    for (const std::string& name : w.names()) EXPECT_EQ(name.find(".copying-"), std::string::npos) << name << " is left";
#endif
}

// A disk error part-way through a capture: the import takes the file whole or
// not at all, and a batch says which of its records it kept.
TEST(ArchiveCommandLine, AFileThatCannotBeReadToItsEndIsImportedWholeOrNotAtAll) {
#ifndef READ_FAILURE_SHIM
    GTEST_SKIP() << "the read failure is made with LD_PRELOAD, which the sanitizers' runtime does not allow";
#else
    Workspace w;
    // About 117 KB, well past the read failure at 65536 bytes, so reading big.kss fails part-way.
    // small.kss, named first, is still archived in full.
    w.put("big.kss", kissPass(0, 400));  // 400 frames of 292 bytes
    w.put("small.kss", kissPass(1000, 2));
    const std::vector<std::string> failing = test::readsFailingFrom("big.kss", 65536);
    const Outcome imported = w.runAs(failing, {"--archive", "m.db", "small.kss", "big.kss"});
    EXPECT_EQ(imported.status, 1);
    EXPECT_NE(imported.err.find("cannot read big.kss to its end (nothing of it imported): Input/output error"),
              std::string::npos)
        << imported.err;
    EXPECT_NE(w.run({"--archive", "m.db"}).out.find("frames in period: 2\n"), std::string::npos)
        << "only small.kss is archived";

    // Without an archive the batch keeps what it read and says so on standard output.
    const Outcome batch = w.runAs(failing, {"--csv=out.csv", "big.kss"});
    EXPECT_NE(batch.out.find("big.kss: cannot read to its end: Input/output error; its first "), std::string::npos)
        << batch.out;
    EXPECT_NE(batch.out.find(" telemetry frames are loaded"), std::string::npos) << batch.out;
#endif
}

// A crash leaves committed frames in the archive's write-ahead log until it is
// next opened: an output named after it would wipe them.
TEST(ArchiveCommandLine, AnOutputNeverReplacesAnArchiveNorTheFilesSQLiteKeepsBesideIt) {
    // Every case must be refused as a usage error (status 2), with a message naming either the
    // archive's own file or the files SQLite keeps beside it.
    Workspace w;
    w.put("a.kss", kissPass(0, 2));
    ASSERT_EQ(w.run({"--archive", "m.db", "a.kss"}).status, 0);
    w.put("m.db-wal", "frames not yet checkpointed");
    std::filesystem::create_symlink("m.db", w.at("link.db"));
    // A byte copy of m.db: a second archive that no --archive names, so it is recognized by its
    // content.
    w.put("other.db", test::readWhole(w.at("m.db")));  // another archive
    const std::string otherArchive = test::readWhole(w.at("other.db"));
    const std::vector<std::string> cases[] = {
        // An archive is never written over, however an output names it.
        {"--csv", "other.db", "a.kss"},
        {"--tlm=other.db", "a.kss"},
        {"--archive", "m.db", "--influx", "other.db"},
        {"--archive", "m.db", "--csv=m.db-wal"},
        {"--archive", "m.db", "--tlm=m.db-shm"},  // not there now: its name is enough
        {"--archive", "link.db", "--influx", "m.db-journal"},
        {"--archive", "m.db", "--from", "2020-01-01", "--csv=./m.db-wal"},
    };
    for (const auto& arguments : cases) {
        const Outcome outcome = w.run(arguments);
        EXPECT_EQ(outcome.status, 2) << arguments.back();
        const bool named = outcome.err.find("which holds frames of the archive") != std::string::npos ||
                           outcome.err.find("which is a mission archive (or another database)") != std::string::npos;
        EXPECT_TRUE(named) << outcome.err;
    }
    // After all cases, other.db and the write-ahead log are unchanged, and neither the -shm nor
    // the -journal file has been created.
    EXPECT_EQ(test::readWhole(w.at("other.db")), otherArchive);
    EXPECT_EQ(test::readWhole(w.at("m.db-wal")), "frames not yet checkpointed");
    EXPECT_FALSE(w.has("m.db-shm"));
    EXPECT_FALSE(w.has("m.db-journal"));
}

}  // namespace
}  // namespace skarna
