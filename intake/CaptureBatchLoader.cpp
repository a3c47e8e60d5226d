#include "intake/CaptureBatchLoader.h"

#include <exception>

#include "app/DecoderSession.h"
#include "intake/CaptureFile.h"
#include "intake/LineProgress.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/RecordBrowser.h"

namespace skarna {
namespace {

constexpr const char* KISS_FILTER = "KISS Files (*.kss)|*.kss|All Files (*.*)|*.*";
constexpr const char* CSV_FILTER = "CSV Files (*.csv)|*.csv|All Files (*.*)|*.*";
constexpr std::uint32_t DIALOG_FLAGS = 0x80200;  // explorer style with multiple selection
constexpr std::size_t LONGEST_SELECTION = 2048;

// The CSV reader tells each line; the window shows its index and stays responsive.
class StatusLineProgress final : public LineProgress {
public:
    explicit StatusLineProgress(DecoderSession& session) : session_(session) {}
    void lineRead(long long index) override {
        session_.view.Text2 = std::to_string(index);
        session_.platform.events->runPendingEvents();
    }

private:
    DecoderSession& session_;
};

// Marks the session as loading for the lifetime of one batch, however it ends.
class LoadingMark {
public:
    explicit LoadingMark(DecoderSession& session) : session_(session) { session_.loading = true; }
    ~LoadingMark() { session_.loading = false; }
    LoadingMark(const LoadingMark&) = delete;
    LoadingMark& operator=(const LoadingMark&) = delete;

private:
    DecoderSession& session_;
};

void setBusyPointer(DecoderSession& session, bool busy) {
    session.view.busyPointer = busy;
    session.platform.pointer->setBusyPointer(busy);
}

// What each command empties before its dialog opens: the earlier data are gone
// once the dialog has been shown, whatever the user does in it.
void resetBeforeDialog(DecoderSession& session, CaptureKind kind) {
    if (kind == CaptureKind::Kiss) {
        applyCatalogue(session.view.panel);
        for (ChannelRow& row : session.view.panel.rows) row.valueText.clear();
        session.core.store.resetCounts();
        session.core.sectionListing.lines.clear();
    } else {
        session.core.store.resetCounts();
    }
}

void loadWithReaderOf(DecoderSession& session, CaptureKind kind, const BatchProgressCallback& progress) {
    StatusLineProgress lines(session);
    LineProgress* lineProgress = kind == CaptureKind::SatnogsCsv ? &lines : nullptr;
    loadFileList(
        session,
        [&session, kind, lineProgress](const std::string& path) {
            return readCaptureFile(path, kind, session.core, lineProgress);
        },
        progress);
}

void openFiles(DecoderSession& session, CaptureKind kind, const BatchProgressCallback& progress) {
    if (session.loading) return;  // a batch is being read; browsing goes on, loading does not start again
    resetBeforeDialog(session, kind);

    FileDialogRequest request;
    request.filter = kind == CaptureKind::Kiss ? KISS_FILTER : CSV_FILTER;
    request.initialFileName.clear();
    request.flags = DIALOG_FLAGS;
    request.maxSelectionLength = LONGEST_SELECTION;
    const FileDialogAnswer answer = session.platform.fileDialog->runOpenDialog(request);

    switch (answer.outcome) {
    case DialogOutcome::Chosen:
        if (answer.selection.size() > LONGEST_SELECTION) {
            session.platform.messages->showInformation(TOO_MANY_FILES_MESSAGE, "");
            return;
        }
        session.view.List3.clear();
        session.view.List3.addAll(selectionPaths(answer.selection));
        break;
    case DialogOutcome::Cancelled:
        // List3 stays: the files of the last confirmed selection are read again.
        break;
    case DialogOutcome::TooLong:
        session.platform.messages->showInformation(TOO_MANY_FILES_MESSAGE, "");
        return;
    case DialogOutcome::Failed:
        return;
    }
    loadWithReaderOf(session, kind, progress);
}

long long framesDecoded(const TelemetryStore& store) {
    // Every telemetry frame stores a beacon record, or is counted as not stored
    // once the beacon table is full.
    return store.count(ChannelGroup::Beacon) + store.framesNotStored();
}

}  // namespace

std::vector<std::string> selectionPaths(const std::string& selection) {
    const std::size_t firstNul = selection.find('\0');
    if (firstNul == std::string::npos) return {selection};

    std::string directory = selection.substr(0, firstNul);
    if (directory.empty() || directory.back() != '/') directory += '/';
    std::vector<std::string> paths;
    std::size_t start = firstNul + 1;
    while (start <= selection.size()) {
        std::size_t end = selection.find('\0', start);
        if (end == std::string::npos) end = selection.size();
        if (end > start) paths.push_back(directory + selection.substr(start, end - start));
        start = end + 1;
    }
    return paths;
}

void openKissFiles(DecoderSession& session, const BatchProgressCallback& progress) {
    openFiles(session, CaptureKind::Kiss, progress);
}

void openCsvFiles(DecoderSession& session, const BatchProgressCallback& progress) {
    openFiles(session, CaptureKind::SatnogsCsv, progress);
}

bool loadCaptureFiles(DecoderSession& session, CaptureKind kind, const std::vector<std::string>& paths,
                      const BatchProgressCallback& progress) {
    if (session.loading) return false;
    resetBeforeDialog(session, kind);
    session.view.List3.clear();
    session.view.List3.addAll(paths);
    loadWithReaderOf(session, kind, progress);
    return true;
}

ReadSummary loadFileList(DecoderSession& session, const CaptureFileReading& readFile,
                         const BatchProgressCallback& progress) {
    ReadSummary batch;
    LoadingMark loading(session);
    const TelemetryStore& store = session.core.store;
    // A copy: the list must not change under the loop, whatever runs between files.
    const std::vector<std::string> entries = session.view.List3.entries();
    const std::size_t fileCount = entries.size();

    try {
        for (std::size_t k = 0; k < fileCount; ++k) {
            session.inputPath = entries[k];
            session.view.Text4 = session.inputPath;
            if (progress) progress({k + 1, fileCount, framesDecoded(store), &entries[k]});
            session.platform.events->runPendingEvents();
            setBusyPointer(session, true);
            try {
                batch += readFile(session.inputPath);
            } catch (...) {
                setBusyPointer(session, false);
                throw;
            }
            setBusyPointer(session, false);
            refreshAfterLoad(session);
        }
    } catch (const std::exception&) {
        // An unexpected failure of the loop itself ends the batch at this entry.
    }

    if (fileCount > 0 && store.framesNotStored() > 0) {
        session.view.Text4 = session.inputPath + " (" + std::to_string(store.framesNotStored()) +
                             " frames not stored: " + std::to_string(CAPACITY) + " records per table)";
    }
    if (progress) progress({fileCount + 1, fileCount, framesDecoded(store), nullptr});
    return batch;
}

void refreshAfterLoad(DecoderSession& session) {
    selectChannel(session, 5);
    session.view.panel.rows[5].chosen = true;
    onScroll(session);
}

}  // namespace skarna
