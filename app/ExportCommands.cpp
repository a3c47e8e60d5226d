#include "app/ExportCommands.h"

#include <algorithm>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/DecoderSession.h"
#include "app/LoadStatus.h"
#include "core/FilePath.h"
#include "core/UserOwnedFiles.h"
#include "export/CsvExporter.h"
#include "export/OutputDestination.h"
#include "export/ScreenshotSaver.h"
#include "export/TlmReportWriter.h"
#include "intake/FileBytes.h"

namespace skarna {
namespace {

ExportOutcome reportOutcome(DecoderSession& session, const ExportOutcome& outcome) {
    session.view.Text4 = statusText(outcome);
    return outcome;
}

bool anyRecords(const TelemetryStore& store) {
    return std::any_of(std::begin(CHANNEL_GROUPS), std::end(CHANNEL_GROUPS),
                       [&store](ChannelGroup group) { return store.count(group) > 0; });
}

// An export of no records would replace a file with an empty one: no file is
// written, and the outcome says why. A FIFO, a device or standard output,
// which replace nothing, still get what an empty export holds, so that their
// reader is not left waiting.
std::optional<ExportOutcome> refusedAsEmpty(DecoderSession& session, const std::optional<std::string>& requestedPath,
                                            const std::string& extension) {
    const auto path = exportPathFor(session.exportTarget(requestedPath), extension);
    if (!path || anyRecords(session.core.store)) return std::nullopt;
    if (outputDestinationOf(*path).kind != OutputDestination::Kind::ReplacedFile) return std::nullopt;
    return ExportOutcome{ExportOutcome::Result::NotWritten, *path, "nothing to write, no records are loaded"};
}

// The records an earlier CSV export holds: its lines after the header.
std::size_t recordsIn(const std::string& csvPath) {
    const auto bytes = readFileBytes(csvPath);
    if (!bytes) return 0;
    const auto lines = static_cast<std::size_t>(std::count(bytes->begin(), bytes->end(), '\n'));
    return lines > 0 ? lines - 1 : 0;
}

// An existing export that holds more records than the new one is replaced only
// when the user agrees; the outcome when the user declined. Without a user to
// ask, the export is written as asked and the earlier file is not read.
std::optional<ExportOutcome> declinedAsEmptier(DecoderSession& session, const std::optional<std::string>& requestedPath) {
    if (!session.platform.messages->hasUserToAsk()) return std::nullopt;
    const auto path = exportPathFor(session.exportTarget(requestedPath), "csv");
    if (!path) return std::nullopt;
    const std::size_t earlier = recordsIn(*path);
    const auto now = static_cast<std::size_t>(session.core.store.count(ChannelGroup::Beacon));
    if (earlier <= now) return std::nullopt;
    const std::string question = fileNameOf(*path) + " holds " + groupedCount(earlier) + " records; the new export has " +
                                 groupedCount(now) + ". Replace it?";
    if (session.platform.messages->askYesNo(question, "Write CSV File")) return std::nullopt;
    return ExportOutcome{ExportOutcome::Result::NotWritten, *path, "not replaced: it holds more records"};
}

}  // namespace

// The exports read the store as a finished load left it.
std::optional<ExportOutcome> runCsvExport(DecoderSession& session, const std::optional<std::string>& path) {
    if (session.loading) return std::nullopt;
    if (auto refused = refusedAsEmpty(session, path, "csv")) return reportOutcome(session, *refused);
    if (auto declined = declinedAsEmptier(session, path)) return reportOutcome(session, *declined);
    return reportOutcome(session, writeCsvExport(session.core.store, session.view.panel,
                                                 session.display.decimalSeparator, session.exportTarget(path)));
}

std::optional<ExportOutcome> runTlmExport(DecoderSession& session, const std::optional<std::string>& path) {
    if (session.loading) return std::nullopt;
    if (auto refused = refusedAsEmpty(session, path, "tlm")) return reportOutcome(session, *refused);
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
    if (const std::string& pictures = session.config.picturesFolder; !pictures.empty()) {
        // Made, with the folders it lies in, as the user's own folders are
        // (the umask decides); what is there stays as it is.
        std::vector<std::string> missing;  // the innermost first
        for (std::string folder = pictures; !folder.empty() && folder != "/" && ::access(folder.c_str(), F_OK) != 0;
             folder = folderOf(folder)) {
            missing.push_back(folder);
        }
        std::vector<std::string> made;
        for (auto folder = missing.rbegin(); folder != missing.rend() && ::mkdir(folder->c_str(), 0777) == 0; ++folder) {
            made.insert(made.begin(), *folder);
        }
        handToOwnerOfFolder(made);
    }
    saveScreenshot(session.view, session.platform, session.config.imagePath, session.exportTarget());
}

}  // namespace skarna
