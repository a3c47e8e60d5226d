#include "app/cli/LiveArchive.h"

#include "app/LivePass.h"
#include "app/cli/StopSignals.h"
#include "app/LoadStatus.h"
#include "archive/ArchiveFrameSink.h"
#include "archive/ArchiveImport.h"
#include "archive/ArchiveWriter.h"
#include "archive/MissionArchive.h"
#include "archive/SqliteConnection.h"

namespace skarna::cli {

LiveArchive::LiveArchive() = default;

LiveArchive::~LiveArchive() = default;

bool LiveArchive::open(const std::string& path, LivePass& pass) {
    ArchiveOpening opening = MissionArchive::open(path, ArchiveAccess::Write);
    if (!opening.archive) {
        std::fprintf(stderr, "skarna-decode: %s\n", opening.refusal.c_str());
        return false;
    }
    path_ = path;
    archive_ = std::move(opening.archive);
    writer_ = std::make_unique<ArchiveWriter>(*archive_);
    sink_ = std::make_unique<ArchiveFrameSink>(*writer_, std::string{});
    sink_->keepFramesWhileHeld(true);
    // During the pass the archive is only looked at: a frame that finds it
    // held waits in the sink, and the pass is never held up.
    archive_->waitForOtherPrograms(false);
    pass.setFrameTap(sink_.get());
    return true;
}

void LiveArchive::beginSource(const std::string& source) {
    if (sink_) sink_->setSource(source);
}

void LiveArchive::importFile(const std::string& path, CaptureKind kind) {
    if (!writer_ || failed_) return;
    // A file read before the pass follows another is imported as a whole,
    // waiting for another program as an import does.
    archive_->waitForOtherPrograms(true);
    const ImportSummary summary = importCaptureFile(*writer_, path, kind);
    archive_->waitForOtherPrograms(false);
    importedWithoutTime_ += summary.withoutTime;
    // The file is left out, the pass's own frames are not: they may still
    // wait for the archive, and a failing archive fails them by itself.
    if (!summary.failure.empty()) {
        std::fprintf(stderr, "skarna-decode: %s: nothing imported: the archive could not be written: %s (import it "
                             "afterwards)\n", path.c_str(), summary.failure.c_str());
        ++filesNotImported_;
    } else if (!summary.read.opened()) {
        // Archived whole or not at all, as an import does.
        std::fprintf(stderr, "skarna-decode: %s: nothing imported: it could not be read to its end: %s\n", path.c_str(),
                     summary.read.failure.c_str());
        ++filesNotImported_;
    }
}

void LiveArchive::commitIfDue() {
    if (!writer_ || failed_) return;
    if (sink_->waiting() > 0) writeWaitingFrames();
    if (!sink_->failure().empty()) {
        sayFailure(sink_->failure());
        return;
    }
    try {
        writer_->commitIfDue();
    } catch (const SqliteError& error) {
        sayFailure(error.what());
    }
}

// Frames that came while another program held the archive. During the pass
// the archive is only looked at, with no wait that would hold the pass up.
void LiveArchive::writeWaitingFrames() {
    if (sink_->framesLeftOut() > 0 && !leftOutSaid_) {
        std::fprintf(stderr,
                     "skarna-decode: %s: %s frames wait for the archive, the most that may: the frames that come "
                     "meanwhile are not archived (importing the capture afterwards adds them)\n",
                     path_.c_str(), groupedCount(static_cast<long long>(sink_->waiting())).c_str());
        leftOutSaid_ = true;
    }
    if (!waitingSaid_) {
        std::fprintf(stderr, "skarna-decode: %s: another program holds the archive: the frames wait and are written "
                             "once it lets go\n", path_.c_str());
        waitingSaid_ = true;
    }
    if (sink_->writeWaiting() && sink_->failure().empty()) sayFreeAgain();
}

// Once the pass has ended nothing else needs the program: the waiting frames
// are waited for, a second at a time so that a stop is seen soon, for as long
// as the other program holds the archive.
void LiveArchive::writeWaitingFramesAtTheEnd(StopSignals& signals) {
    // A stop that ended the pass was taken: the next one ends the wait.
    if (signals.stopAsked()) signals.listenAgain();
    archive_->waitForOtherProgramsUpTo(1000);
    bool told = false;
    while (!sink_->writeWaiting()) {
        if (signals.stopAsked()) {
            sayFailure(groupedCount(static_cast<long long>(sink_->waiting())) +
                       " frames not archived: the wait for the program that holds it was stopped");
            return;
        }
        if (!told) {
            std::fprintf(stderr,
                         "skarna-decode: %s: the pass has ended; another program still holds the archive: %s frames "
                         "wait for it (Ctrl+C gives them up)\n",
                         path_.c_str(), groupedCount(static_cast<long long>(sink_->waiting())).c_str());
            told = true;
        }
    }
    archive_->waitForOtherPrograms(true);
    if (sink_->failure().empty() && (told || waitingSaid_)) sayFreeAgain();
    waitingSaid_ = false;
}

void LiveArchive::sayFreeAgain() {
    std::fprintf(stderr, "skarna-decode: %s: the archive is free again: the waiting frames are written\n", path_.c_str());
    waitingSaid_ = false;
}

bool LiveArchive::finish(std::FILE* out, StopSignals& signals) {
    if (!writer_) return true;
    passEnded_ = true;
    archive_->waitForOtherPrograms(true);
    if (!failed_ && sink_->waiting() > 0) writeWaitingFramesAtTheEnd(signals);
    if (!failed_ && !sink_->failure().empty()) sayFailure(sink_->failure());
    if (!failed_) {
        try {
            writer_->commit();
        } catch (const SqliteError& error) {
            sayFailure(error.what());
        }
    }
    // After a failure the counts would include what was rolled back; the
    // reason has been said on stderr.
    if (failed_) return false;
    const ArchiveCounts& counts = writer_->counts();
    std::fprintf(out, "archive %s: %s frames, %s new, %s already archived; %s receptions added", path_.c_str(),
                 groupedCount(counts.frames).c_str(), groupedCount(counts.newFrames).c_str(),
                 groupedCount(counts.alreadyArchived).c_str(), groupedCount(counts.newReceptions).c_str());
    const long long withoutTime = importedWithoutTime_ + sink_->framesWithoutTime();
    if (withoutTime > 0) std::fprintf(out, "; %s frames without a time not archived", groupedCount(withoutTime).c_str());
    const long long leftOut = sink_->framesLeftOut();
    if (leftOut > 0) {
        std::fprintf(out, "; %s frames not archived: they came while the archive was held and the most frames "
                          "that may wait were waiting", groupedCount(leftOut).c_str());
    }
    if (filesNotImported_ > 0)
        std::fprintf(out, "; %d %s not imported", filesNotImported_, filesNotImported_ == 1 ? "file" : "files");
    std::fputs("\n", out);
    return leftOut == 0 && filesNotImported_ == 0;
}

void LiveArchive::sayFailure(const std::string& reason) {
    if (failed_) return;
    failed_ = true;
    try {
        writer_->rollback();
    } catch (const SqliteError&) {
        // SQLite undoes an unfinished transaction itself when the file is next opened.
    }
    std::fprintf(stderr, "skarna-decode: %s: the archive could not be written%s: %s\n", path_.c_str(),
                 passEnded_ ? "" : ", the pass goes on without it", reason.c_str());
}

}  // namespace skarna::cli
