/*
 * Turns a LiveStatus into the indicator text for the status line. The state picks the leading
 * phrase with the source. Every state except Off then appends framesText's count. While
 * reconnecting or following, a non-empty problem goes in parentheses before the count.
 */
#include "app/LiveStatusText.h"

#include "app/LoadStatus.h"

namespace skarna {
namespace {

std::string framesText(const LiveStatus& status) {
    // With zero frames, secondsSinceLastFrame is not looked at.
    if (status.frames == 0) return "no frame yet";
    // Exactly one frame takes the singular. For example, 2412 frames gives "2 412 frames".
    std::string text = groupedCount(static_cast<unsigned long long>(status.frames)) + (status.frames == 1 ? " frame" : " frames");
    // The age is added only once it is set. For example, 3 gives ", last 3 s ago".
    if (status.secondsSinceLastFrame) text += ", last " + std::to_string(*status.secondsSinceLastFrame) + " s ago";
    return text;
}

}  // namespace

std::string liveStatusText(const LiveStatus& status) {
    switch (status.state) {
    case LiveStatus::State::Off: return {};
    case LiveStatus::State::Connecting: return "connecting to " + status.source;
    case LiveStatus::State::Connected: return "connected to " + status.source + ", " + framesText(status);
    case LiveStatus::State::Reconnecting: {
        std::string text = "reconnecting to " + status.source + " in " + std::to_string(status.reconnectInSeconds) + " s";
        if (!status.problem.empty()) text += " (" + status.problem + ")";
        return text + ", " + framesText(status);
    }
    case LiveStatus::State::Following: {
        std::string text = "following " + status.source;
        if (!status.problem.empty()) text += " (" + status.problem + ")";
        return text + ", " + framesText(status);
    }
    }
    // Reached only for a state outside the enumerators, which then shows as empty, like Off.
    return {};
}

}  // namespace skarna
