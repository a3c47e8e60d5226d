#pragma once

#include <cstdint>
#include <limits>
#include <vector>

#include "archive/ArchivePeriod.h"

namespace skarna {

class ArchiveReader;

// One pixel column of a chart drawn from the archive: the least and the
// largest value of the channel among the frames whose earliest reception
// falls into the column's slice of the period.
struct ChartColumn {
    double least = std::numeric_limits<double>::infinity();
    double largest = -std::numeric_limits<double>::infinity();
    long long values = 0;  // 0: no frame of the slice writes the channel
};

// A channel over a whole period, however many frames it holds, reduced to one
// min/max column per pixel: what a chart needs to show every extreme value.
struct MissionChart {
    ArchivePeriod period;
    int channel = 0;
    std::vector<ChartColumn> columns;
    long long frames = 0;  // frames of the period read
    long long values = 0;  // of those, frames that write the channel

    // The first millisecond of column k's slice.
    std::int64_t columnStartMs(std::size_t k) const;
};

// Reads every frame of the period once, in file order, and reduces the
// channel to `width` columns (at least 1). Values that are not finite are
// left out of the columns.
MissionChart drawMissionChart(ArchiveReader& reader, const ArchivePeriod& period, int channel, int width);

}  // namespace skarna
