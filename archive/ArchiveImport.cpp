#include "archive/ArchiveImport.h"

#include <memory>

#include "archive/ArchiveFrameSink.h"
#include "archive/ArchiveWriter.h"
#include "archive/SqliteConnection.h"
#include "core/FilePath.h"
#include "core/UnfinishedWork.h"
#include "decode/TelemetryCore.h"
#include "intake/CaptureFile.h"

namespace skarna {

std::string sourceNameOf(const std::string& path) { return fileNameOf(path); }

ImportSummary importCaptureFile(ArchiveWriter& writer, const std::string& path, CaptureKind kind,
                                StopSignalHold* holdFromCommit) {
    ImportSummary summary;
    const ArchiveCounts before = writer.counts();
    ArchiveFrameSink sink(writer, sourceNameOf(path));
    // The reader's frame buffer; nothing is decoded into its store.
    auto core = std::make_unique<TelemetryCore>();
    summary.read = readCaptureFile(path, kind, *core, nullptr, &sink);
    summary.withoutTime = sink.framesWithoutTime();
    summary.failure = sink.failure();
    // A file that could not be read to its end is archived as a whole or not
    // at all, as one the archive could not take: its frames read so far go.
    if (!summary.read.opened()) {
        writer.rollback();
        return summary;
    }
    if (holdFromCommit) holdFromCommit->hold();
    if (summary.failure.empty()) {
        try {
            writer.commit();
        } catch (const SqliteError& error) {
            summary.failure = error.what();
        }
    }
    if (!summary.failure.empty()) {
        writer.rollback();
        return summary;
    }
    const ArchiveCounts& after = writer.counts();
    summary.frames = after.frames - before.frames;
    summary.newFrames = after.newFrames - before.newFrames;
    summary.alreadyArchived = after.alreadyArchived - before.alreadyArchived;
    summary.newReceptions = after.newReceptions - before.newReceptions;
    return summary;
}

}  // namespace skarna
