#include "archive/ArchiveImport.h"

#include <memory>

#include "archive/ArchiveWriter.h"
#include "archive/ReceptionTime.h"
#include "archive/SqliteConnection.h"
#include "decode/TelemetryCore.h"
#include "intake/CaptureFile.h"
#include "intake/TelemetryFrameSink.h"

namespace skarna {
namespace {

class ArchiveSink final : public TelemetryFrameSink {
public:
    ArchiveSink(ArchiveWriter& writer, std::string source, ImportSummary& summary)
        : writer_(writer), source_(std::move(source)), summary_(summary) {}

    void takeFrame(const FoundFrame& frame) override {
        if (!summary_.failure.empty()) return;
        const auto millis = frame.timeMillis ? receptionMillis(*frame.timeMillis) : receptionMillis(frame.frameTime);
        if (!millis) {
            ++summary_.withoutTime;
            return;
        }
        try {
            writer_.addFrame(frame.bytes, *millis, source_, frame.station);
        } catch (const SqliteError& error) {
            summary_.failure = error.what();
        }
    }

private:
    ArchiveWriter& writer_;
    std::string source_;
    ImportSummary& summary_;
};

}  // namespace

std::string sourceNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

ImportSummary importCaptureFile(ArchiveWriter& writer, const std::string& path, CaptureKind kind) {
    ImportSummary summary;
    const ArchiveCounts before = writer.counts();
    ArchiveSink sink(writer, sourceNameOf(path), summary);
    // The reader's frame buffer; nothing is decoded into its store.
    auto core = std::make_unique<TelemetryCore>();
    summary.read = readCaptureFile(path, kind, *core, nullptr, &sink);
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
