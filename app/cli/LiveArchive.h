#pragma once

#include <cstdio>
#include <functional>
#include <memory>
#include <string>

#include "intake/CaptureKind.h"

namespace skarna {
class ArchiveFrameSink;
class ArchiveWriter;
class LivePass;
class MissionArchive;
}  // namespace skarna

namespace skarna::cli {

class StopSignals;

// --archive with --connect or --follow: every telemetry frame of the pass is
// added to the mission archive as it arrives, stored in the window's store or
// not. What arrived is committed at least once a second (and whenever the
// source goes quiet), so that a crash or power cut loses at most the last
// second. While another program holds the archive (a long import), the
// frames wait in memory and are written once it lets go, without holding the
// pass up; both are said on stderr. A failing archive is said once on stderr
// and the pass goes on without it.
class LiveArchive {
public:
    LiveArchive();
    ~LiveArchive();
    LiveArchive(const LiveArchive&) = delete;
    LiveArchive& operator=(const LiveArchive&) = delete;

    // Opens (or creates) the archive and shows the pass's frames to it.
    // False, with the reason on stderr, when it cannot be opened for writing.
    bool open(const std::string& path, LivePass& pass);
    bool isOpen() const { return writer_ != nullptr; }
    // The frames that follow come from this source (a server's address, a file's name).
    void beginSource(const std::string& source);
    // Imports a capture file read before the pass follows another (--follow A B).
    void importFile(const std::string& path, CaptureKind kind);
    // Commits what is open once it has been open for a second.
    void commitIfDue();
    // The pass has ended: commits and prints what the archive gained on `out`.
    // Frames still waiting for another program to let go of the archive are
    // waited for as long as it takes, which stderr says, until a stop signal
    // (also after one that ended the pass); they are then named as not
    // archived. True when every frame with a time was archived.
    bool finish(std::FILE* out, StopSignals& signals);

private:
    void sayFailure(const std::string& reason);
    void writeWaitingFrames();
    void writeWaitingFramesAtTheEnd(StopSignals& signals);
    void sayFreeAgain();

    std::string path_;
    std::unique_ptr<MissionArchive> archive_;
    std::unique_ptr<ArchiveWriter> writer_;
    std::unique_ptr<ArchiveFrameSink> sink_;
    long long importedWithoutTime_ = 0;
    int filesNotImported_ = 0;  // files read before the followed one that the archive did not take
    bool failed_ = false;
    bool passEnded_ = false;
    bool waitingSaid_ = false;  // stderr has said that frames wait for the archive
    bool leftOutSaid_ = false;  // stderr has said that frames are left out of it
};

}  // namespace skarna::cli
