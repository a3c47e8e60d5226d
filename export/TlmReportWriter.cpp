/*
 * Builds the telemetry report as one text: a title naming the capture file, a rule of 55 '=' and
 * then the panel's channels two to a line, each with caption, value and unit padded to 20, 10 and
 * 8 columns. The title goes through the target's encoding, the body is written as built, and only
 * a successful commit of the ReplacingFile counts as written.
 */
#include "export/TlmReportWriter.h"

#include "core/ChannelGroup.h"
#include "export/TextEncoding.h"
#include "viewer/MainWindowView.h"

namespace skarna {
namespace {

constexpr const char* LINE_END = "\r\n";
constexpr const char* PAIR_SEPARATOR = " |  ";

std::string rowFields(const ChannelRow& row) {
    return padRight(row.caption, 20) + padRight(row.valueText, 10) + padRight(row.unitText, 8);
}

}  // namespace

std::string padRight(const std::string& text, std::size_t width) {
    // A longer text is not cut, so an overlong caption pushes the rest of its line right.
    if (text.size() >= width) return text;
    return text + std::string(width - text.size(), ' ');
}

ExportOutcome writeTlmReport(const ChannelPanel& panel, const ExportTarget& target) {
    const auto path = exportPathFor(target, "tlm");
    // Without a path nothing is written and no file is touched.
    if (!path) return {ExportOutcome::Result::NoInputFile, {}, {}};

    // The title names the capture file, whose name is the file system's bytes.
    const std::string title = encodedText("Skarna-1 Telemetry Report: ", target.encoding) +
                              encodedFileName(fileNameOf(target.inputPath), target.encoding) + LINE_END;
    std::string text;
    text.append(55, '=');
    text += LINE_END;
    text += LINE_END;
    // Channels in pairs, one pair per line; a last channel without a partner is not reported.
    const auto& rows = panel.rows;
    // The bound keeps each pair's second index in range: with a count of 5, the lines hold
    // channels 0-1 and 2-3.
    for (int i = 0; i + 1 < CHANNEL_COUNT; i += 2) {
        text += rowFields(rows[static_cast<std::size_t>(i)]);
        text += PAIR_SEPARATOR;
        text += rowFields(rows[static_cast<std::size_t>(i + 1)]);
        text += LINE_END;
    }
    ReplacingFile file(*path, target.encoding, target.fifoWithoutReader);
    file.writeEncoded(title);
    file.write(text);
    const bool written = file.commit();
    // The path and the file's failure reason are returned whether the commit succeeded or not.
    return {written ? ExportOutcome::Result::Written : ExportOutcome::Result::Failed, *path, file.failureReason()};
}

}  // namespace skarna
