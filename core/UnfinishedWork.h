#pragma once

#include <csignal>
#include <string>

namespace skarna {

// Work under way that a stop signal would cut short: the temporary file it
// writes and what the stop leaves undone ("nothing written to out.csv"). The
// program's handler of SIGINT and SIGTERM removes those files and says so
// before the signal ends the process; without such a handler (the window)
// nothing reads the entries. An entry lasts from its making until finish() or
// its end; a file renamed into place must finish its entry (under a
// StopSignalHold, so that no signal falls between the two).
class UnfinishedWork {
public:
    explicit UnfinishedWork(std::string undone, std::string temporaryFile = {});
    ~UnfinishedWork();
    UnfinishedWork(const UnfinishedWork&) = delete;
    UnfinishedWork& operator=(const UnfinishedWork&) = delete;

    void finish();

    // For the signal handler: they only unlink and write.
    // Removes the temporary file of every entry.
    static void removeTemporaryFiles();
    // Writes "; " and the undone text of each entry to the descriptor.
    static void writeUndone(int descriptor);

private:
    int slot_ = -1;  // -1: not entered (finished, or more entries than slots)
};

// Keeps SIGINT and SIGTERM waiting from hold() until release() or the end of
// the hold, so that a step and what is said of it happen together (an import
// committed and its line printed): a signal that comes meanwhile is handled
// at the release.
class StopSignalHold {
public:
    StopSignalHold() = default;
    ~StopSignalHold();
    StopSignalHold(const StopSignalHold&) = delete;
    StopSignalHold& operator=(const StopSignalHold&) = delete;

    void hold();
    void release();

private:
    bool held_ = false;
    sigset_t earlier_{};  // the thread's signal mask before the hold
};

}  // namespace skarna
