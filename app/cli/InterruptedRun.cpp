#include "app/cli/InterruptedRun.h"

#include <csignal>
#include <cstddef>
#include <unistd.h>

#include "core/UnfinishedWork.h"

namespace skarna::cli {
namespace {

template <std::size_t N>
void say(const char (&text)[N]) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text, N - 1);
}

extern "C" void endRun(int signal) {
    UnfinishedWork::removeTemporaryFiles();
    if (signal == SIGINT) say("skarna-decode: stopped by SIGINT");
    else say("skarna-decode: stopped by SIGTERM");
    UnfinishedWork::writeUndone(STDERR_FILENO);
    say("\n");
    // The signal comes again once the handler returns, and ends the process
    // as if it had not been handled.
    struct sigaction byDefault {};
    byDefault.sa_handler = SIG_DFL;
    sigemptyset(&byDefault.sa_mask);
    ::sigaction(signal, &byDefault, nullptr);
    ::raise(signal);
}

}  // namespace

void endRunOnStopSignals() {
    struct sigaction action {};
    action.sa_handler = endRun;
    // One handler at a time: a SIGTERM that follows a SIGINT waits for it.
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    for (const int signal : {SIGINT, SIGTERM}) {
        // A signal ignored by whoever started the program (nohup, a
        // background job) stays ignored.
        struct sigaction earlier {};
        if (::sigaction(signal, nullptr, &earlier) == 0 && earlier.sa_handler == SIG_IGN) continue;
        ::sigaction(signal, &action, nullptr);
    }
}

}  // namespace skarna::cli
