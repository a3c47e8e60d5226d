#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "decode/BeaconDecoder.h"
#include "decode/TelemetryCore.h"
#include "support/TestFrames.h"

namespace skarna::test {

// A telemetry core at the start of a load, and frames decoded into it as a
// reader hands them over: placed in the buffer with a time and a dump.
class FrameDecoding : public ::testing::Test {
protected:
    void SetUp() override {
        core = std::make_unique<TelemetryCore>();
        core->store.resetCounts();
    }
    void decode(const TelemetryFrame& frame, const std::string& time = "t") {
        placeFrame(core->frameBuffer, frame);
        core->frameBuffer.frameTime = time;
        core->frameBuffer.setHexDump("DUMP " + time);
        decodeTelemetryFrame(*core);
    }
    std::unique_ptr<TelemetryCore> core;
};

}  // namespace skarna::test
