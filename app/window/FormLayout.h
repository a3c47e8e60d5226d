#pragma once

#include <QRect>

namespace skarna::window {

// Places and sizes of Form1's controls, in twips (1/1440 inch) from the top-left
// corner of the containing control, and their conversion to pixels.

struct TwipsRect {
    int x;
    int y;
    int width;
    int height;
};

// 15 twips make one pixel at 96 dots per inch; more pixels on a denser screen.
int twipsToPixels(int twips, double logicalDpi);
QRect pixelRect(const TwipsRect& rect, double logicalDpi);

inline constexpr TwipsRect CLIENT_AREA{0, 0, 10905, 12570};
// The panel: the beacon frame, the tabs and the lines under them, kept at their
// places in twips (the chart frame and the status line below it follow the window's size).
inline constexpr TwipsRect PANEL{0, 0, 10905, 7935};
// The chart frame's height when the screen has room for it, and the least it keeps.
inline constexpr int CHART_FRAME_HEIGHT = 4095;
inline constexpr int CHART_FRAME_LEAST_HEIGHT = 1800;

// The containers that hold channel rows. Hidden rows (75, 116, 117) lie outside
// the client area and are not drawn; the view keeps their texts.
enum class RowContainer { Frame2, EpsTab, ObcTab, GnssTab, Hidden };

struct ChannelRowPlace {
    RowContainer container;
    TwipsRect caption;  // Option1(i)
    TwipsRect value;    // Text1(i)
    TwipsRect unit;     // Label2(i)
    bool unitRightAligned;
};

ChannelRowPlace channelRowPlace(int channel);

namespace place {
inline constexpr TwipsRect Frame2{120, 0, 10695, 2295};
inline constexpr TwipsRect Label8{3480, 1560, 6855, 615};
inline constexpr TwipsRect SSTab1{120, 2400, 10695, 5175};
inline constexpr int TAB_STRIP_HEIGHT = 330;  // the tabs themselves; rows start at y 480
inline constexpr TwipsRect EpsSpareUnit[3]{{9960, 2340, 375, 255}, {9960, 2580, 375, 255}, {9960, 2820, 375, 255}};
inline constexpr TwipsRect Label12{9120, 480, 855, 255};
inline constexpr TwipsRect Label6{120, 1800, 6255, 255};
inline constexpr TwipsRect Label7{120, 2040, 6255, 255};
inline constexpr TwipsRect Label9{120, 2520, 9975, 255};
inline constexpr TwipsRect MSChart2{120, 2760, 10455, 2295};
inline constexpr TwipsRect Text5{120, 480, 10455, 4215};
inline constexpr TwipsRect Check3{120, 4800, 1335, 255};
inline constexpr TwipsRect Check4{1560, 4800, 855, 255};
inline constexpr TwipsRect Check5{2520, 4800, 855, 255};
inline constexpr TwipsRect Label5{120, 7680, 6615, 255};
inline constexpr TwipsRect Label3{8280, 7680, 2295, 255};
// The status line's controls: their widths and heights (Text4 takes the room left).
inline constexpr TwipsRect Command1{120, 12120, 495, 315};
inline constexpr TwipsRect Text4{720, 12120, 7575, 285};
inline constexpr TwipsRect Text2{8520, 12120, 975, 285};
inline constexpr TwipsRect HScroll1{9600, 12120, 2400, 375};
}  // namespace place

}  // namespace skarna::window
