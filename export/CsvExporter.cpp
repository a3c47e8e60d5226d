/*
 * Writes the CSV export: the header line, then each beacon record's line with its EPS and OBC
 * partners from FramePartners. The lines gather in one buffer that is flushed whenever it passes
 * PIECE_SIZE, and commit decides the result.
 */
#include "export/CsvExporter.h"

#include <memory>

#include "core/TelemetryStore.h"
#include "export/CsvLines.h"

namespace skarna {
namespace {

// The export is put together in pieces of about PIECE_SIZE, each written at
// once; a piece ends after the line that reaches that size.
constexpr std::size_t PIECE_SIZE = std::size_t{256} << 10;

}  // namespace

ExportOutcome writeCsvExport(const TelemetryStore& store, const ChannelPanel& panel, char decimalSeparator,
                             const ExportTarget& target) {
    const auto path = exportPathFor(target, "csv");
    // Without a path, nothing is opened or written.
    if (!path) return {ExportOutcome::Result::NoInputFile, {}, {}};

    ReplacingFile file(*path, target.encoding, target.fifoWithoutReader);
    file.write(csvHeaderLine(panel));

    FramePartners partners;
    partners.update(store);
    const int beacons = store.count(ChannelGroup::Beacon);
    // The extra CSV_LINE_ROOM lets the last line before a flush run past PIECE_SIZE without
    // overflowing. The buffer is left uninitialized because only written bytes are flushed.
    const auto piece = std::make_unique_for_overwrite<char[]>(PIECE_SIZE + CSV_LINE_ROOM);
    char* const start = piece.get();
    char* out = start;
    for (int r = 1; r <= beacons; ++r) {
        out = writeCsvRecordLine(out, store, r, partners.epsOf(r), partners.obcOf(r), decimalSeparator);
        if (static_cast<std::size_t>(out - start) >= PIECE_SIZE) {
            file.write({start, static_cast<std::size_t>(out - start)});
            out = start;
        }
    }
    file.write({start, static_cast<std::size_t>(out - start)});
    const bool written = file.commit();
    return {written ? ExportOutcome::Result::Written : ExportOutcome::Result::Failed, *path, file.failureReason()};
}

}  // namespace skarna
