#include "app/LoadStatus.h"

#include <fstream>
#include <sys/stat.h>

#include "app/DecoderSession.h"
#include "intake/BatchLoader.h"

namespace skarna {
namespace {

// The first bytes of a file, enough to tell a text export from a KISS capture.
std::string firstBytes(const std::string& path) {
    std::ifstream file(path, std::ios::binary);
    std::string bytes(4096, '\0');
    file.read(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    bytes.resize(static_cast<std::size_t>(file.gcount()));
    return bytes;
}

// A SatNOGS export line starts with its time, "2020-11-26 10:00:01|".
bool looksLikeSatnogsExport(const std::string& bytes) {
    return bytes.size() > 20 && bytes[4] == '-' && bytes[7] == '-' && bytes[10] == ' ' && bytes.find('|') != std::string::npos &&
           bytes.find('\xC0') == std::string::npos;
}

// Why a file gave no telemetry frames, as far as its first bytes tell.
std::string likelyCause(const FileRead& read) {
    const std::string bytes = firstBytes(read.file.path);
    if (bytes.empty()) return "the file is empty";
    if (read.file.kind == CaptureKind::Kiss && looksLikeSatnogsExport(bytes))
        return "it looks like a SatNOGS export opened as a KISS capture: open it with \"Open SatNOGS CSV\"";
    if (read.file.kind == CaptureKind::SatnogsCsv && bytes.find('\xC0') != std::string::npos)
        return "it looks like a KISS capture opened as a SatNOGS export: open it with \"Open Kiss File\"";
    return read.file.kind == CaptureKind::Kiss ? "not a KISS capture of Skarna-1, or only noise"
                                               : "not a SatNOGS export of Skarna-1, or only noise";
}

// What went wrong with one file, or nothing when it gave telemetry frames.
std::string fileProblem(const FileRead& read) {
    const std::string& path = read.file.path;
    if (!read.summary.opened()) {
        struct stat info {};
        if (::stat(path.c_str(), &info) != 0) return path + " not found";
        if (S_ISDIR(info.st_mode)) return path + " is a folder, not a capture file";
        return path + " could not be read: " + read.summary.failure;
    }
    if (read.summary.telemetryFrames == 0) return path + ": no telemetry frames (" + likelyCause(read) + ")";
    return {};
}

std::string counted(unsigned long long count, const char* one, const char* many) {
    return groupedCount(count) + " " + (count == 1 ? one : many);
}

}  // namespace

std::string groupedCount(unsigned long long count) {
    std::string digits = std::to_string(count);
    for (std::size_t at = digits.size(); at > 3; at -= 3) digits.insert(at - 3, 1, ' ');
    return digits;
}

std::string batchSummaryText(const BatchSummary& batch) {
    const ReadSummary& total = batch.total;
    std::string text = counted(static_cast<unsigned long long>(batch.files.size()), "file", "files") + ", " +
                       counted(total.telemetryFrames, "frame", "frames");
    if (const auto damaged = total.damagedFrames()) text += ", " + groupedCount(damaged) + " damaged";
    if (total.framesNotStored > 0) text += ", " + groupedCount(total.framesNotStored) + " not stored";
    if (const auto unreadable = static_cast<std::size_t>(total.unreadableFiles)) text += ", " + groupedCount(unreadable) + " unreadable";
    return text;
}

std::string fileSummaryText(const FileRead& read) {
    const ReadSummary& summary = read.summary;
    if (!summary.opened()) return read.file.path + ": cannot read: " + summary.failure;
    std::string text = read.file.path + ": " + counted(summary.bytesRead, "byte", "bytes") + ", ";
    if (read.file.kind == CaptureKind::Kiss) {
        text += counted(summary.framesSeen, "frame", "frames") + ": " + groupedCount(summary.telemetryFrames) +
                " telemetry, " + groupedCount(summary.timeFrames) + " time, " + groupedCount(summary.otherFrames) + " other";
    } else {
        text += counted(summary.framesSeen, "line", "lines") + ": " + groupedCount(summary.telemetryFrames) +
                " telemetry, " + groupedCount(summary.linesNotUnderstood) + " not understood";
    }
    text += "; " + groupedCount(summary.damagedFrames()) + " damaged";
    if (summary.framesNotStored > 0) text += ", " + groupedCount(summary.framesNotStored) + " not stored";
    return text;
}

std::string totalSummaryText(const BatchSummary& batch, std::size_t filesLeftOut) {
    const ReadSummary& total = batch.total;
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
    if (batch.files.empty()) return;
    const TelemetryStore& store = session.core.store;
    MainWindowView& view = session.view;
    if (store.framesNotStored() > 0) {
        view.Text4 = session.inputPath + " (" + std::to_string(store.framesNotStored()) +
                     " frames not stored: " + std::to_string(CAPACITY) + " records per table)";
    }
    const std::vector<std::string> problems = batchProblems(batch);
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
