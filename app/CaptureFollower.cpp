#include "app/CaptureFollower.h"

#include <cstdint>

#include "app/LivePass.h"

namespace skarna {

CaptureFollower::CaptureFollower(LivePass& pass, std::string path, CaptureKind kind, std::function<void()> afterPiece)
    : pass_(pass), file_(std::move(path)), kind_(kind), afterPiece_(std::move(afterPiece)) {}

std::string CaptureFollower::start() {
    const std::string failure = file_.open();
    if (failure.empty()) pass_.beginSource(file_.path(), kind_);
    return failure;
}

bool CaptureFollower::readAppended(std::size_t most, std::string& said) {
    std::string failure;
    const bool atEnd = file_.readAppended(
        [this](std::string_view bytes) {
            pass_.push(bytes);
            if (afterPiece_) afterPiece_();
        },
        most, failure);
    // A failure is said once, not at every look.
    if (!failure.empty() && failure != lastFailure_) said = "cannot read " + file_.path() + ": " + failure;
    lastFailure_ = failure;
    return atEnd;
}

CaptureFollower::Look CaptureFollower::look(std::size_t most) {
    Look look;
    if (!file_.isOpen()) {
        // A new file that could not be opened yet is tried again.
        if (file_.open().empty()) pass_.beginSource(file_.path(), kind_);
        return look;
    }
    // A file written anew in place is found before its new bytes would be
    // read on from the old position as if appended.
    FollowedFile::Change change = file_.change();
    if (change == FollowedFile::Change::Rewritten) {
        look.reachedEnd = true;
    } else {
        look.reachedEnd = readAppended(most, look.said);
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
    pass_.beginSource(file_.path(), kind_);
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
