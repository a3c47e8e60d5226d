/*
 * Runs a live pass over the session: start() empties what a fresh load empties, then each source
 * gets its own LiveCaptureReader through beginSource(), receives bytes through push(), and is
 * closed by endSource(), whose summary is added to sources_. finish() closes any open source and
 * shows the batch outcome. The pass is the reader's frame listener and passes each decoded frame
 * on to the observer.
 */
#include "app/LivePass.h"

#include <algorithm>

#include "app/DecoderSession.h"
#include "app/LoadStatus.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/RecordBrowser.h"

namespace skarna {

std::string endedInAFrameText(const std::string& source) {
    return source + " ended in the middle of a frame: that frame is dropped and counted as damaged";
}

LivePass::LivePass(DecoderSession& session, LivePassObserver& observer) : session_(session), observer_(observer) {}

LivePass::~LivePass() = default;

void LivePass::start() {
    startFromScratch(session_);
    applyCatalogue(session_.view.panel);
    for (ChannelRow& row : session_.view.panel.rows) row.clearValue();
    session_.core.store.resetCounts();
    session_.core.sectionListing.lines.clear();
    session_.view.List3.clear();
    // The summary of an earlier load would stand beside the pass's indicator
    // as if it told of the pass; the pass's own comes when it ends.
    session_.view.loadSummary.clear();
    session_.view.loadProblems.clear();
    sources_ = BatchSummary{};
    storeFullTold_ = false;
}

void LivePass::beginSource(const std::string& name, CaptureKind kind, Source source) {
    // Beginning a source while one is read ends the earlier one without a failure, so its summary
    // is still counted.
    if (reader_) endSource();
    source_ = {name, kind};
    if (source == Source::Server) session_.beginServerInput(name);
    else session_.inputPath = name;
    const auto& inputs = session_.view.List3.entries();
    // The exports never replace a source that is a file.
    if (std::find(inputs.begin(), inputs.end(), name) == inputs.end()) session_.view.List3.add(name);
    // A reader is made per source and takes the tap set at this moment, so setFrameTap() reaches
    // only later sources.
    reader_ = std::make_unique<LiveCaptureReader>(session_.core, kind, static_cast<LiveFrameListener&>(*this));
    reader_->setFrameTap(tap_);
}

void LivePass::push(std::string_view bytes) {
    if (reader_) reader_->push(bytes);
}

LivePass::EndedSource LivePass::endSource(const std::string& failure) {
    if (!reader_) return {};
    // The cut-off count before finish() lets endedInAFrame report only a frame that finish()
    // itself cut: 2 before and 3 after gives true.
    const long long cutBefore = reader_->summary().framesCutOff;
    EndedSource ended{{source_, reader_->finish()}};
    // Each source counts as one file of the batch, and as one unreadable file when it failed.
    ended.read.summary.files = 1;
    if (!failure.empty()) {
        ended.read.summary.failure = failure;
        ended.read.summary.unreadableFiles = 1;
    }
    ended.endedInAFrame = ended.read.summary.framesCutOff > cutBefore;
    reader_.reset();
    sources_.total += ended.read.summary;
    sources_.files.push_back(ended.read);
    return ended;
}

ReadSummary LivePass::currentSource() const { return reader_ ? reader_->summary() : ReadSummary{}; }

// Ended sources are summed already; the open source's frames are added live.
long long LivePass::framesDecoded() const { return sources_.total.telemetryFrames + currentSource().telemetryFrames; }

void LivePass::finish() {
    if (reader_) endSource();
    refreshAfterLoad(session_.viewer());
    showBatchOutcome(session_, sources_);
}

void LivePass::frameDecoded(const LiveFrame& frame) {
    // A beacon number of 0 marks a frame the full store did not take; the observer hears of it
    // once per pass, as start() resets the flag, yet every frame still reaches frameDecoded.
    if (frame.beacon == 0 && !storeFullTold_) {
        storeFullTold_ = true;
        observer_.storeFull();
    }
    observer_.frameDecoded(frame);
}

}  // namespace skarna
