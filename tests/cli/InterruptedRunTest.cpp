// SIGINT and SIGTERM outside a live pass end the program at once, but leave no
// temporary file behind, say what was stopped, and lose no line of what was done.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/cli/InterruptedRun.h"
#include "cli/LivePeers.h"
#include "core/UnfinishedWork.h"
#include "export/ExportFile.h"
#include "support/TestFrames.h"

namespace skarna {
namespace {

using test::Workspace;

// The status of a process that a signal ended, as the shell gives it (128 +
// the signal's number); -1 when it ended otherwise.
int statusBySignal(int status) { return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1; }

// In a child process: its stderr into the file and the program's handlers of
// SIGINT and SIGTERM in place; a child that cannot ends with status 2.
void redirectStderrAndEndRunOnStopSignals(const std::string& errPath) {
    const int errFile = ::open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    if (errFile < 0 || ::dup2(errFile, STDERR_FILENO) < 0) ::_exit(2);
    cli::endRunOnStopSignals();
}

TEST(InterruptedRun, ASignalDuringAnExportRemovesItsTemporaryFileAndSaysNothingWasWritten) {
    struct Case {
        const char* name;
        int signal;
        bool earlierExport;  // an export of that name is there already
        bool exporting;      // the signal comes while the export is written
        const char* says;
    };
    const Case cases[] = {
        {"SIGINT while replacing an earlier export", SIGINT, true, true,
         "skarna-decode: stopped by SIGINT; nothing written to out.csv\n"},
        {"SIGTERM while writing a new export", SIGTERM, false, true,
         "skarna-decode: stopped by SIGTERM; nothing written to out.csv\n"},
        {"SIGINT with no file being written", SIGINT, false, false, "skarna-decode: stopped by SIGINT\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempFolder folder("skarna-interrupted");
        if (c.earlierExport) folder.put("out.csv", "earlier export\r\n");
        const std::string err = folder.at("stderr.txt");
        std::fflush(nullptr);
        const pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            if (::chdir(folder.path().c_str()) != 0) ::_exit(2);
            redirectStderrAndEndRunOnStopSignals(err);
            std::optional<ReplacingFile> file;
            if (c.exporting) {
                file.emplace("out.csv");
                file->write(std::string(100'000, 'x'));
            }
            ::kill(::getpid(), c.signal);
            ::_exit(0);  // not reached: the signal ends the process
        }
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_EQ(statusBySignal(status), 128 + c.signal);
        EXPECT_EQ(test::readWhole(err), c.says);
        const std::vector<std::string> left =
            c.earlierExport ? std::vector<std::string>{"out.csv", "stderr.txt"} : std::vector<std::string>{"stderr.txt"};
        EXPECT_EQ(folder.names(), left);
        if (c.earlierExport) {
            EXPECT_EQ(test::readWhole(folder.at("out.csv")), "earlier export\r\n");
        }
    }
}

TEST(InterruptedRun, ASignalHeldByAStepIsHandledWhenTheStepIsDoneAndSaid) {
    test::TempFolder folder("skarna-interrupted");
    const std::string err = folder.at("stderr.txt");
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        redirectStderrAndEndRunOnStopSignals(err);
        StopSignalHold hold;
        {
            UnfinishedWork work("the import of f.kss rolled back");
            hold.hold();
            ::kill(::getpid(), SIGTERM);
            work.finish();  // the step is done: the signal must not say otherwise
            [[maybe_unused]] const ssize_t said = ::write(STDERR_FILENO, "f.kss: archived\n", 16);
        }
        hold.release();
        ::_exit(0);  // not reached
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_EQ(statusBySignal(status), 128 + SIGTERM);
    EXPECT_EQ(test::readWhole(err), "f.kss: archived\nskarna-decode: stopped by SIGTERM\n");
}

// Frames first to first + count - 1, one a second.
std::string kissPass(int first, int count) {
    constexpr std::uint64_t PASS_START_MS = 1'795'945'260'000;  // 2026-11-29 09:41:00 UTC
    std::string bytes;
    for (int n = first; n < first + count; ++n) {
        const auto frame = test::TelemetryFrame{}.dataType(7).at(18, {static_cast<std::uint8_t>(n), 0});
        bytes += test::kissTimeFrame(PASS_START_MS + 1000ULL * static_cast<unsigned>(n)) + test::kissTelemetryFrame(frame);
    }
    return bytes;
}

// Whether the process is blocked writing to its standard error.
bool writingToStandardError(pid_t pid) {
    const std::string call = test::readWhole("/proc/" + std::to_string(pid) + "/syscall");
    return call.rfind(std::to_string(SYS_write) + " 0x2 ", 0) == 0;
}

TEST(InterruptedRun, AnImportStoppedBySignalKeepsTheLinesOfTheFilesItArchived) {
    Workspace ws;
    ws.put("f1.kss", kissPass(0, 3));
    ws.put("f2.kss", kissPass(3, 3));
    ws.put("f3.kss", kissPass(6, 3));
    // Standard error is a full pipe, so that the program stops at its first
    // message (the missing file, after f1 and f2 are archived) until the
    // test reads the pipe; the signal comes meanwhile.
    int errPipe[2] = {-1, -1};
    ASSERT_EQ(::pipe2(errPipe, O_CLOEXEC), 0);
    ::fcntl(errPipe[1], F_SETFL, O_NONBLOCK);
    const std::string filler(4096, '.');
    std::size_t filled = 0;
    for (ssize_t put = 0; (put = ::write(errPipe[1], filler.data(), filler.size())) > 0;) filled += static_cast<std::size_t>(put);
    ::fcntl(errPipe[1], F_SETFL, 0);
    const pid_t pid = ws.spawn({}, {"--archive", "m.db", "f1.kss", "f2.kss", "missing.kss", "f3.kss"}, ws.at("out.txt"),
                               "/dev/fd/" + std::to_string(errPipe[1]), [](posix_spawn_file_actions_t& actions) {
                                   posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
                               });
    ASSERT_GT(pid, 0);
    ::close(errPipe[1]);
    const bool stalled = test::eventually([&] { return writingToStandardError(pid); });
    ::kill(pid, SIGINT);
    std::string err;
    char buffer[4096];
    for (ssize_t got = 0; (got = ::read(errPipe[0], buffer, sizeof buffer)) > 0;) err.append(buffer, static_cast<std::size_t>(got));
    ::close(errPipe[0]);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(stalled);
    err.erase(0, filled);

    EXPECT_EQ(statusBySignal(status), 128 + SIGINT) << err;
    EXPECT_EQ(test::readWhole(ws.at("out.txt")), "f1.kss: 3 frames, 3 new, 0 already archived; 3 receptions added\n"
                                                 "f2.kss: 3 frames, 3 new, 0 already archived; 3 receptions added\n");
    // The line the program was blocked on goes out when the test's reading
    // made room for it before the signal was taken; when the signal came
    // first, the stop ends the process in the middle of that write.
    const std::string stopped = "skarna-decode: stopped by SIGINT\n";
    EXPECT_TRUE(err == "skarna-decode: cannot read missing.kss: No such file or directory\n" + stopped || err == stopped)
        << err;
    for (const std::string& name : ws.names()) {
        EXPECT_TRUE(name.find(".new-") == std::string::npos && name.rfind(".m.db", 0) != 0) << name;
    }
    const test::Outcome archived = ws.run({"--archive", "m.db"});
    EXPECT_NE(archived.out.find("archive m.db: 6 frames"), std::string::npos) << archived.out << archived.err;
}

}  // namespace
}  // namespace skarna
