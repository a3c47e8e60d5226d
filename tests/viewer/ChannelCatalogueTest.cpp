/*
 * Checks the channel catalogue against fixed expectations: captions kept exactly as written, the
 * number of captioned entries, units grouped by text against every table row, and applyCatalogue
 * filling a ChannelPanel the same way on a second pass while leaving value text alone.
 */
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "core/ChannelTable.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/MainWindowView.h"

namespace skarna {
namespace {

TEST(ChannelCatalogue, CaptionsAreExactlyAsNamed) {
    const std::map<int, std::string> captions = {
        {0, "RF ID"},          {5, "TX PA Volt"},        {16, "sys time"},     {26, "EPS \xB5" "C Curr"},
        {29, "RF2 \xB5" "C Curr"}, {47, "n OC OBC"},     {70, "PWR Magnet Z"}, {71, "Mesage ID"},
        {115, "Temp Obj #2"},  {123, "Ch/Decision"},     {128, "Temperature"},
    };
    const auto& catalogue = channelDefinitions();
    for (const auto& [channel, caption] : captions) {
        // ASSERT rather than EXPECT: comparing a null caption with a std::string would read
        // through a null pointer, so the test stops before that comparison.
        ASSERT_NE(catalogue[channel].caption, nullptr) << channel;
        EXPECT_EQ(catalogue[channel].caption, caption) << channel;
    }
    int withCaption = 0;
    for (const auto& entry : catalogue) withCaption += entry.caption != nullptr;
    // The count catches any caption added or dropped outside the sample checked above.
    EXPECT_EQ(withCaption, 126);
    for (int channel : {75, 116, 117}) EXPECT_EQ(catalogue[channel].caption, nullptr) << channel;
}

// The units, grouped by text, checked against every channel of the table.
TEST(ChannelCatalogue, UnitsGroupedByText) {
    const std::map<std::string, std::vector<int>> channelsByUnit = {
        {"sec", {1, 11, 16, 111, 127}},
        {"ms", {84, 92, 103, 110, 112, 118}},
        {"C", {4, 18, 19, 45, 46, 91, 102, 109, 113, 114, 115, 128}},
        {"mA", {20, 22, 26, 27, 28, 29, 31, 32, 33, 34, 35, 36, 37, 38, 39, 40, 41, 42, 43, 44, 104, 105, 106, 107,
                108}},
        {"V", {5, 7, 8, 21, 23, 24, 25, 30}},
        {"dB", {6}},
        {"\xB5" "T", {85, 86, 87, 93, 94, 95}},
        {"deg/s", {88, 89, 90, 99, 100, 101}},
        {"m/s2", {96, 97, 98}},
        {"deg", {119, 120}},
        {"m", {121}},
        {"m/s", {122}},
        {"Hz", {124}},
    };
    std::map<int, std::string> expected;
    for (const auto& [unit, channels] : channelsByUnit)
        for (int channel : channels) expected[channel] = unit;
    // 77 is the sum of the list sizes above, so a channel listed under two units would merge into
    // one map entry and fail here.
    ASSERT_EQ(expected.size(), 77u);
    for (const auto& entry : channelDefinitions()) {
        const auto found = expected.find(entry.channel);
        // Channels in no list must carry an empty unit, so every row of the table is checked, not
        // only the listed ones.
        EXPECT_EQ(entry.unit, found == expected.end() ? std::string() : found->second) << entry.channel;
    }
}

TEST(ChannelCatalogue, ApplyingWritesCaptionsAndUnitsAndLeavesTheRest) {
    ChannelPanel panel;
    panel.rows[71].valueText = "12";
    applyCatalogue(panel);
    // The state after the first pass is kept so the second pass can be shown to change no caption
    // or unit.
    const ChannelPanel once = panel;
    applyCatalogue(panel);

    EXPECT_EQ(panel.rows[71].caption, "Mesage ID");
    EXPECT_EQ(panel.rows[71].unitText, "");
    // The value text set before applying survives both passes, so applying touches only captions
    // and units.
    EXPECT_EQ(panel.rows[71].valueText, "12");
    EXPECT_EQ(panel.rows[26].caption, "EPS \xB5" "C Curr");
    EXPECT_EQ(panel.rows[26].unitText, "mA");
    EXPECT_EQ(panel.rows[124].unitText, "Hz");
    for (int channel : {75, 116, 117}) {
        EXPECT_EQ(panel.rows[channel].caption, "Option1") << channel;
        EXPECT_EQ(panel.rows[channel].unitText, "") << channel;
    }
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        EXPECT_EQ(panel.rows[channel].caption, once.rows[channel].caption) << channel;
        EXPECT_EQ(panel.rows[channel].unitText, once.rows[channel].unitText) << channel;
    }
}

}  // namespace
}  // namespace skarna
