#include "app/cli/StopSignals.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace skarna::cli {
namespace {

// One set of handlers per process; the pipe's write end is all a handler touches.
int stopPipe[2] = {-1, -1};
volatile std::sig_atomic_t stopSignal = 0;
struct sigaction earlierInt {};
struct sigaction earlierTerm {};

extern "C" void askStop(int signal) {
    const int savedErrno = errno;
    stopSignal = signal;
    const char byte = 1;
    // A full pipe already says that a stop was asked.
    [[maybe_unused]] const ssize_t written = ::write(stopPipe[1], &byte, 1);
    errno = savedErrno;
}

// The first signal asks; the handler then gives way to the default, so a
// second signal ends the program at once.
void listen(struct sigaction* earlierIntAction, struct sigaction* earlierTermAction) {
    struct sigaction action {};
    action.sa_handler = askStop;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    ::sigaction(SIGINT, &action, earlierIntAction);
    ::sigaction(SIGTERM, &action, earlierTermAction);
}

}  // namespace

StopSignals::StopSignals() {
    stopSignal = 0;
    if (::pipe2(stopPipe, O_CLOEXEC | O_NONBLOCK) != 0) stopPipe[0] = stopPipe[1] = -1;
    listen(&earlierInt, &earlierTerm);
}

void StopSignals::listenAgain() {
    char bytes[16];
    while (stopPipe[0] >= 0 && ::read(stopPipe[0], bytes, sizeof bytes) > 0) {
    }
    stopSignal = 0;
    listen(nullptr, nullptr);
}

StopSignals::~StopSignals() {
    ::sigaction(SIGINT, &earlierInt, nullptr);
    ::sigaction(SIGTERM, &earlierTerm, nullptr);
    for (int& end : stopPipe) {
        if (end >= 0) ::close(end);
        end = -1;
    }
}

int StopSignals::fd() const { return stopPipe[0]; }

bool StopSignals::stopAsked() const { return stopSignal != 0; }

const char* StopSignals::signalName() const {
    switch (stopSignal) {
    case SIGINT: return "SIGINT";
    case SIGTERM: return "SIGTERM";
    default: return "a signal";
    }
}

}  // namespace skarna::cli
