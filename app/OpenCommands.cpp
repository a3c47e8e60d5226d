#include "app/OpenCommands.h"

#include <algorithm>
#include <map>

#include "app/DecoderSession.h"
#include "app/LoadStatus.h"
#include "core/FilePath.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/RecordBrowser.h"

namespace skarna {
namespace {

const std::vector<FileTypeFilter> KISS_FILTERS = {{"KISS Files", "*.kss"}, {"All Files", "*"}};
const std::vector<FileTypeFilter> CSV_FILTERS = {{"CSV Files", "*.csv"}, {"All Files", "*"}};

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

long long framesDecoded(const TelemetryStore& store) {
    // Every telemetry frame stores a beacon record, or is counted as not stored
    // once the beacon table is full.
    return store.count(ChannelGroup::Beacon) + store.framesNotStored();
}

// How the session follows a batch: each file's path in Text4, pending events
// before it, the busy pointer while it is read, the data shown after it.
class SessionBatch final : public BatchObserver {
public:
    SessionBatch(DecoderSession& session, const BatchProgressCallback& progress)
        : session_(session), progress_(progress) {}
    // A batch ended by a failure still gives the pointer back.
    ~SessionBatch() override {
        if (busy_) setBusyPointer(session_, false);
    }
    SessionBatch(const SessionBatch&) = delete;
    SessionBatch& operator=(const SessionBatch&) = delete;

    void startingFile(std::size_t index, std::size_t count, const BatchFile& file) override {
        session_.inputPath = file.path;
        session_.view.Text4 = file.path;
        if (progress_) progress_({index + 1, count, framesDecoded(session_.core.store), &file.path});
        session_.platform.events->runPendingEvents();
        setBusy(true);
    }
    void fileRead(std::size_t, std::size_t, const FileRead&) override {
        setBusy(false);
        refreshAfterLoad(session_.viewer());
    }
    // The window shows the index of the line being read and stays responsive.
    void lineRead(long long index) override {
        session_.view.Text2 = std::to_string(index);
        session_.platform.events->runPendingEvents();
    }
    bool followsLines() const override { return session_.view.onScreen; }

private:
    void setBusy(bool busy) {
        busy_ = busy;
        setBusyPointer(session_, busy);
    }

    DecoderSession& session_;
    const BatchProgressCallback& progress_;
    bool busy_ = false;
};

// What each command empties before it reads the files the user confirmed.
void resetBeforeLoad(DecoderSession& session, CaptureKind kind) {
    startFromScratch(session);
    if (kind == CaptureKind::Kiss) {
        applyCatalogue(session.view.panel);
        for (ChannelRow& row : session.view.panel.rows) row.clearValue();
        session.core.store.resetCounts();
        session.core.sectionListing.lines.clear();
    } else {
        session.core.store.resetCounts();
    }
}

// Reads every entry of List3 in order, each with the reader of its kind,
// showing the data after each file.
template <typename KindOf>
BatchSummary loadFileList(DecoderSession& session, KindOf kindOf, const BatchProgressCallback& progress) {
    LoadingMark loading(session);
    // A copy: the list must not change under the loop, whatever runs between files.
    std::vector<BatchFile> files;
    for (const std::string& path : session.view.List3.entries()) files.push_back({path, kindOf(path)});

    BatchSummary batch;
    {
        SessionBatch observer(session, progress);
        batch = loadBatch(session.core, files, observer);
    }
    showBatchOutcome(session, batch);
    if (progress) progress({files.size() + 1, files.size(), framesDecoded(session.core.store), nullptr});
    return batch;
}

void openFiles(DecoderSession& session, CaptureKind kind, const BatchProgressCallback& progress,
               const std::function<void()>& beforeLoad) {
    if (session.loading) return;  // a batch is being read; browsing goes on, loading does not start again

    FileOpenRequest request;
    request.filters = kind == CaptureKind::Kiss ? KISS_FILTERS : CSV_FILTERS;
    request.startFolder = session.captureDialogFolder();
    const auto chosen = session.platform.fileDialog->chooseFiles(request);
    // Cancelled, or a selection too long to take: the data loaded so far stay as they are.
    if (!chosen || chosen->empty()) return;
    if (selectionTextLength(*chosen) > LONGEST_SELECTION) {
        session.platform.messages->showInformation(TOO_MANY_FILES_MESSAGE, "");
        return;
    }
    if (beforeLoad) beforeLoad();
    resetBeforeLoad(session, kind);
    session.view.List3.clear();
    session.view.List3.addAll(*chosen);
    loadFileList(session, [kind](const std::string&) { return kind; }, progress);
}

}  // namespace

std::size_t selectionTextLength(const std::vector<std::string>& paths) {
    if (paths.empty()) return 0;
    if (paths.size() == 1) return paths.front().size();
    std::string folder = folderOf(paths.front());
    const auto holds = [&folder](const std::string& path) {
        const std::string prefix = folder == "/" ? folder : folder + "/";
        return path.compare(0, prefix.size(), prefix) == 0;
    };
    for (const std::string& path : paths)
        while (!folder.empty() && folder != "/" && !holds(path)) folder = folderOf(folder);
    const std::size_t prefixLength = folder.empty() ? 0 : (folder == "/" ? 1 : folder.size() + 1);
    std::size_t length = folder.size();
    for (const std::string& path : paths) length += 1 + (path.size() - std::min(prefixLength, path.size()));
    return length;
}

void openKissFiles(DecoderSession& session, const BatchProgressCallback& progress,
                   const std::function<void()>& beforeLoad) {
    openFiles(session, CaptureKind::Kiss, progress, beforeLoad);
}

void openCsvFiles(DecoderSession& session, const BatchProgressCallback& progress,
                  const std::function<void()>& beforeLoad) {
    openFiles(session, CaptureKind::SatnogsCsv, progress, beforeLoad);
}

std::optional<BatchSummary> loadCaptureFiles(DecoderSession& session, const std::vector<BatchFile>& files,
                                             const BatchProgressCallback& progress) {
    if (session.loading) return std::nullopt;
    const bool anyKiss = std::any_of(files.begin(), files.end(), [](const BatchFile& f) { return f.kind == CaptureKind::Kiss; });
    resetBeforeLoad(session, anyKiss ? CaptureKind::Kiss : CaptureKind::SatnogsCsv);
    std::map<std::string, CaptureKind> kinds;
    std::vector<std::string> paths;
    for (const BatchFile& file : files) {
        kinds.emplace(file.path, file.kind);
        paths.push_back(file.path);
    }
    session.view.List3.clear();
    session.view.List3.addAll(paths);
    return loadFileList(session, [&kinds](const std::string& path) { return kinds.at(path); }, progress);
}

std::optional<BatchSummary> loadCaptureFiles(DecoderSession& session, CaptureKind kind,
                                             const std::vector<std::string>& paths,
                                             const BatchProgressCallback& progress) {
    return loadCaptureFiles(session, batchFilesOf(paths, kind), progress);
}

}  // namespace skarna
