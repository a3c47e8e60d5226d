/*
 * Reads a list of capture files one after another into the shared core, adding each file's summary
 * to the batch total and telling the observer before and after each file. SatNOGS line indices
 * reach the observer through an adapter, and only when it asks for them with followsLines.
 */
#include "intake/BatchLoader.h"

#include <exception>

#include "intake/CaptureFile.h"
#include "intake/SatnogsCsvReader.h"

namespace skarna {
namespace {

// The SatNOGS reader's line counter, passed on to the batch's observer.
class LinesToObserver final : public LineProgress {
public:
    explicit LinesToObserver(BatchObserver& observer) : observer_(observer) {}
    void lineRead(long long index) override { observer_.lineRead(index); }

private:
    BatchObserver& observer_;
};

}  // namespace

std::vector<BatchFile> batchFilesOf(const std::vector<std::string>& paths, std::optional<CaptureKind> kind) {
    std::vector<BatchFile> files;
    files.reserve(paths.size());
    // A kind that is given applies to every path; without one, each path's kind comes from
    // captureKindOf.
    for (const std::string& path : paths) files.push_back({path, kind ? *kind : captureKindOf(path)});
    return files;
}

BatchSummary loadBatch(TelemetryCore& core, const std::vector<BatchFile>& files, BatchObserver& observer) {
    BatchSummary batch;
    LinesToObserver lines(observer);
    const std::size_t count = files.size();
    try {
        for (std::size_t k = 0; k < count; ++k) {
            observer.startingFile(k, count, files[k]);
            // A null pointer lets the reader skip the line-counting pass.
            LineProgress* const lineProgress = observer.followsLines() ? &lines : nullptr;
            FileRead read{files[k], readCaptureFile(files[k].path, files[k].kind, core, lineProgress)};
            batch.total += read.summary;
            batch.files.push_back(read);
            // The observer gets the copy stored in the batch, not the local read.
            observer.fileRead(k, count, batch.files.back());
        }
    } catch (const std::exception&) {
        // An unexpected failure of the loop itself ends the batch at this file.
    }
    return batch;
}

}  // namespace skarna
