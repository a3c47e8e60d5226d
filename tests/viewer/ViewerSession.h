/*
 * Test helper that owns a telemetry store, a main-window view, display settings and a fake
 * platform, and bundles them into a Viewer through operator*. The add helpers append one record to
 * a group's store, set its time and store the given channel values, so a test builds its data
 * before calling the browser functions. timeOfRecord makes a time text whose clock part shows the
 * record number.
 */
#pragma once

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "core/TelemetryStore.h"
#include "support/FakePlatform.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/Viewer.h"

namespace skarna::test {

using ChannelValue = std::pair<int, double>;

// What the record browser and the charts work on, as after start-up and a load
// start: the catalogue in the panel, the counts set to 0, a fake platform.
struct ViewerSession {
    FakePlatform fake;
    std::unique_ptr<TelemetryStore> records = std::make_unique<TelemetryStore>();
    std::unique_ptr<MainWindowView> display = std::make_unique<MainWindowView>();
    DisplaySettings settings;

    // Passing false leaves the counts unset, as before any load.
    explicit ViewerSession(bool loadStarted = true) {
        applyCatalogue(display->panel);
        if (loadStarted) records->resetCounts();
    }

    // The fake platform is passed for both platform arguments of Viewer.
    Viewer operator*() { return {*records, *display, settings, fake, fake}; }
    TelemetryStore& store() { return *records; }
    MainWindowView& view() { return *display; }
    // The channel number is used as the row index without a range check.
    const std::string& valueText(int channel) { return display->panel.rows[channel].valueText; }

    BeaconRecord& addBeacon(const std::string& time, std::initializer_list<ChannelValue> values = {}) {
        // appendRecord gives the index of the new slot in the group, and beaconAt returns that
        // slot to fill.
        BeaconRecord& record = store().beaconAt(store().appendRecord(ChannelGroup::Beacon));
        record.time = time;
        for (const auto& [channel, value] : values) record.values.store(channel, value);
        return record;
    }
    EpsRecord& addEps(const std::string& time, std::initializer_list<ChannelValue> values = {}) {
        EpsRecord& record = store().epsAt(store().appendRecord(ChannelGroup::Eps));
        record.time = time;
        for (const auto& [channel, value] : values) record.values.store(channel, value);
        return record;
    }
    ObcRecord& addObc(const std::string& time, std::initializer_list<ChannelValue> values = {}) {
        ObcRecord& record = store().obcAt(store().appendRecord(ChannelGroup::Obc));
        record.time = time;
        for (const auto& [channel, value] : values) record.values.store(channel, value);
        return record;
    }
};

// "01.02.2020 12:00:07" for n = 7: a time whose clock part tells the record.
inline std::string timeOfRecord(int n) {
    // For n = 75 this gives minutes 1 and seconds 15; numbers repeat after 3600 records, because
    // the hour stays fixed.
    const int seconds = n % 60;
    const int minutes = (n / 60) % 60;
    char text[32];
    std::snprintf(text, sizeof text, "01.02.2020 12:%02d:%02d", minutes, seconds);
    return text;
}

}  // namespace skarna::test
