#include "app/ExportCommands.h"

#include <algorithm>

#include "app/DecoderSession.h"
#include "app/LoadStatus.h"
#include "export/CsvExporter.h"
#include "export/ScreenshotSaver.h"
#include "export/TlmReportWriter.h"
#include "intake/FileBytes.h"

namespace skarna {
namespace {

// The exports read the store as a finished load left it.
bool reportOutcome(DecoderSession& session, const ExportOutcome& outcome) {
    session.view.Text4 = statusText(outcome);
    return outcome.written();
}

bool anyRecords(const TelemetryStore& store) {
    return std::any_of(std::begin(CHANNEL_GROUPS), std::end(CHANNEL_GROUPS),
                       [&store](ChannelGroup group) { return store.count(group) > 0; });
}

// An export of no records would replace a file with an empty one: nothing is
// written, and the status line says why. True when that is the case.
bool refusedAsEmpty(DecoderSession& session, const std::string& extension) {
    const auto path = exportPathFor(session.exportTarget(), extension);
    if (!path || anyRecords(session.core.store)) return false;
    session.view.Text4 = *path + ": nothing to write, no records are loaded";
    return true;
}

// The records an earlier CSV export holds: its lines after the header.
std::size_t recordsIn(const std::string& csvPath) {
    const auto bytes = readFileBytes(csvPath);
    if (!bytes) return 0;
    const auto lines = static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n'));
    return lines > 0 ? lines - 1 : 0;
}

// An existing export that holds more records than the new one is replaced only
// when the user agrees. True when the user declined.
bool declinedAsEmptier(DecoderSession& session, const std::optional<std::string>& requestedPath) {
    const auto path = exportPathFor(session.exportTarget(requestedPath), "csv");
    if (!path) return false;
    const std::size_t earlier = recordsIn(*path);
    const auto now = static_cast<std::size_t>(session.core.store.count(ChannelGroup::Beacon));
    if (earlier <= now) return false;
    const std::string question = fileNameOf(*path) + " holds " + groupedCount(earlier) + " records; the new export has " +
                                 groupedCount(now) + ". Replace it?";
    if (session.platform.messages->askYesNo(question, "Write CSV File")) return false;
    session.view.Text4 = *path + " was not replaced";
    return true;
}

}  // namespace

bool writeCsvCommand(DecoderSession& session, const std::optional<std::string>& path) {
    if (session.loading) return false;
    if (!path && refusedAsEmpty(session, "csv")) return false;
    if (declinedAsEmptier(session, path)) return false;
    return reportOutcome(session, writeCsvExport(session.core.store, session.view.panel,
                                                 session.display.decimalSeparator, session.exportTarget(path)));
}

bool writeTlmCommand(DecoderSession& session, const std::optional<std::string>& path) {
    if (session.loading) return false;
    if (!path && refusedAsEmpty(session, "tlm")) return false;
    return reportOutcome(session, writeTlmReport(session.view.panel, session.exportTarget(path)));
}

void screenshotCommand(DecoderSession& session) {
    if (session.loading) return;
    saveScreenshot(session.view, session.platform, session.config.imagePath, session.inputPath,
                   session.view.List3.entries());
}

}  // namespace skarna
