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

bool writeTlmReport(DecoderSession& session) {
    if (session.loading) return false;
    if (session.inputPath.empty()) {
        session.view.Text4 = "no input file";
        return false;
    }
    return writeTlmReport(session, withExtension(session.inputPath, "tlm"));
}

bool writeTlmReport(DecoderSession& session, const std::string& outputPath) {
    if (session.loading) return false;
    if (session.inputPath.empty()) {
        session.view.Text4 = "no input file";
        return false;
    }
    std::vector<std::string> inputs = session.view.List3.entries();
    inputs.push_back(session.inputPath);
    const std::string path = avoidingInputs(outputPath, inputs);

    ReplacingFile file(path);
    file.write("Skarna-1 Telemetry Report: " + fileNameOf(session.inputPath) + LINE_END);
    file.write(std::string(55, '=') + LINE_END);
    file.write(LINE_END);
    const auto& rows = session.view.panel.rows;
    for (int i = 0; i < LAST_REPORTED_CHANNEL; i += 2) {
        file.write(rowFields(rows[i]) + PAIR_SEPARATOR + rowFields(rows[i + 1]) + LINE_END);
    }
    const bool written = file.commit();
    session.view.Text4 = path + (written ? " has been written" : " could not be written");
    return written;
}

}  // namespace skarna
