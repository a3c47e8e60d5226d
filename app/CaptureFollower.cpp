#include "app/CaptureFollower.h"

#include <cstdint>

#include "app/LivePass.h"

namespace skarna {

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
        if (file_.open().empty()) beginSource();
        return look;
    }
    // A file written anew in place is found before its new bytes would be
    // read on from the old position as if appended.
    FollowedFile::Change change = file_.change();
    if (change == FollowedFile::Change::Rewritten) {
        look.reachedEnd = true;
    } else {
        look.reachedEnd = readAppended(most, look.said);
        judgeFirstBytes(look);
        if (!look.reachedEnd) return look;
        change = file_.change();
        if (change == FollowedFile::Change::None) return look;
        // What the earlier file had before it was replaced is read first.
        if (change == FollowedFile::Change::Replaced) readAppended(SIZE_MAX, look.said);
    }
    endSource(look.said);
    if (!look.said.empty()) look.said += "; ";
    look.said += file_.path() +
                (change == FollowedFile::Change::Replaced    ? " was replaced"
                 : change == FollowedFile::Change::Rewritten ? " was written anew"
                                                             : " became shorter than what was read") +
                ": reading it again from its start as a new file";
    if (const std::string failure = file_.restart(); !failure.empty()) {
        look.said += "; cannot read it: " + failure + ", waiting for it";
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
