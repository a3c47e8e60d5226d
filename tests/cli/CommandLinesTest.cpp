/*
 * Tests skarna-decode from outside, as a user runs it. Each test gets a fresh Workspace, runs the
 * program in it through run or runAs, and checks the exit status, what stdout and stderr hold, and
 * which files exist afterwards. The CommandLines fixture seeds every test with a KISS capture, a
 * SatNOGS export and an empty folder. The table-driven tests loop over cases under SCOPED_TRACE,
 * so a failure names its case. Further tests cover exports to standard output, through symbolic
 * links and into FIFOs, the decimal separator and encoding, and the warnings for inputs that hold
 * no telemetry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "cli/CliCaptures.h"
#include "cli/CliWorkspace.h"

namespace skarna {
namespace {

namespace fs = std::filesystem;
using test::FIRST_MILLIS;
using test::kissCapture;
using test::Outcome;
using test::pipedBytes;
using test::readWhole;
using test::redirectedFile;
using test::satnogsLine;
using test::StandardInput;
using test::Workspace;

// find with an empty part returns 0, so holds is true for any text and an empty part; that is why
// the table loop checks empty expectations with EXPECT_EQ instead.
bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The workspace every command line of the table starts from.
struct CommandLines : ::testing::Test {
    // gtest builds a new fixture for each TEST_F, so each test starts from exactly these three
    // entries and nothing a previous test wrote.
    void SetUp() override {
        ws.put("pass.kss", kissCapture(FIRST_MILLIS, {64, 0}));
        // Two lines ending in CR LF, which the LF and unterminated variants below derive from;
        // reading it reports beacon records: 2.
        ws.put("pass.csv", satnogsLine(16) + satnogsLine(32));
        // A directory to name both as an input and as an output, for the Is a directory cases.
        fs::create_directory(ws.at("folder"));
    }
    Workspace ws;
};

// Each row runs one command line in the same workspace, so files a row writes are removed after it
// to keep later rows' notWritten checks meaningful.
TEST_F(CommandLines, EachSaysWhatItDidAndExitsWithItsStatus) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        int status;
        std::string outHolds;   // "" when stdout stays empty
        std::string errHolds;   // "" when stderr stays empty
        // The fields from here on have defaults, so short rows expect no files and feed /dev/null
        // as standard input.
        std::vector<std::string> written = {};     // files there afterwards
        std::vector<std::string> notWritten = {};  // files not there afterwards
        StandardInput input = {};
    };
    // Three entries, so the standard-input rows expect beacon records: 3 where pass.kss gives 2.
    const std::string kiss = kissCapture(FIRST_MILLIS, {64, 0, 16});
    std::string lfLines = satnogsLine(16) + satnogsLine(32);
    // Stripping every CR turns the CR LF lines into LF-only lines.
    lfLines.erase(std::remove(lfLines.begin(), lfLines.end(), '\r'), lfLines.end());
    ws.put("lf.csv", lfLines);
    const std::string crlfLines = satnogsLine(16) + satnogsLine(32);
    // Dropping the last two bytes removes the final CR LF, leaving the last line unterminated.
    ws.put("unended.csv", crlfLines.substr(0, crlfLines.size() - 2));
    ws.put("h1", "");
    // h1 and h2 become two names of one file, for the row that gives each name its own output.
    fs::create_hard_link(ws.at("h1"), ws.at("h2"));
    const Case cases[] = {
        {"--version", {"--version"}, 0, std::string("skarna-decode ") + PROGRAM_VERSION + "\n", ""},
        {"an unknown option", {"--frobnicate", "pass.kss"}, 2, "", "skarna-decode: unknown option --frobnicate\n"},
        {"a missing file", {"missing.kss"}, 1, "files read: 0 of 1\n",
         "skarna-decode: cannot read missing.kss: No such file or directory\n"},
        {"a directory", {"folder"}, 1, "folder: cannot read: Is a directory\n", "cannot read folder: Is a directory\n"},
        {"only missing files, with an output", {"a.kss", "b.kss", "--csv"}, 1, "files read: 0 of 2\n",
         "no capture file could be read: nothing written\n", {}, {"a.csv", "b.csv"}},
        {"a missing file beside one that is read", {"missing.kss", "pass.kss", "--tlm"}, 0, "files read: 1 of 2\n",
         "cannot read missing.kss", {"pass.tlm"}},
        {"a SatNOGS export with CR LF line ends", {"pass.csv"}, 0, "beacon records: 2\n", ""},
        {"a SatNOGS export with LF line ends", {"lf.csv"}, 0, "beacon records: 2\n", ""},
        {"a SatNOGS export without a final line end", {"unended.csv"}, 0, "beacon records: 2\n", ""},
        {"--csv FILE takes any extension", {"--csv", "out.txt", "pass.kss"}, 0, "out.txt has been written\n", "",
         {"out.txt"}, {"pass.csv-export.csv"}},
        {"--tlm=FILE", {"--tlm=report.txt", "pass.kss"}, 0, "report.txt has been written\n", "", {"report.txt"}},
        {"both outputs into a device", {"--csv=/dev/null", "--tlm=/dev/null", "pass.kss"}, 0,
         "/dev/null has been written\n/dev/null has been written\n", ""},
        {"two hard links of one file, each name given its own output", {"--csv=h1", "--tlm=h2", "pass.kss"}, 0,
         "h1 has been written\nh2 has been written\n", ""},
        {"a PATH where the other output's default goes", {"--csv=pass.tlm", "--tlm", "--", "pass.kss"}, 1,
         "beacon records: 2\n", "skarna-decode: --csv and --tlm would both write pass.tlm: nothing written\n", {},
         {"pass.tlm"}},
        {"--csv alone before another option writes beside the file", {"--csv", "--tlm", "--", "pass.kss"}, 0,
         "pass.tlm has been written\n", "", {"pass.csv", "pass.tlm"}},
        {"standard input through a pipe, the export on standard output", {"--csv=-", "-"}, 0, "time;RF ID;",
         "beacon records: 3\nEPS records: 0\n", {}, {"-"}, pipedBytes(kiss)},
        {"standard input from a file, the report on standard output", {"--tlm", "-", "-"}, 0,
         "Skarna-1 Telemetry Report: (standard input)\r\n", "(standard input): 852 bytes, 6 frames: 3 telemetry", {},
         {"-"}, redirectedFile(kiss)},
        {"standard input read as a SatNOGS export", {"--satnogs", "--csv=from-stdin.csv", "-"}, 0,
         "beacon records: 1\n", "", {"from-stdin.csv"}, {}, pipedBytes(satnogsLine(64))},
        {"an output into a folder that does not exist", {"--csv=no/such/x.csv", "pass.kss"}, 1,
         "beacon records: 2\n", "skarna-decode: cannot write no/such/x.csv: No such file or directory\n"},
        {"an output that is a folder", {"--tlm=folder", "pass.kss"}, 1, "beacon records: 2\n",
         "skarna-decode: cannot write folder: Is a directory\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // With the default input, the program's standard input is /dev/null.
        const Outcome outcome = ws.run(c.arguments, c.input);
        EXPECT_EQ(outcome.status, c.status);
        if (c.outHolds.empty()) EXPECT_EQ(outcome.out, "");
        else EXPECT_TRUE(holds(outcome.out, c.outHolds)) << outcome.out;
        if (c.errHolds.empty()) EXPECT_EQ(outcome.err, "");
        else EXPECT_TRUE(holds(outcome.err, c.errHolds)) << outcome.err;
        // has is checked before removal, so an expected file must exist after this run.
        for (const std::string& file : c.written) EXPECT_TRUE(ws.has(file)) << file;
        for (const std::string& file : c.notWritten) EXPECT_FALSE(ws.has(file)) << file;
        // Only files listed as written are removed, so outputs into /dev/null or standard output
        // leave nothing behind.
        for (const std::string& file : c.written) fs::remove(ws.at(file));
    }
}

// An export on standard output is all that goes there: the summary moves to stderr.
TEST_F(CommandLines, AnExportOnStandardOutputIsAloneThere) {
    // Three spellings of the same destination: the dash, the /dev/stdout link and the descriptor
    // path.
    for (const char* output : {"--csv=-", "--csv=/dev/stdout", "--csv=/dev/fd/1"}) {
        SCOPED_TRACE(output);
        const Outcome outcome = ws.run({output, "pass.kss"});
        EXPECT_EQ(outcome.status, 0);
        // rfind with position 0 only matches at the start, so this asserts stdout begins with the
        // CSV header.
        EXPECT_EQ(outcome.out.rfind("time;RF ID;", 0), 0u);
        EXPECT_EQ(std::count(outcome.out.begin(), outcome.out.end(), '\n'), 3);  // the header and two records
        // The summary that would otherwise be on stdout must appear on stderr.
        EXPECT_TRUE(holds(outcome.err, "beacon records: 2\n")) << outcome.err;
    }
}

// Run as root, --csv=/dev/stdout once replaced the /dev/stdout link with a regular file.
TEST_F(CommandLines, AnExportToDevStdoutLeavesTheLinkALink) {
    const Outcome outcome = ws.run({"--csv=/dev/stdout", "pass.kss"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.rfind("time;", 0), 0u);
    struct stat info {};
    // lstat, not stat, so the mode describes /dev/stdout itself rather than what it points to.
    ASSERT_EQ(::lstat("/dev/stdout", &info), 0);
    EXPECT_TRUE(S_ISLNK(info.st_mode));
}

// A summary that could not be printed is a failure, and the export next to it
// holds the export alone, whatever number its file was given.
TEST_F(CommandLines, AClosedStdoutIsAFailureAndTheExportHoldsOnlyItself) {
    // The shell closes descriptor 1 and then execs its $0 with the remaining words; runAs appends
    // the program path right after this prefix, so it becomes $0 and starts with stdout closed.
    // Its first open then may receive descriptor 1.
    const std::vector<std::string> stdoutClosed = {"/bin/sh", "-c", "exec 1>&-; exec \"$0\" \"$@\""};
    const Outcome outcome = ws.runAs(stdoutClosed, {"--csv=out.csv", "pass.kss"});
    EXPECT_EQ(outcome.status, 1);
    // Writing the summary to the closed descriptor fails with EBADF, reported as Bad file
    // descriptor.
    EXPECT_TRUE(holds(outcome.err, "skarna-decode: cannot write standard output: Bad file descriptor")) << outcome.err;
    const std::string exported = readWhole(ws.at("out.csv"));
    EXPECT_EQ(exported.rfind("time;", 0), 0u);
    // The summary must not have leaked into the export even if out.csv landed on descriptor 1.
    EXPECT_FALSE(holds(exported, "beacon records"));
}

TEST_F(CommandLines, AnOutputThroughALinkWritesItsTargetAndKeepsTheLink) {
    fs::create_directory(ws.at("real"));
    ws.put("real/export.csv", "earlier");
    // The relative target resolves from the workspace, where link.csv lives, to real/export.csv.
    fs::create_symlink("real/export.csv", ws.at("link.csv"));
    const Outcome outcome = ws.run({"--csv", "link.csv", "pass.kss"});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(fs::is_symlink(ws.at("link.csv")));
    // The target's old contents, earlier, are replaced by an export starting with the header.
    EXPECT_EQ(readWhole(ws.at("real/export.csv")).rfind("time;", 0), 0u);
}

TEST_F(CommandLines, AFifoOutputIsWrittenAsItStands) {
    // 0600 lets the test both read and the program write the FIFO.
    ASSERT_EQ(::mkfifo(ws.at("fifo.csv").c_str(), 0600), 0);
    // Open for reading first, so that the program's open does not wait; the
    // export of two records fits into the FIFO.
    const int reader = ::open(ws.at("fifo.csv").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Outcome outcome = ws.run({"--csv=fifo.csv", "pass.kss"});
    // One 64 KiB read takes whatever the program wrote; the pipe keeps the data after the writer
    // has exited.
    std::string received(1 << 16, '\0');
    const ssize_t got = ::read(reader, received.data(), received.size());
    ::close(reader);
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    ASSERT_GT(got, 0);
    received.resize(static_cast<std::size_t>(got));
    EXPECT_EQ(received.rfind("time;", 0), 0u);
    // The FIFO must still be a FIFO, not replaced by a regular file.
    EXPECT_TRUE(fs::is_fifo(ws.at("fifo.csv")));
}

TEST_F(CommandLines, TheDecimalSeparatorAndTheEncodingOfTheOutputsCanBeChosen) {
    struct Case {
        const char* name;
        std::vector<std::string> options;
        std::string csvHolds;
        std::string tlmHolds;
    };
    // Record 1's TX PA Volt is 2.2; channel 26's caption and channel 85's unit hold the micro sign.
    const Case cases[] = {
        {"the C locale's point, single-byte text", {}, ";2.2;", "\xB5T"},
        {"a decimal comma", {"--decimal=,"}, ";2,2;", "2,2"},
        {"a decimal point", {"--decimal", "."}, ";2.2;", "2.2"},
        {"UTF-8", {"--utf8"}, ";EPS \xC2\xB5" "C Curr;", "\xC2\xB5T"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<std::string> arguments = c.options;
        // The per-case options come first, then the same outputs and input for every case, so only
        // the options vary.
        arguments.insert(arguments.end(), {"--csv=out.csv", "--tlm=out.tlm", "--show", "5:1", "pass.kss"});
        const Outcome outcome = ws.run(arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string csv = readWhole(ws.at("out.csv"));
        const std::string tlm = readWhole(ws.at("out.tlm"));
        EXPECT_TRUE(holds(csv, c.csvHolds));
        EXPECT_TRUE(holds(tlm, c.tlmHolds));
        // Single-byte text holds no UTF-8 lead byte; UTF-8 holds no lone Latin-1 byte.
        const bool utf8 = holds(c.name, "UTF-8");
        // utf8 is taken from the case name: the CSV holds the two-byte C2 B5 sign only in the
        // UTF-8 case.
        EXPECT_EQ(holds(csv, "\xC2\xB5"), utf8);
        // A space followed by a lone B5 byte only occurs in single-byte text, since in UTF-8 B5
        // follows C2.
        EXPECT_EQ(holds(csv, " \xB5"), !utf8);
    }
}

// Each input is read without error, so the status stays 0 and only a warning on stderr names why
// nothing was found.
TEST_F(CommandLines, AFileWithoutTelemetryIsNamedWithTheLikelyReason) {
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        std::string reason;
    };
    // An empty file, plain text, a few bytes that are no KISS frames, and a capture of time frames
    // only.
    ws.put("empty.kss", "");
    ws.put("notes.txt", "a shopping list\nmilk\n");
    ws.put("noise.bin", std::string("\x7f\x01\x02\x03\xff\xfe", 6));
    ws.put("times.kss", test::kissTimeFrame(FIRST_MILLIS));
    // The program itself writes own.csv and mission.db, so these inputs are genuine outputs of it.
    ASSERT_EQ(ws.run({"--csv=own.csv", "pass.kss"}).status, 0);
    ASSERT_EQ(ws.run({"--archive=mission.db", "pass.kss"}).status, 0);
    // The SatNOGS export from SetUp, not own.csv, is the base for the milliseconds file.
    const std::string exportLines = readWhole(ws.at("pass.csv"));
    std::string withMilliseconds;
    for (std::size_t start = 0; start < exportLines.size();) {
        // end is one past the line's newline; the min keeps a last line without a newline ending
        // at the string's end. For a 30-character line plus newline starting at 0, end is 31.
        const std::size_t end = std::min(exportLines.find('\n', start), exportLines.size() - 1) + 1;
        // The first 19 characters are the time; inserting .000 after them lengthens it, so that
        // 30-character line becomes 34 characters plus its newline.
        withMilliseconds += exportLines.substr(start, 19) + ".000" + exportLines.substr(start + 19, end - start - 19);
        start = end;
    }
    ws.put("milliseconds.csv", withMilliseconds);
    const Case cases[] = {
        {"an empty file", {"empty.kss"}, "empty.kss: no telemetry frame: the file is empty"},
        {"a SatNOGS export read as KISS", {"--kiss", "pass.csv"}, "it looks like a SatNOGS CSV export: read it with --satnogs"},
        {"a KISS capture read as an export", {"--satnogs", "pass.kss"}, "it looks like a KISS capture: read it with --kiss"},
        {"a capture of time frames alone", {"times.kss"}, "its KISS frames hold no telemetry frame"},
        {"text read as KISS", {"notes.txt"}, "it is text, not a KISS capture"},
        {"noise read as KISS", {"noise.bin"}, "no KISS frame in it: noise, or not a capture"},
        {"an export with times of milliseconds", {"milliseconds.csv"},
         "milliseconds.csv: no telemetry frame: its lines hold frames after a time that is not 19 characters long"},
        {"an export of this program read back", {"own.csv"},
         "own.csv: no telemetry frame: it is a CSV export of skarna-decode or skarna-viewer, not a capture"},
        {"a mission archive named as a capture", {"mission.db"},
         "mission.db: no telemetry frame: it is a mission archive (or another database), not a capture: name it with "
         "--archive"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ws.run(c.arguments);
        EXPECT_EQ(outcome.status, 0);  // the file was read
        // Every case must print a warning with the program's prefix, beyond the case-specific
        // reason below.
        EXPECT_TRUE(holds(outcome.err, "skarna-decode: warning: ")) << outcome.err;
        EXPECT_TRUE(holds(outcome.err, c.reason)) << outcome.err;
    }
}

}  // namespace
}  // namespace skarna
