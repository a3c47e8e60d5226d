#include "app/ExportCommands.h"

#include "app/DecoderSession.h"
#include "export/CsvExporter.h"
#include "export/ScreenshotSaver.h"
#include "export/TlmReportWriter.h"

namespace skarna {
namespace {

ExportOutcome reportOutcome(DecoderSession& session, const ExportOutcome& outcome) {
    session.view.Text4 = statusText(outcome);
    return outcome;
}

}  // namespace

// The exports read the store as a finished load left it.
std::optional<ExportOutcome> runCsvExport(DecoderSession& session, const std::optional<std::string>& path) {
    if (session.loading) return std::nullopt;
    return reportOutcome(session, writeCsvExport(session.core.store, session.view.panel,
                                                 session.display.decimalSeparator, session.exportTarget(path)));
}

std::optional<ExportOutcome> runTlmExport(DecoderSession& session, const std::optional<std::string>& path) {
    if (session.loading) return std::nullopt;
    return reportOutcome(session, writeTlmReport(session.view.panel, session.exportTarget(path)));
}

bool writeCsvCommand(DecoderSession& session, const std::optional<std::string>& path) {
    const auto outcome = runCsvExport(session, path);
    return outcome && outcome->written();
}

bool writeTlmCommand(DecoderSession& session, const std::optional<std::string>& path) {
    const auto outcome = runTlmExport(session, path);
    return outcome && outcome->written();
}

void screenshotCommand(DecoderSession& session) {
    if (session.loading) return;
    saveScreenshot(session.view, session.platform, session.config.imagePath, session.inputPath);
}

}  // namespace skarna
