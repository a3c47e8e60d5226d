#include "core/EpsChannels.h"

#include <cmath>

#include "core/DecodeFailure.h"

namespace skarna {

double thermistorCelsius(double raw) {
    if (raw == 0) throw DecodeFailure("battery thermistor reading of 0");
    double q = 5406.72 / raw;
    q = q - 1;
    const double l = std::log(10 / q);
    // Both reciprocals are divisions made each time, not constants written out.
    return 1 / ((1 / 298.15) + (1 / 3988.0) * l) - 273.15;
}

}  // namespace skarna
