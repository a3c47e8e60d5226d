#include "app/ExportCommands.h"

#include "app/DecoderSession.h"
#include "export/CsvExporter.h"
#include "export/ScreenshotSaver.h"
#include "export/TlmReportWriter.h"

namespace skarna {
namespace {

// The exports read the store as a finished load left it.
bool reportOutcome(DecoderSession& session, const ExportOutcome& outcome) {
    session.view.Text4 = statusText(outcome);
    return outcome.written();
}

}  // namespace

bool writeCsvCommand(DecoderSession& session, const std::optional<std::string>& path) {
    if (session.loading) return false;
    return reportOutcome(session, writeCsvExport(session.core.store, session.view.panel,
                                                 session.display.decimalSeparator, session.exportTarget(path)));
}

bool writeTlmCommand(DecoderSession& session, const std::optional<std::string>& path) {
    if (session.loading) return false;
    return reportOutcome(session, writeTlmReport(session.view.panel, session.exportTarget(path)));
}

void screenshotCommand(DecoderSession& session) {
    if (session.loading) return;
    saveScreenshot(session.view, session.platform, session.config.imagePath, session.inputPath);
}

}  // namespace skarna
