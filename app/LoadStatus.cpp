#include "app/LoadStatus.h"

#include "app/DecoderSession.h"
#include "intake/BatchLoader.h"

namespace skarna {
namespace {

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

void showBatchOutcome(DecoderSession& session, const BatchSummary& batch) {
    if (batch.files.empty()) return;
    const TelemetryStore& store = session.core.store;
    if (store.framesNotStored() > 0) {
        session.view.Text4 = session.inputPath + " (" + std::to_string(store.framesNotStored()) +
                             " frames not stored: " + std::to_string(CAPACITY) + " records per table)";
    }
    session.view.loadSummary = batchSummaryText(batch);
}

}  // namespace skarna
