#pragma once

namespace skarna::cli {

// SIGINT and SIGTERM end a live pass in order: the first one asks the pass
// to stop (the outputs are finished and the summary printed), and a second
// one ends the program at once, as it would without this. A live pass waits
// on fd() beside its socket or file, so that a signal is seen at once
// whatever the pass is waiting for.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable once a stop has been asked for.
    int fd() const;
    bool stopAsked() const;
    // The signal that asked, for the message: "SIGINT", "SIGTERM".
    const char* signalName() const;
    // After a stop was asked and taken: the next signal asks again (instead
    // of ending the program at once), for a wait that a stop may cut short.
    void listenAgain();
};

}  // namespace skarna::cli
