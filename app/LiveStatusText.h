#pragma once

#include <optional>
#include <string>

namespace skarna {

// Where a live pass in the window stands, for the indicator in its status line.
struct LiveStatus {
    enum class State { Off, Connecting, Connected, Reconnecting, Following };
    State state = State::Off;
    std::string source;         // "127.0.0.1:8100", or the followed file's path
    long long frames = 0;       // telemetry frames received in this pass
    std::optional<long long> secondsSinceLastFrame;  // none before the first frame
    long long reconnectInSeconds = 0;
    // Why the connection was refused or lost; what became of the followed
    // file, or why it gives no telemetry frame.
    std::string problem;
};

// The indicator's text: "connected to 127.0.0.1:8100, 42 frames, last 3 s ago",
// "reconnecting to 127.0.0.1:8100 in 4 s (Connection refused), 42 frames",
// "following pass.kss, no frame yet", "following pass.kss (deleted: waiting
// for a new file of that name), 42 frames"; empty when no pass runs.
std::string liveStatusText(const LiveStatus& status);

}  // namespace skarna
