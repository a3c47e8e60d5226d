/*
 * Builds the texts that report what a batch of capture reads gave. These are short summaries for
 * the status line, per-file and total lines for the command line, and one problem line for each
 * file that failed or gave no telemetry. fileProblem and noTelemetryCause turn a failed or empty
 * read into a sentence. summaryText is shared by the file and connection summaries.
 * showBatchOutcome writes the problems and summary into the session's view.
 */
#include "app/LoadStatus.h"

#include <sys/stat.h>

#include "app/DecoderSession.h"
#include "intake/BatchLoader.h"
#include "intake/CaptureLook.h"

namespace skarna {

// readAs picks the hint when the file looks like the other reader's input. For example, KissFrames
// read as a SatNOGS CSV points the user to "Open Kiss File".
std::string noTelemetryCause(CaptureLook look, CaptureKind readAs) {
    const bool readAsKiss = readAs == CaptureKind::Kiss;
    switch (look) {
    case CaptureLook::Unreadable: return "it could not be read again to tell why";
    case CaptureLook::Empty: return "the file is empty";
    case CaptureLook::KissFrames:
        return readAsKiss ? "its KISS frames hold no telemetry frame"
                          : "it looks like a KISS capture opened as a SatNOGS export: open it with \"Open Kiss File\"";
    case CaptureLook::SatnogsLines:
        return readAsKiss ? "it looks like a SatNOGS export opened as a KISS capture: open it with \"Open SatNOGS CSV\""
                          : "not a SatNOGS export of Skarna-1, or only noise";
    case CaptureLook::SatnogsLinesOtherTime:
        return readAsKiss ? "it looks like a SatNOGS export opened as a KISS capture: open it with \"Open SatNOGS CSV\""
                          : "its frames do not follow a 19-character time, as a SatNOGS export's do";
    case CaptureLook::OwnExport: return "it is a CSV export of this program, not a capture";
    case CaptureLook::Archive: return "it is a mission archive (or another database), not a capture: open it with \"Open Archive\"";
    case CaptureLook::Text:
        return readAsKiss ? "not a KISS capture of Skarna-1, or only noise" : "not a SatNOGS export of Skarna-1, or only noise";
    case CaptureLook::Binary:
        return readAsKiss ? "not a KISS capture of Skarna-1, or only noise" : "it is not text: noise, or another kind of file";
    }
    // Reached only for a look value outside the enumerators.
    return {};
}

namespace {

// What went wrong with one file, or nothing when it gave telemetry frames.
std::string fileProblem(const FileRead& read) {
    const std::string& path = read.file.path;
    // For a read that did not open, stat decides between a missing path, a folder and a read
    // failure.
    if (!read.summary.opened()) {
        struct stat info {};
        // A path that no longer exists is reported as not found, whatever failure text the read
        // gave.
        if (::stat(path.c_str(), &info) != 0) return path + " not found";
        if (S_ISDIR(info.st_mode)) return path + " is a folder, not a capture file";
        // The read failed part-way after frames were already loaded, so the message counts what
        // was kept.
        if (read.summary.telemetryFrames > 0) {
            return path + " could not be read to its end: " + read.summary.failure + "; its first " +
                   groupedCount(static_cast<unsigned long long>(read.summary.telemetryFrames)) +
                   " telemetry frames are loaded";
        }
        return path + " could not be read: " + read.summary.failure;
    }
    // The file opened but gave nothing. Its look is taken again from the file, and the cause is
    // judged against the kind it was read as.
    if (read.summary.telemetryFrames == 0) return path + ": no telemetry frames (" + noTelemetryCause(captureLookOf(path), read.file.kind) + ")";
    // The empty string means no problem, and batchProblems drops it.
    return {};
}

std::string counted(unsigned long long count, const char* one, const char* many) {
    return groupedCount(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string groupedCount(unsigned long long count) {
    std::string digits = std::to_string(count);
    // Inserts a blank every three digits from the right. For example, "1234567" becomes "1234 567"
    // at 4, then "1 234 567" at 1, and the loop stops at 1.
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ' ');
    return digits;
}

namespace {

std::string summaryText(const BatchSummary& batch, const char* source, const char* sources) {
    const ReadSummary& total = batch.total;
    std::string text = counted(static_cast<unsigned long long>(batch.files.size()), source, sources) + ", " +
                       counted(total.telemetryFrames, "frame", "frames");
    // Damaged, not-stored and unreadable counts appear only when non-zero. The source and frame
    // counts always appear.
    if (const auto damaged = total.damagedFrames()) text += ", " + groupedCount(damaged) + " damaged";
    if (total.framesNotStored > 0) text += ", " + groupedCount(total.framesNotStored) + " not stored";
    if (const auto unreadable = static_cast<std::size_t>(total.unreadableFiles)) text += ", " + groupedCount(unreadable) + " unreadable";
    return text;
}

}  // namespace

std::string batchSummaryText(const BatchSummary& batch) { return summaryText(batch, "file", "files"); }

std::string connectionsSummaryText(const BatchSummary& connections) {
    return summaryText(connections, "connection", "connections");
}

std::string fileSummaryText(const FileRead& read) {
    const ReadSummary& summary = read.summary;
    if (!summary.opened()) {
        // A read that failed part-way kept what came before the failure.
        if (summary.telemetryFrames > 0) {
            return read.file.path + ": cannot read to its end: " + summary.failure + "; its first " +
                   counted(summary.telemetryFrames, "telemetry frame is", "telemetry frames are") + " loaded";
        }
        return read.file.path + ": cannot read: " + summary.failure;
    }
    // Bytes always show. A KISS file's frames are split by type, and a CSV's lines into telemetry
    // and not understood.
    std::string text = read.file.path + ": " + counted(summary.bytesRead, "byte", "bytes") + ", ";
    if (read.file.kind == CaptureKind::Kiss) {
        text += counted(summary.framesSeen, "frame", "frames") + ": " + groupedCount(summary.telemetryFrames) +
                " telemetry, " + groupedCount(summary.timeFrames) + " time, " + groupedCount(summary.otherFrames) + " other";
    } else {
        text += counted(summary.framesSeen, "line", "lines") + ": " + groupedCount(summary.telemetryFrames) +
                " telemetry, " + groupedCount(summary.linesNotUnderstood) + " not understood";
    }
    // Unlike summaryText, the damaged count shows even when it is 0.
    text += "; " + groupedCount(summary.damagedFrames()) + " damaged";
    if (summary.framesNotStored > 0) text += ", " + groupedCount(summary.framesNotStored) + " not stored";
    return text;
}

std::string totalSummaryText(const BatchSummary& batch, std::size_t filesLeftOut) {
    const ReadSummary& total = batch.total;
    // Files left out count both as files and as unreadable. For example, 3 read (1 unreadable)
    // plus 2 left out gives "5 files, …, 3 unreadable".
    const std::size_t files = batch.files.size() + filesLeftOut;
    return counted(files, "file", "files") + ", " + counted(total.telemetryFrames, "telemetry frame", "telemetry frames") +
           ", " + groupedCount(total.damagedFrames()) + " damaged, " +
           groupedCount(static_cast<std::size_t>(total.unreadableFiles) + filesLeftOut) + " unreadable";
}

std::vector<std::string> batchProblems(const BatchSummary& batch) {
    std::vector<std::string> problems;
    for (const FileRead& read : batch.files)
        if (std::string problem = fileProblem(read); !problem.empty()) problems.push_back(std::move(problem));
    return problems;
}

void showBatchOutcome(DecoderSession& session, const BatchSummary& batch) {
    // An empty batch leaves Text4, loadProblems and loadSummary as they were.
    if (batch.files.empty()) return;
    const TelemetryStore& store = session.core.store;
    MainWindowView& view = session.view;
    // This note replaces the path in Text4, but a problem line below overwrites it in turn.
    if (store.framesNotStored() > 0) {
        view.Text4 = session.inputPath + " (" + std::to_string(store.framesNotStored()) +
                     " frames not stored: " + std::to_string(CAPACITY) + " records per table)";
    }
    const std::vector<std::string> problems = batchProblems(batch);
    // Cleared first so an earlier batch's problems do not remain. The lines are joined with
    // newlines.
    view.loadProblems.clear();
    for (const std::string& problem : problems) view.loadProblems += (view.loadProblems.empty() ? "" : "\n") + problem;
    // The first problem takes the status line; the summary's tool tip lists them all.
    if (!problems.empty()) {
        view.Text4 = problems.front();
        if (problems.size() > 1) view.Text4 += " (and " + std::to_string(problems.size() - 1) + " more)";
    }
    view.loadSummary = batchSummaryText(batch);
}

}  // namespace skarna
