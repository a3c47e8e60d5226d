/*
 * Maps channel 5's code byte to volts; codes outside the four give none.
 */
#include "core/BeaconChannels.h"

namespace skarna {

std::optional<double> txPaVoltFromCode(double code) {
    if (code == 64) return 2.2;
    if (code == 32) return 2.38;
    if (code == 16) return 3.0;
    if (code == 0) return 3.65;
    return std::nullopt;
}

}  // namespace skarna
