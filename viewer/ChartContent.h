#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "core/DisplayForm.h"

namespace skarna {

enum class ChartKind { Bar = 1, Line = 3 };  // the chart control's type codes

struct ValueAxis {
    bool automatic = true;
    double minimum = 0;
    double maximum = 0;
};

// How a series' values read in the hover text: the unit and display form of its channel.
struct SeriesForm {
    std::string unit;
    DisplayForm form = DisplayForm::None;  // None: general number text
};

// What a chart draw sets on a chart (MSChart1, MSChart2). A draw replaces only
// the properties it sets; the others keep what an earlier draw left. The window
// turns this value into QCustomPlot calls in one place.
struct ChartContent {
    int rows = 0;
    int columns = 0;
    std::vector<double> values;          // row-major: values[(row - 1) * columns + (column - 1)]
    std::vector<std::string> rowLabels;  // one per row, empty where a draw sets none
    // Per row, the record it charts (1 to the group's count) and that record's
    // time in seconds since 1970 UTC (NaN when its time text is not a date):
    // what the hover text names, the marker follows and a click shows.
    std::vector<int> rowRecords;
    std::vector<double> rowTimes;
    std::vector<SeriesForm> seriesForms;   // one per series, for the hover text
    std::vector<std::string> legendTexts;  // one per series
    ChartKind kind = ChartKind::Bar;
    double lineWidth = 1;                  // of series 1
    std::vector<std::optional<std::uint32_t>> fillColours;  // per series, &H00BBGGRR&
    int labelEvery = 0;                    // 0: automatic row labelling; k: a label and a tick on every k-th row
    ValueAxis valueAxis;
    std::uint64_t revision = 0;            // raised by every draw, so that the window redraws only on change

    // The chart row that charts the record; 0 when none does.
    int rowOfRecord(int record) const {
        // Most charts hold the records in store order: record k in row k.
        if (record >= 1 && record <= static_cast<int>(rowRecords.size()) && rowRecords[static_cast<std::size_t>(record - 1)] == record)
            return record;
        for (std::size_t row = 0; row < rowRecords.size(); ++row)
            if (rowRecords[row] == record) return static_cast<int>(row) + 1;
        return 0;
    }

    double value(int row, int column) const { return values[static_cast<std::size_t>((row - 1) * columns + (column - 1))]; }
};

}  // namespace skarna
