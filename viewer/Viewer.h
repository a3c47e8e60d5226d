#pragma once

#include "core/Platform.h"
#include "core/TelemetryStore.h"
#include "viewer/MainWindowView.h"

namespace skarna {

// The user's choices of how numbers are shown.
struct DisplaySettings {
    char decimalSeparator = '.';  // the user's, read once at start
};

// What the record browser and the charts work on: the store they read, the
// display state they write, the settings they follow and the two platform
// services they use (pending events during a long chart, the key state that
// asks for a vector chart).
struct Viewer {
    const TelemetryStore& store;
    MainWindowView& view;
    const DisplaySettings& settings;
    EventPump& events;
    KeyStateQuery& keys;
};

}  // namespace skarna
