#include "export/CsvExporter.h"

#include "core/TelemetryStore.h"
#include "export/CsvLines.h"

namespace skarna {

std::string csvTimeField(const std::string& time) {
    std::string text = time;
    // A spreadsheet would take a leading "=", "+", "-" or "@" as the start of a formula.
    if (!text.empty() && (text[0] == '=' || text[0] == '+' || text[0] == '-' || text[0] == '@')) text.insert(0, 1, '\'');
    if (text.find_first_of(";\"\r\n") == std::string::npos) return text;
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"') quoted += '"';
        quoted += c;
    }
    quoted += '"';
    return quoted;
}

ExportOutcome writeCsvExport(const TelemetryStore& store, const ChannelPanel& panel, char decimalSeparator,
                             const ExportTarget& target) {
    const auto path = exportPathFor(target, "csv");
    if (!path) return {ExportOutcome::Result::NoInputFile, {}, {}};

    ReplacingFile file(*path, target.encoding);
    file.write(csvHeaderLine(panel));

    FramePartners partners;
    partners.update(store);
    const int beacons = store.count(ChannelGroup::Beacon);
    std::string line;
    for (int r = 1; r <= beacons; ++r) {
        line.clear();
        appendCsvRecordLine(line, store, r, partners.epsOf(r), partners.obcOf(r), decimalSeparator);
        file.write(line);
    }
    const bool written = file.commit();
    return {written ? ExportOutcome::Result::Written : ExportOutcome::Result::Failed, *path, file.failureReason()};
}

}  // namespace skarna
