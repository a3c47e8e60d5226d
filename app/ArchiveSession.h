#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/ArchiveCommands.h"
#include "archive/ArchivePeriod.h"
#include "archive/MissionChart.h"
#include "viewer/ChartContent.h"

namespace skarna {

class ArchiveReader;
class MissionArchive;
struct DecoderSession;

// The periods File > "Open Archive…" offers.
enum class ArchivePeriodChoice { WholeMission, LastPass, LastDay, Last30Days };

// The archive the window shows: the open file (read only), the period chosen,
// and which archived frame each beacon record of the store came from. The
// store holds the period's newest CAPACITY frames; when the period holds more,
// the chart of the selected channel is drawn from the archive itself, one
// min/max column per pixel, and the status names the receptions of the record
// shown. Loading capture files ends the archive's part in the view.
class ArchiveSession {
public:
    ArchiveSession();
    ~ArchiveSession();
    ArchiveSession(const ArchiveSession&) = delete;
    ArchiveSession& operator=(const ArchiveSession&) = delete;

    // Opens the archive and shows its newest frames. Returns why it was
    // refused (the session is left as it was then), or an empty text.
    // `beforeLoad`, when given, runs once the archive is opened and before the
    // store is filled from it (the window ends a live pass there, not for a
    // file that is refused).
    std::string open(DecoderSession& session, const std::string& path, int chartWidth,
                     const std::function<void()>& beforeLoad = {});
    // Shows the newest frames of a period.
    void choosePeriod(DecoderSession& session, const ArchivePeriod& period, int chartWidth);
    void choosePeriod(DecoderSession& session, ArchivePeriodChoice choice, int chartWidth);

    // Whether the session shows this archive (no capture files loaded since).
    bool showing(const DecoderSession& session) const;
    // After the selection, the scroll position or the chart kind changed: the
    // chart drawn from the archive where the store holds only part of the
    // period, and the status line's reception details of the record shown.
    void viewChanged(DecoderSession& session, int chartWidth);
    // The plot's width changed: a chart drawn from the archive is drawn again
    // with one column per pixel of the new width.
    void chartWidthChanged(DecoderSession& session, int chartWidth);

    // An export of the store was written while the session shows this
    // archive: where the period holds more frames than the store, the status
    // line says which of them the export holds.
    void exportWritten(DecoderSession& session) const;

    const ArchivePeriod& period() const { return period_; }
    const ArchiveLoad& load() const { return load_; }
    // The period with its open ends closed by the archive's oldest and newest frames.
    ArchivePeriod boundedPeriod() const;

private:
    // Runs a reading of the archive; one that fails is said in the status line.
    template <typename Reading>
    void readSaying(DecoderSession& session, Reading reading);
    // Shows the newest frames of a period; with keepChannel (another period of
    // the archive shown), the channel looked at stays selected, so that it is
    // compared over periods; else the period is shown as any load is.
    void showPeriod(DecoderSession& session, const ArchivePeriod& period, int chartWidth, bool keepChannel);
    void showView(DecoderSession& session, int chartWidth);
    void showDetails(DecoderSession& session);
    void drawChartFromArchive(DecoderSession& session, int chartWidth);

    std::unique_ptr<MissionArchive> archive_;
    std::unique_ptr<ArchiveReader> reader_;
    ArchivePeriod period_;
    ArchiveLoad load_;
    std::vector<std::int64_t> frameIds_;  // of beacon record n at n - 1
    std::string summary_;
    bool chartFromArchive_ = false;  // the chart shown was drawn from the archive
};

// A chart drawn from the archive as the window draws a chart: a line of the
// least and one of the largest value per pixel column, labelled with the
// column's first time; columns without a value are gaps.
ChartContent missionChartContent(const MissionChart& chart, std::uint64_t revision);

}  // namespace skarna
