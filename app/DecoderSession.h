#pragma once

#include <string>

#include "app/AppConfig.h"
#include "core/Platform.h"
#include "core/TelemetryCore.h"
#include "viewer/MainWindowView.h"

namespace skarna {

// The one owner of everything that outlives a window event: the store, the frame
// buffer, the Debug echo and the section listing (in core), the window's display
// state, the configuration, the capture file being read and the selected channel.
// It is created when the program starts and lives until it ends.
struct DecoderSession {
    TelemetryCore core;
    MainWindowView view;
    AppConfig config;
    std::string inputPath;
    int selectedChannel = 0;
    Platform platform;
    char decimalSeparator = '.';  // the user's, read once at start
    bool loading = false;         // a batch of capture files is being read

    DecoderSession();
    DecoderSession(const DecoderSession&) = delete;
    DecoderSession& operator=(const DecoderSession&) = delete;
};

}  // namespace skarna
