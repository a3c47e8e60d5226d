#pragma once

#include <initializer_list>
#include <memory>
#include <string>
#include <utility>

#include "app/DecoderSession.h"
#include "support/FakePlatform.h"
#include "viewer/ChannelCatalogue.h"

namespace skarna::test {

using ChannelValue = std::pair<int, double>;

// A session as after start-up and a load start: the catalogue in the panel,
// the counts set to 0, the fake platform installed.
struct ViewerSession {
    FakePlatform fake;
    std::unique_ptr<DecoderSession> session = std::make_unique<DecoderSession>();

    explicit ViewerSession(bool loadStarted = true) {
        fake.install(session->platform);
        applyCatalogue(session->view.panel);
        if (loadStarted) session->core.store.resetCounts();
    }

    DecoderSession& operator*() { return *session; }
    DecoderSession* operator->() { return session.get(); }
    TelemetryStore& store() { return session->core.store; }
    MainWindowView& view() { return session->view; }
    const std::string& valueText(int channel) { return session->view.panel.rows[channel].valueText; }

    BeaconRecord& addBeacon(const std::string& time, std::initializer_list<ChannelValue> values = {}) {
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
    const int seconds = n % 60;
    const int minutes = (n / 60) % 60;
    char text[32];
    std::snprintf(text, sizeof text, "01.02.2020 12:%02d:%02d", minutes, seconds);
    return text;
}

}  // namespace skarna::test
