#include "archive/MissionChart.h"

#include <algorithm>
#include <cmath>

#include "archive/ArchiveReader.h"
#include "archive/FrameChannelValue.h"

namespace skarna {
namespace {

// 128 bits, so that a period of any length maps to columns without overflow.
__extension__ using Wide = unsigned __int128;

// The distance between two times, without overflow for any pair.
Wide distance(std::int64_t from, std::int64_t to) {
    return static_cast<Wide>(static_cast<std::uint64_t>(to) - static_cast<std::uint64_t>(from));
}

// The column of a time: the period cut into equal slices.
std::size_t columnOf(std::int64_t ms, const ArchivePeriod& period, std::size_t width) {
    const Wide offset = distance(period.fromMs, ms);
    const Wide span = distance(period.fromMs, period.toMs) + 1;
    return static_cast<std::size_t>(offset * width / span);
}

}  // namespace

std::int64_t MissionChart::columnStartMs(std::size_t k) const {
    const Wide span = distance(period.fromMs, period.toMs) + 1;
    const auto width = static_cast<Wide>(std::max<std::size_t>(columns.size(), 1));
    // The first millisecond whose column is k: ceil(k * span / width).
    const auto offset = static_cast<std::uint64_t>((k * span + width - 1) / width);
    return static_cast<std::int64_t>(static_cast<std::uint64_t>(period.fromMs) + offset);
}

MissionChart drawMissionChart(ArchiveReader& reader, const ArchivePeriod& period, int channel, int width) {
    MissionChart chart;
    chart.period = period;
    chart.channel = channel;
    chart.columns.resize(static_cast<std::size_t>(std::max(width, 1)));
    if (period.empty()) return chart;
    const std::size_t columns = chart.columns.size();
    FrameChannelValue valueOf(channel);
    reader.scanFrames(period, [&](std::int64_t firstMs, std::span<const std::uint8_t> bytes) {
        ++chart.frames;
        const auto value = valueOf(bytes);
        if (!value || !std::isfinite(*value)) return;
        ++chart.values;
        ChartColumn& column = chart.columns[std::min(columnOf(firstMs, period, columns), columns - 1)];
        column.least = std::min(column.least, *value);
        column.largest = std::max(column.largest, *value);
        ++column.values;
    });
    return chart;
}

}  // namespace skarna
