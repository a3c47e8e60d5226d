#pragma once

#include <chrono>
#include <cstddef>

#include "app/OpenCommands.h"
#include "core/Platform.h"

namespace skarna {
class TelemetryStore;
}

namespace skarna::cli {

// One self-updating line on a terminal's stderr while a long batch loads:
// shown once the batch has taken half a second, refreshed a few times a second,
// removed at the end. Nothing at all when stderr is not a terminal.
class ProgressLine final : public EventPump {
public:
    explicit ProgressLine(const TelemetryStore& store);

    void batchProgress(const BatchProgress& progress);
    // Between files and between the lines of a SatNOGS export.
    void runPendingEvents() override { show(); }

private:
    using Clock = std::chrono::steady_clock;

    void show();
    void clear();

    const TelemetryStore& store_;
    const bool enabled_;
    const Clock::time_point started_ = Clock::now();
    Clock::time_point lastShown_{};
    bool shown_ = false;
    std::size_t fileNumber_ = 0;
    std::size_t fileCount_ = 0;
};

}  // namespace skarna::cli
