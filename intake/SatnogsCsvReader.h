#pragma once

#include <cstddef>
#include <string_view>

#include "intake/LineProgress.h"
#include "intake/LineSplitter.h"
#include "intake/ReadSummary.h"
#include "intake/TelemetryFrameSink.h"

namespace skarna {

struct TelemetryCore;

// Reads SatNOGS CSV exports (*.csv) as their bytes arrive: lines cut by
// LineEndRule, the time from the first 19 characters, 272-byte frames decoded.
// Each line is taken as soon as it is complete, in one of two directions:
//  - forward (push, finish): the export from its start, lines in file order,
//    as when following an export that grows during a pass;
//  - backward (startBackward, pushBackward, finishBackward): the export from
//    its end, each piece lying just before the ones pushed so far; lines are
//    taken from the last to the first, the order in which a file is read.
// What the reader holds between pieces is one line, bounded whatever the input.
class SatnogsCsvReader {
public:
    explicit SatnogsCsvReader(TelemetryCore& core, LineProgress* progress = nullptr);
    SatnogsCsvReader(const SatnogsCsvReader&) = delete;
    SatnogsCsvReader& operator=(const SatnogsCsvReader&) = delete;

    // Telemetry frames go to the sink, with the station the line names,
    // instead of being decoded (none: decoded).
    void setFrameSink(TelemetryFrameSink* sink) { sink_ = sink; }
    // The tap is shown each telemetry frame, with its station, just before it
    // is decoded (the archive of a live pass keeps every frame, stored or not).
    void setFrameTap(TelemetryFrameSink* tap) { tap_ = tap; }

    void push(std::string_view bytes);
    // The export has ended: text after its last line end that LineEndRule
    // does not read is counted as cut off. Returns what the export gave; the
    // reader is then ready for another export.
    ReadSummary finish();

    // Starts a backward read of an export of lineCount lines (as a LineCounter
    // gives them): LineProgress is told each line's index from the top, which
    // needs that count. Without a LineProgress the count is not used.
    void startBackward(long long lineCount);
    void pushBackward(std::string_view bytes);
    // The start of the export has been reached: takes its first line. Returns
    // what the export gave; the reader is then ready for another export.
    ReadSummary finishBackward();

    // A whole export held in memory, read backward like a file.
    ReadSummary readCaptureBytes(std::string_view bytes);

    // What the export has given so far.
    const ReadSummary& summary() const { return summary_; }
    // Memory held between pieces.
    std::size_t heldBytes() const { return lines_.heldBytes(); }

private:
    void takeLine(std::string_view line);
    ReadSummary endOfExport(bool unendedTextLeft);

    TelemetryCore& core_;
    LineProgress* progress_;
    TelemetryFrameSink* sink_ = nullptr;
    TelemetryFrameSink* tap_ = nullptr;
    LineSplitter lines_;
    LineSplitter::TakeLine take_;
    long long nextIndex_ = 0;  // index from the top of the line taken next
    int indexStep_ = 1;        // +1 forward, -1 backward
    ReadSummary summary_;
};

// The number of a short hexadecimal text ("A5" gives 165, "7z" 7, "x1" 0); an
// optional "0x" or "&H" prefix; blanks, tabs and line feeds are dropped.
unsigned long long parseHexNumber(std::string_view text);

// The station a SatNOGS line names: the last non-empty field after the frame's
// field, without the blanks around it ("...|HEX|| Lindvik VHF" gives "Lindvik
// VHF"); empty for a line without fields after the frame.
std::string_view stationOfLine(std::string_view line);

}  // namespace skarna
