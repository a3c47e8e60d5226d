// SIGINT and SIGTERM outside a live pass end the program at once, but leave no
// temporary file behind, say what was stopped, and lose no line of what was done.

#include <gtest/gtest.h>

#include <fcntl.h>
#include <optional>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "app/cli/InterruptedRun.h"
#include "cli/CliWorkspace.h"
#include "core/UnfinishedWork.h"
#include "export/ExportFile.h"

namespace skarna {
namespace {

// The status of a process that a signal ended, as the shell gives it (128 +
// the signal's number); -1 when it ended otherwise.
int statusBySignal(int status) { return WIFSIGNALED(status) ? 128 + WTERMSIG(status) : -1; }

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
            const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (errFile < 0 || ::dup2(errFile, STDERR_FILENO) < 0 || ::chdir(folder.path().c_str()) != 0) ::_exit(2);
            cli::endRunOnStopSignals();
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
        const int errFile = ::open(err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        if (errFile < 0 || ::dup2(errFile, STDERR_FILENO) < 0) ::_exit(2);
        cli::endRunOnStopSignals();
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

}  // namespace
}  // namespace skarna
