#include "export/TlmReportWriter.h"

#include "app/DecoderSession.h"
#include "export/ExportFile.h"

namespace skarna {
namespace {

constexpr const char* LINE_END = "\r\n";
constexpr const char* PAIR_SEPARATOR = " |  ";
constexpr int LAST_REPORTED_CHANNEL = 127;  // channel 128 has no partner and is not reported

std::string rowFields(const ChannelRow& row) {
    return padRight(row.caption, 20) + padRight(row.valueText, 10) + padRight(row.unitText, 8);
}

}  // namespace

std::string padRight(const std::string& text, std::size_t width) {
    if (text.size() >= width) return text;
    return text + std::string(width - text.size(), ' ');
}

namespace {

bool writeTo(DecoderSession& session, const std::optional<std::string>& target) {
    if (!target) return false;
    const std::string& path = *target;

    ReplacingFile file(path);
    file.write("Skarna-1 Telemetry Report: " + fileNameOf(session.inputPath) + LINE_END);
    file.write(std::string(55, '=') + LINE_END);
    file.write(LINE_END);
    const auto& rows = session.view.panel.rows;
    for (int i = 0; i < LAST_REPORTED_CHANNEL; i += 2) {
        file.write(rowFields(rows[i]) + PAIR_SEPARATOR + rowFields(rows[i + 1]) + LINE_END);
    }
    return finishExport(session, file, path);
}

}  // namespace

bool writeTlmReport(DecoderSession& session) { return writeTo(session, exportPathFor(session, std::nullopt, "tlm")); }

bool writeTlmReport(DecoderSession& session, const std::string& outputPath) {
    return writeTo(session, exportPathFor(session, outputPath, "tlm"));
}

}  // namespace skarna
