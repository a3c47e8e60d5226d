#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "archive/ArchiveReader.h"
#include "archive/ArchiveWriter.h"
#include "archive/MissionArchive.h"
#include "support/TempFolder.h"
#include "support/TestFrames.h"

namespace skarna::test {

// 2026-11-29 09:41:00 UTC, the morning pass of the samples.
inline constexpr std::int64_t PASS_START_MS = 1'795'945'260'000;

// A beacon frame told apart from others by its number (its operational time).
inline TelemetryFrame numberedFrame(int number, std::uint8_t dataType = 7) {
    return TelemetryFrame{}.dataType(dataType).at(18, {static_cast<std::uint8_t>(number & 0xFF),
                                                       static_cast<std::uint8_t>((number >> 8) & 0xFF)}).at(17, {0x42});
}

struct TimedFrame {
    std::int64_t ms;
    TelemetryFrame frame;
};

// A KISS capture: a numeric time frame before each frame.
inline std::string kissCapture(const std::vector<TimedFrame>& frames) {
    std::string bytes;
    for (const TimedFrame& f : frames) bytes += kissTimeFrame(static_cast<std::uint64_t>(f.ms)) + kissTelemetryFrame(f.frame);
    return bytes;
}

// A SatNOGS export of the frames (times to the second), newest line first, each line naming the station.
std::string satnogsExport(const std::vector<TimedFrame>& frames, const std::string& station);

// An archive opened for writing in a folder of its own, and a reader of it.
class ArchiveFolder {
public:
    ArchiveFolder() : folder_("skarna-archive") {}
    const TempFolder& folder() const { return folder_; }
    std::string path() const { return folder_.at("mission.db"); }
    std::unique_ptr<MissionArchive> open(ArchiveAccess access = ArchiveAccess::Write) const;

private:
    TempFolder folder_;
};

// The frame's bytes as the archive hands them back.
inline std::string bytesOf(const ArchivedFrame& frame) {
    return {reinterpret_cast<const char*>(frame.bytes.data()), frame.bytes.size()};
}

}  // namespace skarna::test
