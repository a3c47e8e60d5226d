/*
 * Loads a period of the archive into a session's store and words a frame's receptions for the
 * status line. loadArchivePeriod resets the session as a capture load does, reads the period's
 * count and frames from one snapshot, decodes them into the core and returns the counts.
 * receptionsText groups receptions by source and station and adds their time spread.
 */
#include "app/ArchiveCommands.h"

#include <algorithm>
#include <map>
#include <cstdio>

#include "app/DecoderSession.h"
#include "archive/ArchivedFrameDecoding.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/RecordBrowser.h"

namespace skarna {

ArchiveLoad loadArchivePeriod(DecoderSession& session, ArchiveReader& reader, const std::string& archivePath,
                              const ArchivePeriod& period, PeriodEndKept kept, std::vector<std::int64_t>* frameIds) {
    ArchiveLoad load;
    // Runs first, so nothing from an earlier load's frame buffer or message carries into the
    // archive's frames.
    startFromScratch(session);
    applyCatalogue(session.view.panel);
    for (ChannelRow& row : session.view.panel.rows) row.clearValue();
    session.core.store.resetCounts();
    session.core.sectionListing.lines.clear();
    // exportTarget takes this path as the file read, and ArchiveSession::showing compares the
    // input path against it.
    session.inputPath = archivePath;
    session.view.List3.clear();
    session.view.List3.addAll({archivePath});
    session.view.Text4 = archivePath;

    // The count and the frames from one state of the archive, which a live
    // pass or an import may be writing meanwhile.
    std::vector<ArchivedFrame> frames;
    {
        // The snapshot lives only inside these braces: the decoding below runs after it has ended.
        ArchiveSnapshot snapshot(reader.archive());
        load.framesInPeriod = reader.countFrames(period);
        frames = reader.frames(period, CAPACITY, kept);
    }
    const ReadSummary summary = decodeArchivedFrames(session.core, frames);
    load.framesDecoded = static_cast<long long>(frames.size());
    // For example, 1500 frames in the period with 1000 decoded leave 500 left out.
    load.framesLeftOut = load.framesInPeriod - load.framesDecoded;
    load.decodingFailed = summary.decodingFailed;
    load.framesNotStored = summary.framesNotStored;
    if (frameIds) {
        frameIds->clear();
        // Ids follow the order of `frames`, the order the records were decoded in.
        for (const ArchivedFrame& frame : frames) frameIds->push_back(frame.id);
    }
    // A period without records shows none: nothing of one shown before stays.
    if (session.core.store.count(ChannelGroup::Beacon) == 0) forgetShownRecord(session.viewer());
    refreshAfterLoad(session.viewer());
    return load;
}

std::string receptionsText(const std::vector<Reception>& receptions) {
    if (receptions.empty()) return "no reception";
    // Sources in the order of their first reception, each with its stations.
    std::vector<std::string> sources;
    // The map sorts by source, so `sources` keeps the order of first reception.
    std::map<std::string, std::vector<std::string>> stations;
    for (const Reception& r : receptions) {
        if (std::find(sources.begin(), sources.end(), r.source) == sources.end()) sources.push_back(r.source);
        auto& names = stations[r.source];
        // Receptions without a station add none, and a station named twice is listed once.
        if (!r.station.empty() && std::find(names.begin(), names.end(), r.station) == names.end()) names.push_back(r.station);
    }
    std::string text = std::to_string(receptions.size()) + (receptions.size() == 1 ? " reception (" : " receptions (");
    for (std::size_t i = 0; i < sources.size(); ++i) {
        if (i > 0) text += "; ";
        text += sources[i];
        const auto& names = stations[sources[i]];
        for (std::size_t k = 0; k < names.size(); ++k) text += (k == 0 ? ": " : ", ") + names[k];
    }
    text += ")";
    // The empty case returned above, so both iterators point at a reception.
    const auto [earliest, latest] = std::minmax_element(
        receptions.begin(), receptions.end(), [](const Reception& a, const Reception& b) { return a.timeMs < b.timeMs; });
    const std::int64_t spread = latest->timeMs - earliest->timeMs;
    if (receptions.size() > 1) {
        char seconds[32];
        // The spread is split into whole seconds and milliseconds: 1500 ms gives "1.500 s".
        std::snprintf(seconds, sizeof seconds, "%lld.%03lld s", static_cast<long long>(spread / 1000),
                      static_cast<long long>(spread % 1000));
        text += ", spread ";
        text += seconds;
    }
    return text;
}

}  // namespace skarna
