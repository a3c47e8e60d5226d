#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/ChannelGroup.h"
#include "viewer/ChartContent.h"
#include "viewer/SortedList.h"

namespace skarna {

// Colours as the window system stores them: &H00BBGGRR&.
inline constexpr std::uint32_t COLOUR_LIGHT_GREY = 0x00F0F0F0;
inline constexpr std::uint32_t COLOUR_WHITE = 0x00FFFFFF;
inline constexpr std::uint32_t COLOUR_LIGHT_YELLOW = 0x00C0FFFF;
inline constexpr std::uint32_t COLOUR_ROW_117 = 0x00C0C000;

// One channel row: option button Option1(i), value box Text1(i), unit label Label2(i).
struct ChannelRow {
    std::string caption = "Option1";
    std::string valueText;
    std::string unitText;
    std::uint32_t backColour = COLOUR_LIGHT_GREY;
    bool chosen = false;
    // False when the record shown did not carry this channel: its frame wrote
    // nothing there, and the value is what the slot kept from an earlier frame.
    bool carried = true;
    // The record's own value, in the general form, when the channel's form has
    // no text for it (a CAN status of 131): the box then keeps the text of the
    // record shown before, which this tells apart. Empty otherwise.
    std::string valueWithoutText;

    void clearValue() {
        valueText.clear();
        valueWithoutText.clear();
    }
};

struct ChannelPanel {
    std::array<ChannelRow, CHANNEL_COUNT> rows;
    ChannelPanel() { rows[117].backColour = COLOUR_ROW_117; }
};

struct ScrollBarState {
    int minimum = 1;
    int position = 1;
    int maximum = 1;
};

// The main window's display state, each field named after the control that
// shows it. The debug text (Text5), the Debug switches (Check3 to Check5) and
// the section listing (List2) live in the session's TelemetryCore, where the
// decoders write them.
struct MainWindowView {
    ChannelPanel panel;
    int selectedChannel = 0;  // the channel whose group the scroll bar steps through
    std::string Frame1;  // caption of the chart frame: the selected channel's name (and unit)
    std::string Label3;  // time of the shown record
    std::string Label5;  // time span of the charted records
    std::string Label6;  // GNSS time line
    std::string Label7;  // external RTC time line
    std::string Label8;  // text message of the last Data Type 3 record shown
    bool Label8Carried = true;  // false: the message is an earlier record's, not the one shown
    std::string Label9;  // channel-decision bits line
    std::string Label10 = "Label10";  // chart maximum
    std::string Label11 = "Label11";  // chart minimum
    std::string Label12;  // data flag in hexadecimal
    std::string Text2;   // record position, or the line counter of a CSV load
    std::string Text4;   // status line
    std::string loadSummary;  // what the last batch gave: "3 files, 2 412 frames, 17 damaged, 1 unreadable"
    std::string loadProblems; // the files of the last batch that gave nothing, and why; one per line
    SortedList List1;    // chart source lines
    SortedList List3;    // chosen input files
    ScrollBarState HScroll1;
    bool Check1 = true;  // ticked: bar chart; unticked: line chart
    bool Check1Visible = true;
    bool Command1Visible = true;
    bool busyPointer = false;
    // False where nothing shows this view (the command line): the chart is then
    // not drawn and a load does not count its lines into Text2.
    bool onScreen = true;
    ChartContent MSChart1;
    ChartContent MSChart2;
};

}  // namespace skarna
