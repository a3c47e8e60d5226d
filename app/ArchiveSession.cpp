/*
 * Keeps an opened mission archive in step with the window. open and choosePeriod load a period's
 * newest frames into the store, keep the archive id of each decoded frame and build the summary
 * line. showView then either keeps the store's chart or redraws it from the archive with one
 * column per pixel, and showDetails names the receptions of the record shown. Each reading runs
 * through readSaying, which turns a SqliteError into a status message. All of this depends on
 * showing(), which holds only while the input path is still the archive's and no batch is loading.
 */
#include "app/ArchiveSession.h"

#include <cmath>
#include <limits>

#include "app/DecoderSession.h"
#include "app/LoadStatus.h"
#include "archive/ArchiveReader.h"
#include "archive/MissionArchive.h"
#include "archive/SqliteConnection.h"
#include "viewer/RecordBrowser.h"
#include "archive/ReceptionTime.h"

namespace skarna {
namespace {

constexpr int THIRTY_DAYS = 30;
constexpr std::size_t MINUTE_TEXT = 16;  // "YYYY-MM-DD HH:MM"

// Each end is cut to its first MINUTE_TEXT characters, so seconds are dropped.
std::string periodText(const ArchivePeriod& period) {
    return receptionTimeText(period.fromMs).substr(0, MINUTE_TEXT) + " to " + receptionTimeText(period.toMs).substr(0, MINUTE_TEXT) + " UTC";
}

// The beacon record the shown record of the selected channel's group was decoded with.
int shownBeaconRecord(const DecoderSession& session) {
    const TelemetryStore& store = session.core.store;
    const auto group = groupOf(session.view.selectedChannel);
    const int n = session.view.HScroll1.position;
    // 0 means no record: the channel has no group, or the scroll position lies outside 1 to the
    // group's count.
    if (!group || n < 1 || n > store.count(*group)) return 0;
    switch (*group) {
    // A beacon record is its own beacon; EPS and OBC records carry the number of the beacon they
    // were decoded with.
    case ChannelGroup::Beacon: return n;
    case ChannelGroup::Eps: return store.epsAt(n).beaconNumber;
    case ChannelGroup::Obc: return store.obcAt(n).beaconNumber;
    }
    return 0;
}

}  // namespace

// Values go row by row, two per column: the least, then the largest. Three columns give six
// values.
ChartContent missionChartContent(const MissionChart& chart, std::uint64_t revision) {
    ChartContent content;
    content.rows = static_cast<int>(chart.columns.size());
    content.columns = 2;
    content.kind = ChartKind::Line;
    content.legendTexts = {"least", "largest"};
    content.revision = revision;
    // A column with no values gets NaN for both lines, which the chart shows as a gap.
    const double gap = std::numeric_limits<double>::quiet_NaN();
    for (std::size_t k = 0; k < chart.columns.size(); ++k) {
        const ChartColumn& column = chart.columns[k];
        content.values.push_back(column.values > 0 ? column.least : gap);
        content.values.push_back(column.values > 0 ? column.largest : gap);
        content.rowLabels.push_back(receptionTimeText(chart.columnStartMs(k)).substr(0, MINUTE_TEXT));
    }
    return content;
}

ArchiveSession::ArchiveSession() = default;
ArchiveSession::~ArchiveSession() = default;

template <typename Reading>
void ArchiveSession::readSaying(DecoderSession& session, Reading reading) {
    // Only SqliteError is caught here; any other exception reaches the caller.
    try {
        reading();
    } catch (const SqliteError& error) {
        // A page found damaged after the checks at opening, a disk that fails:
        // said where the window says what it does, and the window goes on.
        session.view.Text4 = (archive_ ? archive_->path() : std::string("the archive")) + ": " + error.what();
        // What the summary said of the period shown before may no longer hold.
        summary_.clear();
        session.view.loadSummary.clear();
    }
}

std::string ArchiveSession::open(DecoderSession& session, const std::string& path, int chartWidth,
                                 const std::function<void()>& beforeLoad) {
    ArchiveOpening opening = MissionArchive::open(path, ArchiveAccess::Read);
    // A refused archive returns before beforeLoad runs and before reader_ or archive_ change.
    if (!opening.archive) return opening.refusal;
    if (beforeLoad) beforeLoad();
    // The old reader is dropped before archive_ is replaced, since a reader is made from the
    // archive it reads.
    reader_.reset();
    archive_ = std::move(opening.archive);
    readSaying(session, [&] {
        reader_ = std::make_unique<ArchiveReader>(*archive_);
        // An empty ArchivePeriod is the whole mission, as WholeMission shows below; no channel is
        // kept on a first open.
        showPeriod(session, ArchivePeriod{}, chartWidth, false);
    });
    // Empty even when the reading inside failed: that failure is already in Text4.
    return {};
}

void ArchiveSession::choosePeriod(DecoderSession& session, ArchivePeriodChoice choice, int chartWidth) {
    if (!reader_) return;
    readSaying(session, [&] {
        // True only while this archive is already on view, so the channel is kept only between its
        // periods.
        const bool keepChannel = showing(session);
        switch (choice) {
        case ArchivePeriodChoice::WholeMission: showPeriod(session, ArchivePeriod{}, chartWidth, keepChannel); return;
        case ArchivePeriodChoice::LastPass: showPeriod(session, reader_->lastPass(), chartWidth, keepChannel); return;
        case ArchivePeriodChoice::LastDay: showPeriod(session, reader_->lastSpan(DAY_MS), chartWidth, keepChannel); return;
        case ArchivePeriodChoice::Last30Days:
            showPeriod(session, reader_->lastSpan(THIRTY_DAYS * DAY_MS), chartWidth, keepChannel);
            return;
        }
    });
}

void ArchiveSession::choosePeriod(DecoderSession& session, const ArchivePeriod& period, int chartWidth) {
    readSaying(session, [&] { showPeriod(session, period, chartWidth, showing(session)); });
}

void ArchiveSession::showPeriod(DecoderSession& session, const ArchivePeriod& period, int chartWidth, bool keepChannel) {
    // Does nothing while a batch of capture files is loading.
    if (!reader_ || session.loading) return;
    // Read before the load, which may change the selected channel.
    const int channel = session.view.selectedChannel;
    load_ = loadArchivePeriod(session, *reader_, archive_->path(), period, PeriodEndKept::Newest, &frameIds_);
    period_ = period;
    // The earlier channel is chosen again only if the load moved the selection and that channel
    // belongs to a group.
    if (keepChannel && channel != session.view.selectedChannel && groupOf(channel)) {
        session.view.panel.rows[static_cast<std::size_t>(channel)].chosen = true;
        selectChannel(session.viewer(), channel);
    }
    const ArchiveOverview overview = reader_->overview();
    summary_ = "Archive " + groupedCount(static_cast<unsigned long long>(overview.frames)) + " frames; period " +
               groupedCount(static_cast<unsigned long long>(load_.framesInPeriod)) + " frames" +
               (load_.framesInPeriod > 0 ? ", " + periodText(boundedPeriod()) : std::string());
    // When the store holds only part of the period, the summary says the records are the newest
    // and the chart covers everything.
    if (load_.framesLeftOut > 0) {
        summary_ += "; records: the newest " + groupedCount(static_cast<unsigned long long>(load_.framesDecoded)) +
                    ", chart: all";
    }
    showView(session, chartWidth);
}

void ArchiveSession::exportWritten(DecoderSession& session) const {
    // Adds nothing when the archive is not on view or when the store holds every frame of the
    // period.
    if (!showing(session) || load_.framesLeftOut <= 0) return;
    session.view.Text4 += " (the newest " + groupedCount(static_cast<unsigned long long>(load_.framesDecoded)) +
                          " of the period's " + groupedCount(static_cast<unsigned long long>(load_.framesInPeriod)) +
                          " frames)";
}

bool ArchiveSession::showing(const DecoderSession& session) const {
    return archive_ && session.inputPath == archive_->path() && !session.loading;
}

ArchivePeriod ArchiveSession::boundedPeriod() const {
    if (!reader_) return period_;
    try {
        const ArchiveOverview overview = reader_->overview();
        // Closes each end at the archive's range: a start before the first frame becomes the first
        // frame's time, and an end after the last frame becomes the last frame's time.
        return {std::max(period_.fromMs, overview.firstMs), std::min(period_.toMs, overview.lastMs)};
    } catch (const SqliteError&) {
        return period_;  // the period as chosen; the reading that fails next says why
    }
}

void ArchiveSession::viewChanged(DecoderSession& session, int chartWidth) {
    readSaying(session, [&] { showView(session, chartWidth); });
}

void ArchiveSession::showView(DecoderSession& session, int chartWidth) {
    if (!showing(session)) return;
    const int channel = session.view.selectedChannel;
    // A chart the store has just drawn (one column) is replaced by the archive's
    // when the period holds more than the store; a vector chart (three
    // components) stays as the store draws it.
    const int columns = session.view.MSChart1.columns;
    // Each column count the store draws clears the flag; a count of 2 leaves the archive's chart
    // marked as shown.
    if (columns <= 1 || columns == 3) chartFromArchive_ = false;  // the store drew the chart shown
    // Only a one-column chart is redrawn, and only when frames were left out and the channel has a
    // group.
    if (load_.framesLeftOut > 0 && columns <= 1 && groupOf(channel)) drawChartFromArchive(session, chartWidth);
    showDetails(session);
}

void ArchiveSession::chartWidthChanged(DecoderSession& session, int chartWidth) {
    // Only a chart drawn from the archive is redrawn; a chart the store drew keeps its width.
    if (showing(session) && chartFromArchive_) readSaying(session, [&] { drawChartFromArchive(session, chartWidth); });
}

void ArchiveSession::drawChartFromArchive(DecoderSession& session, int chartWidth) {
    const MissionChart chart =
        drawMissionChart(*reader_, boundedPeriod(), session.view.selectedChannel, std::max(chartWidth, 1));
    // The revision is one past the shown chart's, so the new content differs from the old.
    session.view.MSChart1 = missionChartContent(chart, session.view.MSChart1.revision + 1);
    session.view.Label5 = periodText(chart.period);
    chartFromArchive_ = true;
}

void ArchiveSession::showDetails(DecoderSession& session) {
    session.view.loadSummary = summary_;
    // The status line: where the record shown came from.
    std::string text = archive_->path();
    const int beacon = shownBeaconRecord(session);
    // Record n maps to frameIds_[n - 1]: record 1 is the first id. A beacon of 0 or past the ids
    // adds no reception text.
    if (beacon >= 1 && static_cast<std::size_t>(beacon) <= frameIds_.size()) {
        text += ": " + receptionsText(reader_->receptionsOf(frameIds_[static_cast<std::size_t>(beacon - 1)]));
    }
    session.view.Text4 = text;
}

}  // namespace skarna
