#include "app/CaptureFollower.h"

#include <cstdint>

#include "app/LivePass.h"

namespace skarna {
namespace {

using Change = FollowedFile::Change;

// What the status of a pass says of the file after each change.
const char* noteOf(Change change) {
    switch (change) {
    case Change::None: return "";
    case Change::Shrank: return "became shorter: read again from its start";
    case Change::Rewritten: return "written anew: read again from its start";
    case Change::Replaced: return "replaced: the new file is read from its start";
    case Change::Deleted: return "deleted: waiting for a new file of that name";
    case Change::MovedAway: return "moved away: waiting for a new file of that name";
    }
    return "";
}

}  // namespace

CaptureFollower::CaptureFollower(LivePass& pass, std::string path, CaptureKind kind, std::function<void()> afterPiece)
    : pass_(pass), file_(std::move(path)), kind_(kind), afterPiece_(std::move(afterPiece)) {}

std::string CaptureFollower::start() {
    const std::string failure = file_.open();
    if (failure.empty()) beginSource();
    return failure;
}

void CaptureFollower::beginSource() {
    pass_.beginSource(file_.path(), kind_);
    firstBytes_.clear();
    judgedBytes_ = 0;
    notACapture_.reset();
    gone_ = Change::None;
}

bool CaptureFollower::readAppended(std::size_t most, std::string& said) {
    std::string failure;
    const bool atEnd = file_.readAppended(
        [this](std::string_view bytes) {
            if (firstBytes_.size() < CAPTURE_LOOK_BYTES)
                firstBytes_.append(bytes.substr(0, CAPTURE_LOOK_BYTES - firstBytes_.size()));
            pass_.push(bytes);
            if (afterPiece_) afterPiece_();
        },
        most, failure);
    // A failure is said once, not at every look.
    if (!failure.empty() && failure != lastFailure_) said = "cannot read " + file_.path() + ": " + failure;
    lastFailure_ = failure;
    return atEnd;
}

void CaptureFollower::judgeFirstBytes(Look& look) {
    // A file that gave a telemetry frame is a capture; the first bytes tell
    // nothing new once they were judged, or once they are all there.
    if (notACapture_ || firstBytes_.size() == judgedBytes_ || pass_.currentSource().telemetryFrames > 0) return;
    judgedBytes_ = firstBytes_.size();
    notACapture_ = notACaptureOf(kind_, firstBytes_);
    look.notACapture = notACapture_;
}

std::optional<CaptureLook> CaptureFollower::notACapture() const {
    if (pass_.currentSource().telemetryFrames > 0) return std::nullopt;
    return notACapture_;
}

CaptureFollower::Look CaptureFollower::look(std::size_t most) {
    Look look;
    if (!file_.isOpen()) {
        // A new file that could not be opened yet is tried again.
        if (file_.open().empty()) {
            fileNote_ = noteOf(Change::Replaced);
            beginSource();
        }
        return look;
    }
    // A file written anew in place is found before its new bytes would be
    // read on from the old position as if appended.
    Change change = file_.change();
    if (change == Change::Rewritten) {
        look.reachedEnd = true;
    } else {
        look.reachedEnd = readAppended(most, look.said);
        judgeFirstBytes(look);
        if (!look.reachedEnd) return look;
        change = file_.change();
        if (change == Change::None) return look;
        if (change == Change::Deleted || change == Change::MovedAway) {
            // Said once; the file is read on as long as nothing stands at its name.
            if (change != gone_) {
                gone_ = change;
                fileNote_ = noteOf(change);
                if (!look.said.empty()) look.said += "; ";
                look.said += file_.path() + (change == Change::Deleted ? " was deleted" : " was moved away") +
                             ": a new file of that name will be read from its start as a new file";
            }
            return look;
        }
        // What the earlier file had before it was replaced is read first.
        if (change == Change::Replaced) {
            readAppended(SIZE_MAX, look.said);
            // A longer copy of the file put in its place goes on with the
            // same capture: what was read is not read again.
            if (file_.continueInReplacement()) {
                if (gone_ != Change::None) fileNote_.clear();
                gone_ = Change::None;
                return look;
            }
        }
    }
    // What became of the file comes first, where a status line too short for all still shows it.
    std::string ended;
    endSource(ended);
    if (!look.said.empty()) look.said += "; ";
    look.said += file_.path() +
                (change == Change::Replaced    ? " was replaced"
                 : change == Change::Rewritten ? " was written anew"
                                               : " became shorter than what was read") +
                ": reading it again from its start as a new file";
    if (!ended.empty()) look.said += "; " + ended;
    fileNote_ = noteOf(change);
    if (const std::string failure = file_.restart(); !failure.empty()) {
        look.said += "; cannot read it: " + failure + ", waiting for it";
        fileNote_ = "cannot read it: " + failure + ", waiting for it";
        return look;
    }
    lastFailure_.clear();
    beginSource();
    return look;
}

std::string CaptureFollower::finish() {
    std::string said;
    readAppended(SIZE_MAX, said);
    endSource(said);
    return said;
}

void CaptureFollower::endSource(std::string& said) {
    // A read error that lasted to the end leaves the file unread past it.
    if (!pass_.endSource(lastFailure_).endedInAFrame) return;
    if (!said.empty()) said += "; ";
    said += endedInAFrameText(file_.path());
}

}  // namespace skarna
