/*
 * Turns a 12-bit two's-complement sample of eighths into degrees; 0xFF8 gives -1.0.
 */
#include "core/ObcChannels.h"

namespace skarna {

double extAdcTemperature(double sample) {
    const int s = static_cast<int>(sample);
    return ((s & 0x800) ? s - 4096 : s) * 0.125;
}

}  // namespace skarna
