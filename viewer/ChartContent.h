#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace skarna {

enum class ChartKind { Bar = 1, Line = 3 };  // the chart control's type codes

struct ValueAxis {
    bool automatic = true;
    double minimum = 0;
    double maximum = 0;
};

// What a chart draw sets on a chart (MSChart1, MSChart2). A draw replaces only
// the properties it sets; the others keep what an earlier draw left. The window
// turns this value into QCustomPlot calls in one place.
struct ChartContent {
    int rows = 0;
    int columns = 0;
    std::vector<double> values;          // row-major: values[(row - 1) * columns + (column - 1)]
    std::vector<std::string> rowLabels;  // one per row, empty where a draw sets none
    std::vector<std::string> legendTexts;  // one per series
    ChartKind kind = ChartKind::Bar;
    double lineWidth = 1;                  // of series 1
    std::vector<std::optional<std::uint32_t>> fillColours;  // per series, &H00BBGGRR&
    int labelEvery = 0;                    // 0: automatic row labelling; k: a label and a tick on every k-th row
    ValueAxis valueAxis;
    std::uint64_t revision = 0;            // raised by every draw, so that the window redraws only on change

    double value(int row, int column) const { return values[static_cast<std::size_t>((row - 1) * columns + (column - 1))]; }
};

}  // namespace skarna
