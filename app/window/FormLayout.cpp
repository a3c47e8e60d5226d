/*
 * Maps each channel number to its container and the rectangles, in twips, of its caption, value
 * box and unit label; twipsToPixels and pixelRect turn them into pixels for a screen's logical
 * DPI. The beacon frame uses fixed columns and unit positions, the EPS range fills its tab three
 * to a row by position, and the OBC and GNSS tabs come from tables. Any other channel goes to the
 * hidden area.
 */
#include "app/window/FormLayout.h"

#include "core/ChannelGroup.h"

#include <cmath>

namespace skarna::window {
namespace {

// All sizes are twips, 15 to a pixel at 96 DPI by twipsToPixels.
constexpr int CAPTION_WIDTH = 1935;
constexpr int CAPTION_HEIGHT = 255;
constexpr int VALUE_WIDTH = 735;
constexpr int VALUE_HEIGHT = 285;
constexpr int UNIT_WIDTH = 375;
constexpr int UNIT_HEIGHT = 255;
constexpr int WIDE_UNIT_WIDTH = 495;
// The gap between a value box and its unit label; narrower after a wide value
// box, whose unit would otherwise run into the next column.
constexpr int UNIT_GAP = 105;
constexpr int NARROW_UNIT_GAP = 30;
// A unit label ends this far before the next column's option button, or the tab's inner edge.
constexpr int UNIT_CLEARANCE = 15;
constexpr int TAB_INNER_RIGHT = 10575;

struct Column {
    int captionX;
    int valueX;
};

constexpr Column FRAME2_COLUMNS[3]{{120, 2160}, {3480, 5520}, {7080, 9120}};
// Fixed unit x per frame column: column 0's value box ends at 2160 + 735 = 2895, and its unit
// starts 105 later at 3000.
constexpr int FRAME2_UNIT_X[3]{3000, 6360, 9960};
constexpr Column TAB_COLUMNS[3]{{120, 2160}, {3600, 5640}, {7080, 9120}};

struct GridPlace {
    int channel;
    int column;
    int y;
};

// The beacon frame: rows at y 240 to 1500, three columns.
constexpr GridPlace FRAME2_PLACES[]{
    {2, 0, 240},   {0, 1, 240},   {1, 2, 240},   {3, 0, 480},   {4, 1, 480},  {5, 2, 480},
    {6, 0, 720},   {7, 1, 720},   {8, 2, 720},   {9, 0, 960},   {10, 1, 960}, {11, 2, 960},
    {12, 0, 1200}, {13, 1, 1200}, {14, 2, 1200}, {15, 0, 1500},
};

// Column and y of each channel on the OBC tab; rows mostly step by 240, with wider steps between
// groups.
constexpr GridPlace OBC_PLACES[]{
    {71, 0, 480},   {74, 0, 720},   {76, 0, 1080},  {79, 0, 1320},  {82, 0, 1560},  {84, 0, 1920},
    {85, 0, 2280},  {86, 0, 2520},  {87, 0, 2760},  {88, 0, 3000},  {89, 0, 3240},  {90, 0, 3480},
    {91, 0, 3720},  {110, 0, 4200}, {111, 0, 4440},
    {72, 1, 480},   {77, 1, 1080},  {80, 1, 1320},  {83, 1, 1560},  {92, 1, 1920},  {93, 1, 2280},
    {94, 1, 2520},  {95, 1, 2760},  {99, 1, 3000},  {100, 1, 3240}, {101, 1, 3480}, {102, 1, 3720},
    {96, 1, 3960},  {97, 1, 4200},  {98, 1, 4440},
    {73, 2, 480},   {78, 2, 1080},  {81, 2, 1320},  {103, 2, 1920}, {104, 2, 2280}, {105, 2, 2520},
    {106, 2, 2760}, {107, 2, 3000}, {108, 2, 3240}, {109, 2, 3480}, {112, 2, 3840}, {113, 2, 4200},
    {114, 2, 4440}, {115, 2, 4680},
};

constexpr GridPlace GNSS_PLACES[]{
    {118, 0, 480}, {119, 0, 840}, {122, 0, 1080}, {124, 0, 1320},
    {127, 1, 480}, {120, 1, 840}, {125, 1, 1080}, {128, 1, 1320},
    {121, 2, 840}, {126, 2, 1080}, {123, 2, 1320},
};

// Channels 75, 116 and 117 sit outside the client area, one under the other.
constexpr int HIDDEN_Y[3]{6960, 7200, 7440};

int valueWidth(int channel) {
    switch (channel) {
    case 84: case 92: case 103: case 110: case 111: case 112: case 118: case 127: return 1095;
    case 121: case 123: case 126: return 855;
    default: return VALUE_WIDTH;
    }
}

bool hasWideUnit(int channel) { return (channel >= 88 && channel <= 90) || (channel >= 99 && channel <= 101); }

ChannelRowPlace tabRow(RowContainer container, int channel, int column, int y) {
    const Column& c = TAB_COLUMNS[column];
    const int width = valueWidth(channel);
    const bool wideUnit = hasWideUnit(channel);
    // Channel 84 in column 0: 2160 + 1095 + 30 = 3285; a default box gives 2160 + 735 + 105 =
    // 3000.
    const int unitX = c.valueX + width + (width > VALUE_WIDTH ? NARROW_UNIT_GAP : UNIT_GAP);
    // A unit takes the room up to the next column, so that "sec" or "deg/s" is never cut.
    const int nextColumn = column < 2 ? TAB_COLUMNS[column + 1].captionX : TAB_INNER_RIGHT;
    // Column 0 with a default box: 3600 - 15 - 3000 = 585; channel 84 gets 3600 - 15 - 3285 = 300;
    // the last column's default gives 10575 - 15 - 9960 = 600.
    const int unitWidth = wideUnit ? WIDE_UNIT_WIDTH : nextColumn - UNIT_CLEARANCE - unitX;
    return {container,
            {c.captionX, y, CAPTION_WIDTH, CAPTION_HEIGHT},
            {c.valueX, y, width, VALUE_HEIGHT},
            {unitX, y, unitWidth, UNIT_HEIGHT},
            wideUnit};
}

template <std::size_t N>
const GridPlace* findPlace(const GridPlace (&places)[N], int channel) {
    // The first entry with the channel wins; nullptr when the table lacks it.
    for (const GridPlace& p : places)
        if (p.channel == channel) return &p;
    return nullptr;
}

}  // namespace

int twipsToPixels(int twips, double logicalDpi) {
    // 1500 twips is 100 px at 96 DPI and 150 px at 144 DPI; lround rounds halves away from zero.
    return static_cast<int>(std::lround(twips / 15.0 * logicalDpi / 96.0));
}

QRect pixelRect(const TwipsRect& rect, double logicalDpi) {
    // Each field is rounded on its own, so x + width in pixels can differ by one from the
    // converted right edge.
    return {twipsToPixels(rect.x, logicalDpi), twipsToPixels(rect.y, logicalDpi),
            twipsToPixels(rect.width, logicalDpi), twipsToPixels(rect.height, logicalDpi)};
}

ChannelRowPlace channelRowPlace(int channel) {
    // The frame table is searched first, so it decides for a channel that other tables also hold.
    if (const GridPlace* p = findPlace(FRAME2_PLACES, channel)) {
        const Column& c = FRAME2_COLUMNS[p->column];
        return {RowContainer::Frame2,
                {c.captionX, p->y, CAPTION_WIDTH, CAPTION_HEIGHT},
                {c.valueX, p->y, VALUE_WIDTH, VALUE_HEIGHT},
                {FRAME2_UNIT_X[p->column], p->y, UNIT_WIDTH, UNIT_HEIGHT},
                false};
    }
    // The power system's channels fill the EPS tab three to a row, in reading order.
    const ChannelRange eps = channelRange(ChannelGroup::Eps);
    // k = 4 gives column 1 and y = 480 + 240 = 720.
    if (eps.holds(channel)) {
        const int k = channel - eps.first;
        return tabRow(RowContainer::EpsTab, channel, k % 3, 480 + 240 * (k / 3));
    }
    if (const GridPlace* p = findPlace(OBC_PLACES, channel)) return tabRow(RowContainer::ObcTab, channel, p->column, p->y);
    if (const GridPlace* p = findPlace(GNSS_PLACES, channel)) return tabRow(RowContainer::GnssTab, channel, p->column, p->y);
    // Channel 75 takes slot 0, 116 slot 1, and every other channel left over slot 2, at y 7440.
    const int hiddenIndex = channel == 75 ? 0 : channel == 116 ? 1 : 2;
    const int y = HIDDEN_Y[hiddenIndex];
    return {RowContainer::Hidden,
            {11760, y, CAPTION_WIDTH, CAPTION_HEIGHT},
            {13800, y, VALUE_WIDTH, VALUE_HEIGHT},
            {14640, y, UNIT_WIDTH, UNIT_HEIGHT},
            false};
}

}  // namespace skarna::window
