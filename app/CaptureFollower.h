#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "app/FollowedFile.h"
#include "intake/CaptureKind.h"
#include "intake/CaptureLook.h"

namespace skarna {

class LivePass;

// A capture file followed during a pass (skarna-decode --follow, the window's
// File > Follow Capture File): each look reads what was appended into the
// pass. A recorder starts each pass in a new file of the same name, or empties
// its file: a file that was replaced or became shorter ends its source and the
// file at the path is read from its start as a new source of the same pass,
// whose records stay; a longer copy of the same capture put in its place
// (rsync) is read on where the reading stood. A file deleted or moved away is
// read on (its writer may still add to it) until a new file that holds a
// byte stands at the path. The command line looks ten times a second in its loop, the window on
// a timer.
class CaptureFollower {
public:
    // Every piece read goes to the pass, then to afterPiece (the command
    // line's CSV is made durable there).
    CaptureFollower(LivePass& pass, std::string path, CaptureKind kind,
                    std::function<void()> afterPiece = {});

    // Opens the file and begins its source; the reason when it cannot be read.
    std::string start();

    // What one look found.
    struct Look {
        bool reachedEnd = true;  // false: `most` bytes were read and more are waiting
        std::string said;        // what the user is told: a replaced, shorter or deleted file, a read failure
        // Found at this look: the first bytes are no capture of the kind read (each program words why).
        std::optional<CaptureLook> notACapture;
    };
    Look look(std::size_t most);
    // Reads everything written up to now and ends the source; what the user
    // is told (a last frame without its end), if anything.
    std::string finish();

    const std::string& path() const { return file_.path(); }
    CaptureKind kind() const { return kind_; }
    // What the first bytes of the file read now tell: it is no capture of its
    // kind, and how it looks. Only while it has given no telemetry frame.
    std::optional<CaptureLook> notACapture() const;
    // What last became of the file, for a live status: "deleted: waiting for
    // a new file of that name", "replaced: the new file is read from its
    // start"; empty while nothing did.
    const std::string& fileNote() const { return fileNote_; }

private:
    void beginSource();
    bool readAppended(std::size_t most, std::string& said);
    void judgeFirstBytes(Look& look);
    void endSource(std::string& said);

    LivePass& pass_;
    FollowedFile file_;
    CaptureKind kind_;
    std::function<void()> afterPiece_;
    std::string lastFailure_;
    std::string firstBytes_;  // of the source read now, as many as its look is judged by
    std::size_t judgedBytes_ = 0;
    std::optional<CaptureLook> notACapture_;
    FollowedFile::Change gone_ = FollowedFile::Change::None;  // Deleted or MovedAway once said
    std::string fileNote_;
};

}  // namespace skarna
