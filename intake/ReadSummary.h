#pragma once

#include <cstdint>
#include <string>

namespace skarna {

// PROVISIONAL: replaced by the streaming readers' summary.
struct ReadSummary {
    std::uint64_t telemetryFrames = 0;
    std::uint64_t framesNotStored = 0;
    std::string failure;
    bool opened() const { return failure.empty(); }
    std::uint64_t damaged() const { return 0; }
    ReadSummary& operator+=(const ReadSummary& other) {
        telemetryFrames += other.telemetryFrames;
        framesNotStored += other.framesNotStored;
        return *this;
    }
};

}  // namespace skarna
