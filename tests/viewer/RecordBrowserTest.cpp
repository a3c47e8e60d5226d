/*
 * Drives the record browser through a ViewerSession. Records are appended per channel group, a
 * channel is selected, the scroll position is set and onScroll is called, and the panel rows and
 * labels are then checked. The tests cover each channel's display form and the texts for OFF/ON
 * and CAN status, including values outside those lists. They also cover clamping of the position
 * to the record count, empty groups, the carried message and carried marks, and the OBC GNSS lines
 * and decision-bit chart. Finally, scrolling one group must leave the other groups' rows as they
 * were.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "viewer/RecordBrowser.h"
#include "ViewerSession.h"

namespace skarna {
namespace {

using test::timeOfRecord;
using test::ViewerSession;

// The channel number alone decides the group the value goes into, through groupOf.
struct DisplayCase {
    const char* name;
    int channel;
    double value;
    const char* expected;
};

// Puts the value into record 1 of the channel's group and selects the channel.
std::string shownText(const DisplayCase& c, char decimalSeparator = '.') {
    // A new session for each case, so the value sits alone in record 1 of its group and no text is
    // left over from an earlier case.
    ViewerSession s;
    s.settings.decimalSeparator = decimalSeparator;
    // groupOf is dereferenced without a check, so every channel in the tables must belong to a
    // group.
    switch (*groupOf(c.channel)) {
    case ChannelGroup::Beacon: s.addBeacon("t", {{c.channel, c.value}}); break;
    case ChannelGroup::Eps: s.addEps("t", {{c.channel, c.value}}); break;
    case ChannelGroup::Obc: s.addObc("t", {{c.channel, c.value}}); break;
    }
    selectChannel(*s, c.channel);
    return s.valueText(c.channel);
}

// Each row gives the channel, the stored value and the text its display form makes of it, grouped
// by form as the inline comments mark.
TEST(RecordBrowser, ShowsEachChannelInItsDisplayForm) {
    const DisplayCase cases[] = {
        // whole
        {"Reboots 2.5 to even", 2, 2.5, "2"},
        {"Reboots 3.5 to even", 2, 3.5, "4"},
        {"RF ID -2.5 to even", 0, -2.5, "-2"},
        {"TX Pow Att", 6, 12.7, "13"},
        {"Data Type", 15, 254, "254"},
        {"sys time", 16, 86400.4, "86400"},
        {"Reset Reason", 60, 3, "3"},
        // two decimals
        {"Battery Volt", 7, 3.456, "3.46"},
        {"TX PA Volt 0.285 stored below the half", 5, 0.285, "0.29"},
        {"System Volt 25.125", 8, 25.125, "25.13"},
        {"ADC1 Temp negative", 18, -4.005, "-4.01"},
        {"Battery2 Temp", 46, 21, "21.00"},
        {"DS0 Mag X", 85, -0.5, "-0.50"},
        {"Latitude", 119, 48.1234, "48.12"},
        {"Temperature", 128, 36.6, "36.60"},
        // floor
        {"Mesage ID", 71, 41.9, "41"},
        {"frame part nr negative", 73, -1.5, "-2"},
        {"Sys Time", 110, 123456789.9, "123456789"},
        {"RX InTime", 127, 7, "7"},
        // OFF/ON and CAN status
        {"PowerSave State 0", 10, 0, "OFF"},
        {"PowerSave State 1", 10, 1, "ON"},
        {"PWR Magnet Z 1", 70, 1, "ON"},
        {"OBC CAN Status 0", 12, 0, "OK"},
        {"OBC CAN Status 1", 12, 1, "ABORTED"},
        {"EPS CAN Status 2", 13, 2, "TIMEOUT"},
        {"EPS CAN Status 3", 13, 3, "UNKNOWN"},
        // hex and hex0
        {"Periphery State 255", 83, 255, "0xFF"},
        {"Ch/Decision 83", 123, 83, "0x53"},
        {"Data Flag 10", 74, 10, "0x0A"},
        {"Data Flag 0", 74, 0, "0x00"},
        {"Data Flag 255", 74, 255, "0x0FF"},
    };
    for (const auto& c : cases) EXPECT_EQ(shownText(c), c.expected) << c.name;
    // A comma applies to the two-decimal form; a whole-number form has no separator to change.
    EXPECT_EQ(shownText({"Battery Volt", 7, 3.456, ""}, ','), "3,46");
    EXPECT_EQ(shownText({"Reboots", 2, 2.5, ""}, ','), "2");
}

// Record t2 holds 2 for channel 10, 7 for 12 and -1 for 13, none of which has a text, so the rows
// keep the texts shown for t1.
TEST(RecordBrowser, OffOnAndCanStatusKeepTheOldTextForValuesOutsideTheirList) {
    ViewerSession s;
    s.addBeacon("t1", {{10, 1}, {12, 2}, {13, 0}});
    s.addBeacon("t2", {{10, 2}, {12, 7}, {13, -1}});
    s.addEps("e1", {{61, 0}});
    s.addEps("e2", {{61, 0.5}});
    selectChannel(*s, 10);
    // Position 2 is the second record of the selected channel's group; onScroll reads it into the
    // rows.
    s.view().HScroll1.position = 2;
    onScroll(*s);
    EXPECT_EQ(s.view().Label3, "t2");
    EXPECT_EQ(s.valueText(10), "ON");
    EXPECT_EQ(s.valueText(12), "TIMEOUT");
    EXPECT_EQ(s.valueText(13), "OK");
    // The row names the record's own value, so that the kept text is told apart.
    const auto withoutText = [&s](int channel) { return s.view().panel.rows[static_cast<std::size_t>(channel)].valueWithoutText; };
    EXPECT_EQ(withoutText(10), "2");
    EXPECT_EQ(withoutText(12), "7");
    EXPECT_EQ(withoutText(13), "-1");
    s.view().HScroll1.position = 1;
    onScroll(*s);
    // At t1 channel 12 holds 2, which has the text TIMEOUT, so the row no longer shows a value of
    // its own.
    EXPECT_EQ(withoutText(12), "") << "a value with a text is the record's own again";

    selectChannel(*s, 61);
    s.view().HScroll1.position = 2;
    onScroll(*s);
    EXPECT_EQ(s.view().Label3, "e2");
    // EPS channel 61 behaves the same way: 0.5 is not in its OFF/ON list, so OFF from e1 stays.
    EXPECT_EQ(s.valueText(61), "OFF");
    EXPECT_EQ(withoutText(61), "0.5");
}

TEST(RecordBrowser, SelectingNamesMarksAndShowsTheRecordAtThePosition) {
    ViewerSession s;
    // Channel 5 holds n / 10 in record n, so position 7 shows 0.70.
    for (int n = 1; n <= 120; ++n) s.addBeacon(timeOfRecord(n), {{5, n / 10.0}});
    s.view().HScroll1.position = 7;
    // Rows 5 and 9 start out chosen and row 9 yellow, so the loop below shows that selecting
    // clears every other row.
    s.view().panel.rows[5].chosen = true;  // the click
    s.view().panel.rows[9].chosen = true;
    s.view().panel.rows[9].backColour = COLOUR_LIGHT_YELLOW;

    selectChannel(*s, 5);

    EXPECT_EQ(s.view().selectedChannel, 5);
    EXPECT_EQ(s.view().Frame1, "TX PA Volt (V)");
    EXPECT_EQ(s.view().Text2, "#7 / 120");
    EXPECT_EQ(s.view().HScroll1.maximum, 120);
    EXPECT_EQ(s.valueText(5), "0.70");
    EXPECT_EQ(s.view().Label3, timeOfRecord(7));
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        const ChannelRow& row = s.view().panel.rows[channel];
        EXPECT_EQ(row.backColour, channel == 5 ? COLOUR_LIGHT_YELLOW : COLOUR_WHITE) << channel;
        EXPECT_EQ(row.chosen, channel == 5) << channel;
    }

    // A channel without a unit is titled by its name alone, and the row selected before goes back
    // to white.
    selectChannel(*s, 17);  // a channel without a unit
    EXPECT_EQ(s.view().Frame1, "ADC Correctness");
    EXPECT_EQ(s.view().panel.rows[5].backColour, COLOUR_WHITE);
}

TEST(RecordBrowser, APositionAboveTheCountMovesDownToTheCount) {
    ViewerSession s;
    for (int n = 1; n <= 3; ++n) s.addEps(timeOfRecord(n), {{20, n * 100.0}});
    // With only three EPS records, position 50 must be brought down to 3 when the channel is
    // selected.
    s.view().HScroll1.position = 50;

    selectChannel(*s, 20);

    EXPECT_EQ(s.view().HScroll1.position, 3);
    EXPECT_EQ(s.view().Text2, "#3 / 3");
    EXPECT_EQ(s.valueText(20), "300.00");
    EXPECT_EQ(s.view().Label3, timeOfRecord(3));

    // The user's scroll is clamped the same way.
    s.view().HScroll1.position = 9;
    onScroll(*s);
    EXPECT_EQ(s.view().HScroll1.position, 3);
    EXPECT_EQ(s.view().Text2, "#3 / 3");
}

TEST(RecordBrowser, AnEmptyGroupShowsNoRecordUntilALoadGivesItRecords) {
    ViewerSession s;
    s.addBeacon("b1");
    // What an earlier load left in OBC slot 1.
    s.store().obcAt(1).time = "old";
    // The slot holds values, but the OBC count stays 0, so nothing from it may be shown.
    s.store().obcAt(1).values.store(74, 10);
    s.store().obcAt(1).values.store(80, 4);
    s.view().HScroll1.position = 1;

    selectChannel(*s, 80);

    EXPECT_EQ(s.view().HScroll1.maximum, 0);
    EXPECT_EQ(s.view().HScroll1.position, 0);
    EXPECT_EQ(s.view().Text2, "#0 / 0");
    EXPECT_EQ(s.valueText(80), "");
    EXPECT_EQ(s.view().Label12, "");
    EXPECT_EQ(s.view().Label3, "");

    s.addObc("new", {{80, 6}});
    selectChannel(*s, 80);
    EXPECT_EQ(s.view().HScroll1.position, 1);
    EXPECT_EQ(s.view().Text2, "#1 / 1");
    EXPECT_EQ(s.valueText(80), "6");
    EXPECT_EQ(s.view().Label3, "new");
}

TEST(RecordBrowser, BeforeAnyLoadTheCountShowsAsNothing) {
    // Without resetCounts the count has never been set, so nothing follows "#0 / ".
    ViewerSession s(false);
    selectChannel(*s, 5);
    EXPECT_EQ(s.view().Text2, "#0 / ");
    EXPECT_EQ(s.valueText(5), "");
}

TEST(RecordBrowser, OnlyADataType3RecordReplacesTheMessageWhichGoesWithAnotherGroup) {
    ViewerSession s;
    s.addBeacon("t1", {{15, 3}});
    // Record 1 has data type 3, so its message is shown; record 2 has type 254, so its message is
    // not.
    s.store().messageAt(1) = "HELLO FROM SKARNA";
    s.addBeacon("t2", {{15, 254}});
    s.store().messageAt(2) = "not shown";
    s.addEps("e1", {{20, 1}});
    selectChannel(*s, 0);
    EXPECT_EQ(s.view().Label8, "HELLO FROM SKARNA");
    EXPECT_TRUE(s.view().Label8Carried);
    s.view().HScroll1.position = 2;
    onScroll(*s);
    // Kept, but marked as an earlier record's message.
    EXPECT_EQ(s.view().Label8, "HELLO FROM SKARNA");
    EXPECT_FALSE(s.view().Label8Carried);
    EXPECT_EQ(s.view().Label3, "t2");

    // An EPS channel's group has no message, so the label is cleared.
    selectChannel(*s, 20);
    EXPECT_EQ(s.view().Label8, "");
}

TEST(RecordBrowser, ValuesTheRecordsFrameDidNotWriteAreMarkedAndKeepTheirText) {
    ViewerSession s;
    // Record e2 stores only channel 20; channel 21 in slot 2 is left as the slot holds it.
    s.addEps("e1", {{20, 1.5}, {21, 2.5}});
    s.addEps("e2", {{20, 1.25}});
    selectChannel(*s, 20);
    EXPECT_TRUE(s.view().panel.rows[21].carried);
    s.view().HScroll1.position = 2;
    onScroll(*s);
    EXPECT_TRUE(s.view().panel.rows[20].carried);
    EXPECT_FALSE(s.view().panel.rows[21].carried);
    // The slot's value is shown as it stands (slot 2 held no value for channel 21).
    EXPECT_EQ(s.valueText(21), "0.00");
}

TEST(RecordBrowser, ObcRecordFillsTheGnssLinesAndTheDecisionBits) {
    ViewerSession s;
    // The comma also reaches the Ext RTC Time line: 1234.5 is written 1234,5.
    s.settings.decimalSeparator = ',';
    ObcRecord& first = s.addObc("o1", {{74, 10}, {111, 1234.5}});
    first.gnssTime = "2020-02-01 12:00:00";
    first.channelBits = "101100000000000000000011";
    ObcRecord& second = s.addObc("o2", {{74, 0}, {111, 7}});
    second.channelBits = "1x1";

    selectChannel(*s, 119);

    EXPECT_EQ(s.view().Label12, "0x0A");
    EXPECT_EQ(s.view().Label6, "GNSS Time    :  2020-02-01 12:00:00");
    EXPECT_EQ(s.view().Label7, "Ext RTC Time :  1234,5 s");
    EXPECT_EQ(s.view().Label9, "Channel in Decision: 101100000000000000000011");
    const ChartContent& bits = s.view().MSChart2;
    ASSERT_EQ(bits.rows, 24);
    ASSERT_EQ(bits.columns, 1);
    std::vector<double> expected(24, 0.0);
    // Character k of the bit text goes to chart row k, so "101100000000000000000011" sets rows 0,
    // 2, 3, 22 and 23 to 1.
    expected[0] = expected[2] = expected[3] = expected[22] = expected[23] = 1;
    EXPECT_EQ(bits.values, expected);
    for (int channel : {75, 116, 117}) EXPECT_EQ(s.valueText(channel), "") << channel;

    // A short text with a non-digit: missing and non-digit characters give 0.
    const auto revision = bits.revision;
    // For "1x1", row 0 and row 2 are 1; the 'x' and the rows past the text's end give 0. The
    // revision must grow so that the chart is known to have new content.
    s.view().HScroll1.position = 2;
    onScroll(*s);
    EXPECT_EQ(s.view().Label9, "Channel in Decision: 1x1");
    EXPECT_EQ(s.view().Label6, "GNSS Time    :  ");
    EXPECT_EQ(s.view().Label7, "Ext RTC Time :  7 s");
    EXPECT_EQ(s.view().Label12, "0x00");
    std::vector<double> shortBits(24, 0.0);
    shortBits[0] = shortBits[2] = 1;
    EXPECT_EQ(bits.values, shortBits);
    EXPECT_GT(bits.revision, revision);
}

TEST(RecordBrowser, ScrollingAnObcChannelLeavesTheOtherGroupsRowsAlone) {
    ViewerSession s;
    s.addBeacon("b1", {{7, 3.3}, {10, 1}});
    s.addEps("e1", {{23, 4.1}});
    s.addObc("o1", {{80, 1}});
    s.addObc("o2", {{80, 2}});
    selectChannel(*s, 7);
    selectChannel(*s, 23);
    selectChannel(*s, 80);
    std::vector<std::string> before;
    // Channels 0 to 70 cover the beacon and EPS rows, including 7 and 23, which were filled when
    // those channels were selected.
    for (int channel = 0; channel <= 70; ++channel) before.push_back(s.valueText(channel));

    s.view().HScroll1.position = 2;
    onScroll(*s);

    EXPECT_EQ(s.valueText(80), "2");
    EXPECT_EQ(s.view().Label3, "o2");
    for (int channel = 0; channel <= 70; ++channel) EXPECT_EQ(s.valueText(channel), before[channel]) << channel;
    EXPECT_EQ(s.valueText(7), "3.30");
    EXPECT_EQ(s.valueText(23), "4.10");
}

}  // namespace
}  // namespace skarna
