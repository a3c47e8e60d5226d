#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "core/ChannelGroup.h"
#include "core/FixedText.h"
#include "viewer/NumberFormat.h"

namespace skarna {

class TelemetryStore;
struct ChannelPanel;

// The lines of the CSV export, written the same way whether the export is
// written at once from a finished load or a line at a time as records arrive:
// a header of the panel's captions, then one line per beacon record carrying
// the values of the EPS or OBC record decoded from the same frame.

// "time;" and every caption, each closed by ";", and the line end.
std::string csvHeaderLine(const ChannelPanel& panel);

// Beacon record r's line, with the values of EPS record eps and OBC record obc
// (0: the frame gave none), ended by the line end, appended to `line`.
void appendCsvRecordLine(std::string& line, const TelemetryStore& store, int r, int eps, int obc,
                         char decimalSeparator);
// The same line written at `out`, which has room for CSV_LINE_ROOM characters;
// returns its end. The export of a whole load puts its lines together in place.
char* writeCsvRecordLine(char* out, const TelemetryStore& store, int r, int eps, int obc, char decimalSeparator);
// The longest line: a time of doubled quotes in quotes and its ";", every
// value in its longest form and its ";", the line end.
inline constexpr std::size_t CSV_LINE_ROOM =
    (2 * TimeText::capacity + 3) + 1 + static_cast<std::size_t>(CHANNEL_COUNT) * (GENERAL_TEXT_ROOM + 1) + 2;

// A record's time as its field: quoted (inner quotes doubled) when it holds
// ";", a double quote, CR or LF; a leading "'" when it starts like a formula.
std::string csvTimeField(std::string_view time);
// The same field appended to the text of the export.
void appendCsvTimeField(std::string& text, std::string_view time);

// For every beacon record, the first EPS and the first OBC record decoded from
// the same frame. Records are looked at once, as they are stored, so that an
// export written as a pass arrives pairs them exactly as one written at its end.
class FramePartners {
public:
    // Takes in the EPS and OBC records stored since the last call.
    void update(const TelemetryStore& store);
    int epsOf(int beacon) const { return partnerOf(eps_, beacon); }
    int obcOf(int beacon) const { return partnerOf(obc_, beacon); }

private:
    static int partnerOf(const std::vector<int>& partners, int beacon);

    std::vector<int> eps_;  // indexed by beacon record; 0: none
    std::vector<int> obc_;
    int epsSeen_ = 0;
    int obcSeen_ = 0;
};

}  // namespace skarna
