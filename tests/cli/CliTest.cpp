/*
 * Tests the command line outside archive mode: usage errors, empty batches, the help text and how
 * it matches the manual page and the bash completion, summaries, output naming, reader choice and
 * --show. Each test fills a Workspace with captures built by the CliCaptures helpers, runs the
 * program, and checks the exit status, both output streams and the files left behind. holdsLine
 * matches whole lines of output, namesOption finds an option as a whole word, and completionAfter
 * runs the completion script in bash with its helpers stubbed out.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <vector>

#include "cli/CliCaptures.h"
#include "cli/CliWorkspace.h"
#include "intake/KissTimeText.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::Outcome;
using test::readWhole;
using test::Workspace;
using test::FIRST_MILLIS;
using test::kissCapture;
using test::satnogsLine;

// Prepending a newline lets the first line match too. The line must be followed by a newline, so
// it matches a whole line rather than a line's start, and a last line without a newline never
// matches.
bool holdsLine(const std::string& text, const std::string& line) {
    return ("\n" + text).find("\n" + line + "\n") != std::string::npos;
}

// Every case must exit with 2, print nothing on standard output, name the program on standard
// error, and leave every input untouched with no output created.
TEST(Cli, UsageErrorsExitWithTwoAndWriteNothing) {
    Workspace ws;
    const std::string capture = ws.put("pass.kss", kissCapture(FIRST_MILLIS, {64}));
    const std::string earlier = ws.put("earlier.csv", satnogsLine(16));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
    };
    const Case cases[] = {
        {"no arguments", {}},
        {"options but no file", {"--tlm"}},
        {"an unknown option", {"--bogus", capture}},
        {"a channel beyond 128", {"--show", "129:1", "--tlm", capture}},
        {"--show without a record number", {"--show", "5", "--tlm", capture}},
        {"--show with a negative record", {"--show=5:-1", "--tlm", capture}},
        {"both readers forced", {"--kiss", "--satnogs", "--tlm", capture}},
        {"a value for an option that takes none", {"--kiss=yes", capture}},
        {"an empty PATH", {"--csv=", capture}},
        {"an empty PATH as a separate word", {"--tlm", "", capture}},
        {"a decimal separator other than . and ,", {"--decimal=;", "--tlm", "--", capture}},
        {"--decimal at the end without its value", {capture, "--decimal"}},
        {"a separate PATH that is a SatNOGS export", {"--csv", earlier, capture}},
        {"a separate PATH that is a KISS capture (once: read it)", {"--tlm", "--csv", capture}},
        {"standard input beside another file", {"-", capture}},
        {"standard input twice", {"-", "-"}},
        {"an output beside standard input, which has no folder", {"--tlm", "--", "-"}},
        {"both outputs on standard output", {"--csv=-", "--tlm", "/dev/stdout", capture}},
        {"two outputs into one file, whose second would leave nothing of the first",
         {"--csv=out.tlm", "--tlm=out.tlm", capture}},
        {"two outputs into one file by two names", {"--csv=./out.tlm", "--tlm", "out.tlm", "--", capture}},
        // The harness sends standard output into the workspace's .stdout.
        {"standard output redirected into the file another output replaces", {"--csv=.stdout", "--tlm=-", capture}},
        {"a FILE beside --connect", {"--connect", "127.0.0.1:8100", "--tlm=out.tlm", capture}},
        {"--connect without a port", {"--connect", "127.0.0.1", "--tlm=out.tlm"}},
        {"an IPv6 address without brackets", {"--connect=::1:8100", "--tlm=out.tlm"}},
        {"an output without PATH beside --connect", {"--connect", "127.0.0.1:8100", "--tlm"}},
        {"--connect and --follow together", {"--connect", "127.0.0.1:8100", "--follow", capture}},
        {"--reconnect without --connect", {"--reconnect", "--tlm", "--", capture}},
        {"--quiet without a live pass", {"--quiet", "--tlm", "--", capture}},
        {"standard input followed", {"--follow", "--tlm=out.tlm", "-"}},
        {"--follow without FILE", {"--follow", "--tlm=out.tlm"}},
        {"an output PATH that names a FILE being read", {"--tlm=pass.kss", "--", capture}},
        {"an output PATH that is a link to a FILE being read", {"--csv=link.csv", "--", capture}},
        {"a followed FILE named as an output", {"--follow", "--csv=" + capture, capture}},
        {"standard output redirected into a FILE being read", {"--csv=-", "--", ".stdout"}},
        {"an output naming the archive of a live pass", {"--follow", "--archive", "m.db", "--tlm=./m.db", capture}},
        {"an output naming the archive of a period", {"--archive", "m.db", "--csv=m.db"}},
        {"line protocol into the archive", {"--archive", "m.db", "--influx", "m.db"}},
    };
    // The link must exist before the runs, because one case names link.csv, which points to the
    // capture being read.
    std::filesystem::create_symlink(capture, ws.at("link.csv"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ws.run(c.arguments);
        EXPECT_EQ(outcome.status, 2);
        EXPECT_EQ(outcome.out, "");
        EXPECT_NE(outcome.err.find("skarna-decode: "), std::string::npos);
        EXPECT_FALSE(ws.has("pass.tlm"));
        EXPECT_FALSE(ws.has("out.tlm"));
        EXPECT_EQ(readWhole(earlier), satnogsLine(16));
        EXPECT_EQ(readWhole(capture), kissCapture(FIRST_MILLIS, {64}));
        EXPECT_FALSE(ws.has("m.db"));
    }
    // The harness redirects standard input from the workspace's .stdin.
    const Outcome intoStandardInput = ws.run({"--csv=.stdin", "-"}, test::redirectedFile(kissCapture(FIRST_MILLIS, {64})));
    EXPECT_EQ(intoStandardInput.status, 2) << intoStandardInput.err;
    EXPECT_NE(intoStandardInput.err.find("the file standard input reads"), std::string::npos) << intoStandardInput.err;
}

// An output over a good earlier file, when the batch gave nothing (an empty
// capture, or the wrong reader forced), would leave an empty file in its
// place. Standard output and devices replace nothing and get the empty export.
TEST(Cli, WithNoRecordsNoFileIsWritten) {
    // Status 1 where a real file would be created or replaced. Status 0 for standard output, which
    // gets the CSV header, and for /dev/null. The kept files never change and new.csv never
    // appears.
    Workspace ws;
    ws.put("empty.kss", "");
    ws.put("sat.csv", satnogsLine(16));
    const std::string earlierExport = "time;\r\nan earlier record\r\n";
    ws.put("kept.csv", earlierExport);
    ws.put("kept.tlm", "an earlier report");
    const struct {
        std::vector<std::string> arguments;
        int status;
        bool headerOnStandardOutput;
    } cases[] = {
        {{"--csv=kept.csv", "--tlm=kept.tlm", "empty.kss"}, 1, false},
        {{"--kiss", "--csv=kept.csv", "--tlm=kept.tlm", "sat.csv"}, 1, false},
        {{"--csv=new.csv", "empty.kss"}, 1, false},
        {{"--csv=-", "empty.kss"}, 0, true},
        {{"--csv=/dev/null", "--tlm=/dev/null", "empty.kss"}, 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments.front());
        const Outcome outcome = ws.run(c.arguments);
        EXPECT_EQ(outcome.status, c.status) << outcome.err;
        EXPECT_EQ(outcome.err.find("nothing to write, no records are loaded") != std::string::npos, c.status == 1)
            << outcome.err;
        EXPECT_EQ(outcome.out.rfind("time;", 0) == 0, c.headerOnStandardOutput) << outcome.out;
        EXPECT_EQ(readWhole(ws.at("kept.csv")), earlierExport);
        EXPECT_EQ(readWhole(ws.at("kept.tlm")), "an earlier report");
        EXPECT_FALSE(ws.has("new.csv"));
    }
    // A FIFO's reader gets the header and the end, not a wait without end.
    ASSERT_EQ(::mkfifo(ws.at("out.fifo").c_str(), 0600), 0);
    const int reader = ::open(ws.at("out.fifo").c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    const Outcome toFifo = ws.run({"--csv=out.fifo", "empty.kss"});
    std::string received;
    char buffer[4096];
    for (ssize_t n; (n = ::read(reader, buffer, sizeof buffer)) > 0;) received.append(buffer, static_cast<std::size_t>(n));
    ::close(reader);
    EXPECT_EQ(toFifo.status, 0) << toFifo.err;
    EXPECT_EQ(received.rfind("time;", 0), 0u) << received;
}

// The help starts with the usage line, lists each form checked below, and writes nothing to
// standard error.
TEST(Cli, HelpExplainsTheUsage) {
    Workspace ws;
    const Outcome outcome = ws.run({"--help"});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_EQ(outcome.out.rfind("Usage: skarna-decode [OPTION]... FILE...\n", 0), 0u);
    for (const char* form : {"--csv [PATH], --csv=PATH", "--show CH:N, --show=CH:N", "--decimal SEP, --decimal=SEP",
                             "--utf8", "--version", "--connect HOST:PORT, --connect=HOST:PORT", "--reconnect",
                             "--follow", "-q, --quiet", "Exit status:"}) {
        EXPECT_NE(outcome.out.find(form), std::string::npos) << form;
    }
    EXPECT_EQ(outcome.err, "");
}

// The word stands in the text, not as the start of a longer option.
bool namesOption(const std::string& text, const std::string& option) {
    // Worked example: in "--csvx --csv=", the first "--csv" is followed by 'x' and is skipped. The
    // search resumes one character on and finds the second, followed by '=', so the result is
    // true.
    for (std::size_t at = text.find(option); at != std::string::npos; at = text.find(option, at + 1)) {
        const std::size_t end = at + option.size();
        if (end == text.size() || std::string(" \n\t'=").find(text[end]) != std::string::npos) return true;
    }
    return false;
}

// Each option that --help lists, the manual page and the bash completion know too.
TEST(Cli, TheManualPageAndTheCompletionKnowEveryOption) {
    Workspace ws;
    const std::string help = ws.run({"--help"}).out;
    const std::string manual = readWhole(std::string(SKARNA_SOURCE_DIR) + "/data/man/skarna-decode.1.in");
    const std::string completion = readWhole(std::string(SKARNA_SOURCE_DIR) + "/data/completion/skarna-decode");
    ASSERT_FALSE(manual.empty());
    ASSERT_FALSE(completion.empty());
    std::vector<std::string> options;
    // Only lines starting with two spaces are read. The option must begin 3 characters after the
    // newline ("  --x") or 7 after it ("  -h, --x"), and its name ends at a space, comma, '=', '['
    // or newline.
    for (std::size_t at = help.find("\n  "); at != std::string::npos; at = help.find("\n  ", at + 1)) {
        const std::size_t start = help.find("--", at);
        const std::size_t end = help.find_first_of(" ,=[\n", start);
        if (start == at + 3 || start == at + 7) options.push_back(help.substr(start, end - start));  // "  --x" or "  -h, --x"
    }
    ASSERT_GE(options.size(), 9u) << help;
    for (const std::string& option : options) {
        std::string escaped;
        // The manual page writes each hyphen as "\-", so the option is escaped before it is
        // searched for there.
        for (const char c : option) escaped += c == '-' ? std::string("\\-") : std::string(1, c);
        EXPECT_TRUE(namesOption(manual, escaped)) << option << " is not in the manual page";
        EXPECT_TRUE(namesOption(completion, option)) << option << " is not in the completion";
    }
}

// What the bash completion offers after the words typed so far, with the
// bash-completion helpers it calls standing in: "<files>" where it would list
// any file, "<files PATTERN>" where only those names.
std::string completionAfter(const std::string& words) {
    // The script stubs the bash-completion helpers, sources the completion file, and makes the
    // last typed word the current one. It then calls _skarna_decode and prints COMPREPLY joined by
    // spaces.
    const std::string script =
        "_init_completion() { cur=${COMP_WORDS[COMP_CWORD]}; prev=${COMP_WORDS[COMP_CWORD-1]};"
        " words=(\"${COMP_WORDS[@]}\"); cword=$COMP_CWORD; };"
        "_filedir() { COMPREPLY=(\"<files${1:+ $1}>\"); }; compopt() { :; }; complete() { :; };"
        "source '" + std::string(SKARNA_SOURCE_DIR) + "/data/completion/skarna-decode';"
        "COMP_WORDS=(skarna-decode " + words + "); COMP_CWORD=$(( ${#COMP_WORDS[@]} - 1 ));"
        "COMPREPLY=(); _skarna_decode; printf '%s' \"${COMPREPLY[*]}\"";
    // The quoted EOF keeps the outer shell from expanding the script. Standard error is merged in,
    // so a bash error appears in the result and fails the comparison.
    std::FILE* bash = ::popen(("bash 2>&1 <<'EOF'\n" + script + "\nEOF").c_str(), "r");
    std::string offered;
    char buffer[256];
    // If popen fails, the loop is skipped and the result is empty.
    for (std::size_t n; bash && (n = std::fread(buffer, 1, sizeof buffer, bash)) > 0;) offered.append(buffer, n);
    if (bash) ::pclose(bash);
    return offered;
}

// "''" stands for an empty current word. An expected "" means nothing is offered, as after options
// whose values are times, records or addresses.
TEST(Cli, TheCompletionOffersWhatEachOptionTakes) {
    const struct {
        const char* words;
        const char* offered;
    } cases[] = {
        {"''", "<files @(kss|csv)>"},
        {"--kiss ''", "<files>"},
        {"--csv ''", "<files>"},
        {"--archive ''", "<files>"},
        {"--influx ''", "<files>"},
        {"--archive=m", "<files>"},
        {"--influx=o", "<files>"},
        {"--from ''", ""},
        {"--to 2026", ""},
        {"--from=2026", ""},
        {"--show ''", ""},
        {"--connect=127", ""},
        {"--decimal ''", ". ,"},
        {"--fr", "--from --from="},
        {"--ar", "--archive --archive="},
        {"-q", "-q"},
        {"-h", "-h"},
    };
    for (const auto& c : cases) EXPECT_EQ(completionAfter(c.words), c.offered) << c.words;
}

// A capture without time frames gives records without a time; the summary
// once showed an empty time as if the line had been cut off.
TEST(Cli, ASummaryNamesRecordsWithoutATime) {
    // untimed.kss has no time frame at all. timed-later.kss has an untimed frame before a timed
    // one, so only its first record lacks a time.
    Workspace ws;
    const std::string untimed = test::kissTelemetryFrame(test::TelemetryFrame{}.dataType(7));
    ws.put("untimed.kss", untimed + untimed);
    ws.put("timed-later.kss", untimed + kissCapture(FIRST_MILLIS, {64}));
    struct Case {
        const char* file;
        std::string first;
        std::string last;
    };
    for (const Case& c : {Case{"untimed.kss", "(no time)", "(no time)"},
                          Case{"timed-later.kss", "(no time)", kissTimeText(FIRST_MILLIS)}}) {
        const Outcome outcome = ws.run({ws.at(c.file)});
        EXPECT_EQ(outcome.status, 0) << c.file;
        EXPECT_TRUE(holdsLine(outcome.out, "first beacon time: " + c.first)) << outcome.out;
        EXPECT_TRUE(holdsLine(outcome.out, "last beacon time: " + c.last)) << outcome.out;
    }
}

// b.kss starts 60 s later with two frames, at plus 60 s and plus 61 s. The missing file is
// reported but still leaves status 0, and "2 of 3" counts it as unread.
TEST(Cli, LoadsABatchPrintsTheSummaryAndWritesBothOutputs) {
    Workspace ws;
    ws.put("b.kss", kissCapture(FIRST_MILLIS + 60'000, {32, 16}));
    ws.put("A.kss", kissCapture(FIRST_MILLIS, {64}));
    const Outcome outcome = ws.run({"--tlm", "--csv", "--", ws.at("b.kss"), ws.at("missing.kss"), ws.at("A.kss")});

    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(holdsLine(outcome.out, "files read: 2 of 3")) << outcome.out;
    EXPECT_TRUE(holdsLine(outcome.out, "beacon records: 3"));
    EXPECT_TRUE(holdsLine(outcome.out, "EPS records: 0"));
    EXPECT_TRUE(holdsLine(outcome.out, "OBC records: 0"));
    // A.kss is read first, b.kss last.
    EXPECT_TRUE(holdsLine(outcome.out, "first beacon time: " + kissTimeText(FIRST_MILLIS)));
    EXPECT_TRUE(holdsLine(outcome.out, "last beacon time: " + kissTimeText(FIRST_MILLIS + 61'000)));
    EXPECT_TRUE(holdsLine(outcome.out, "section listing lines: 0"));
    EXPECT_TRUE(holdsLine(outcome.out, "frames not stored: 0"));
    // The outputs are named after the last file that was read.
    EXPECT_TRUE(holdsLine(outcome.out, ws.at("b.tlm") + " has been written"));
    EXPECT_TRUE(holdsLine(outcome.out, ws.at("b.csv") + " has been written"));
    EXPECT_TRUE(ws.has("b.tlm"));
    EXPECT_TRUE(ws.has("b.csv"));
    EXPECT_FALSE(ws.has("missing.tlm"));

    EXPECT_NE(outcome.err.find("cannot read " + ws.at("missing.kss") + ": No such file or directory\n"), std::string::npos);
    EXPECT_EQ(outcome.err.find('\r'), std::string::npos);  // no progress line on a file
}

// Only the failing output makes the status 1; the CSV beside the capture is still written.
TEST(Cli, AnOutputThatCannotBeWrittenExitsWithOne) {
    Workspace ws;
    const std::string capture = ws.put("pass.kss", kissCapture(FIRST_MILLIS, {64}));
    const Outcome outcome = ws.run({capture, "--tlm=" + ws.at("no/such/folder/x.tlm"), "--csv"});
    EXPECT_EQ(outcome.status, 1);
    // The reason goes to stderr; stdout tells only what was written.
    EXPECT_TRUE(holdsLine(outcome.err, "skarna-decode: cannot write " + ws.at("no/such/folder/x.tlm") +
                                           ": No such file or directory")) << outcome.err;
    EXPECT_EQ(outcome.out.find("x.tlm"), std::string::npos) << outcome.out;
    EXPECT_TRUE(holdsLine(outcome.out, ws.at("pass.csv") + " has been written"));
}

// The extension is matched without regard to case. A forced --kiss finds no beacon in an export,
// and --satnogs reads a .txt name as an export.
TEST(Cli, TheReaderFollowsTheExtensionUnlessForced) {
    Workspace ws;
    const std::string csv = ws.put("pass.CSV", satnogsLine(64) + satnogsLine(0));
    struct Case {
        const char* name;
        std::vector<std::string> arguments;
        const char* beacons;
    };
    const Case cases[] = {
        {".CSV is a SatNOGS export", {csv}, "beacon records: 2"},
        {"--kiss reads it as a KISS capture", {"--kiss", csv}, "beacon records: 0"},
        {"--satnogs reads any name as an export", {"--satnogs", ws.put("pass.txt", satnogsLine(16))}, "beacon records: 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Outcome outcome = ws.run(c.arguments);
        EXPECT_EQ(outcome.status, 0);
        EXPECT_TRUE(holdsLine(outcome.out, c.beacons)) << outcome.out;
    }
}

// Captures and exports named together were once refused as a mix; they load as
// one batch, each file with the reader of its kind, in the order of their names.
TEST(Cli, CapturesOfBothKindsLoadAsOneBatch) {
    // The export is named first on the command line, yet the capture's rows come first, following
    // the sorted names.
    Workspace ws;
    const std::string capture = ws.put("a-pass.kss", kissCapture(FIRST_MILLIS, {64, 0}));
    const std::string csv = ws.put("b-pass.csv", satnogsLine(16));
    const Outcome outcome = ws.run({"--csv=" + ws.at("out.csv"), csv, capture});
    EXPECT_EQ(outcome.status, 0) << outcome.err;
    EXPECT_TRUE(holdsLine(outcome.out, "beacon records: 3")) << outcome.out;
    EXPECT_TRUE(holdsLine(outcome.out, "first beacon time: " + kissTimeText(FIRST_MILLIS))) << outcome.out;
    const std::string exported = readWhole(ws.at("out.csv"));
    // The export's rows follow the batch: the capture's two frames, then the export's one.
    const std::size_t firstRow = exported.find("\r\n") + 2;
    EXPECT_EQ(exported.compare(firstRow, kissTimeText(FIRST_MILLIS).size(), kissTimeText(FIRST_MILLIS)), 0);
    EXPECT_NE(exported.find("\r\n2020-11-26 18:31:56;"), std::string::npos);
}

TEST(Cli, TheExportOfASatnogsExportGoesBesideIt) {
    Workspace ws;
    const std::string csv = ws.put("pass.csv", satnogsLine(64));
    const Outcome outcome = ws.run({"--csv", "--", csv});
    EXPECT_EQ(outcome.status, 0);
    EXPECT_TRUE(holdsLine(outcome.out, ws.at("pass-export.csv") + " has been written")) << outcome.out;
    EXPECT_EQ(readWhole(csv), satnogsLine(64));
}

// The capture has three records. --show=CH:N picks record N for the report, a number past the
// count gives the last record, and when --show is given twice the last one decides.
TEST(Cli, ShowPicksTheRecordThatTheReportHolds) {
    struct Case {
        const char* name;
        std::vector<std::string> shows;
        const char* txPaVolt;  // the value of channel 5 in the report
    };
    const Case cases[] = {
        {"after a load the first record shows", {}, "2.20"},
        {"the second record", {"--show", "5:2"}, "3.65"},
        {"a record beyond the count gives the last", {"--show=5:99"}, "3.00"},
        {"shows apply in order", {"--show", "5:3", "--show", "0:1"}, "2.20"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Workspace ws;
        const std::string capture = ws.put("pass.kss", kissCapture(FIRST_MILLIS, {64, 0, 16}));
        std::vector<std::string> arguments = c.shows;
        arguments.push_back(capture);
        arguments.push_back("--tlm");
        const Outcome outcome = ws.run(arguments);
        ASSERT_EQ(outcome.status, 0) << outcome.err;
        const std::string report = readWhole(ws.at("pass.tlm"));
        const std::size_t line = report.find("TX PA Volt");
        ASSERT_NE(line, std::string::npos);
        // The value column starts 20 characters after "TX PA Volt" and is padded with spaces to 10
        // characters.
        EXPECT_EQ(report.substr(line + 20, 10), std::string(c.txPaVolt) + std::string(10 - std::strlen(c.txPaVolt), ' '));
    }
}

}  // namespace
}  // namespace skarna
