#include "decode/EpsDecoder.h"

#include <cmath>
#include <cstdint>

#include "core/DecodeFailure.h"
#include "core/FieldReaders.h"
#include "core/TelemetryCore.h"

namespace skarna {
namespace {

// Where a channel's raw value comes from.
enum class Source {
    U16,       // readU16LE(position)
    BitField,  // readBitField(position, startBit, length)
    Byte,      // the unsigned byte at position
    Flag,      // bit startBit of the byte at position, as 0 or 1
};

struct RawSource {
    Source kind;
    int position;
    int startBit = 0;
    int length = 0;
};

constexpr RawSource u16(int position) { return {Source::U16, position}; }
constexpr RawSource bits(int position, int startBit, int length) {
    return {Source::BitField, position, startBit, length};
}
constexpr RawSource byte(int position) { return {Source::Byte, position}; }
constexpr RawSource flag(int position, int bit) { return {Source::Flag, position, bit}; }

// How a channel's engineering value comes from its raw value. Every formula is
// evaluated left to right as written, with its constants as written.
struct Conversion {
    enum class Kind { Raw, Eighth, Current, Voltage, Thermistor };
    Kind kind = Kind::Raw;
    double fullScale = 0;  // Current: 4096 for 12-bit fields, 1024 for 10-bit fields
    double shunt = 0;      // Current: the shunt resistance
    double gain = 0;       // Current: the amplifier's gain
    double divider = 0;    // Voltage: the divider ratio

    double operator()(double r) const;
};

constexpr Conversion raw{Conversion::Kind::Raw};
constexpr Conversion eighth{Conversion::Kind::Eighth};
constexpr Conversion thermistor{Conversion::Kind::Thermistor};
constexpr Conversion current(double fullScale, double shunt, double gain) {
    return {Conversion::Kind::Current, fullScale, shunt, gain};
}
constexpr Conversion voltage(double divider) { return {Conversion::Kind::Voltage, 0, 0, 0, divider}; }

// The battery thermistors' curve: 25 C at r = 491.52, colder as r rises. A raw
// value of 0 would divide by zero, and ends the decoding of the frame.
double thermistorCelsius(double r) {
    if (r == 0) throw DecodeFailure("battery thermistor reading of 0");
    double q = 5406.72 / r;
    q = q - 1;
    const double l = std::log(10 / q);
    return 1 / ((1 / 298.15) + (1 / 3988.0) * l) - 273.15;
}

double Conversion::operator()(double r) const {
    switch (kind) {
    case Kind::Raw: return r;
    case Kind::Eighth: return r * 0.125;
    // Every analogue reading multiplies by the 2.5 V reference before any division.
    case Kind::Current: return r * 2.5 / fullScale / shunt / gain * 1000;
    case Kind::Voltage: return r * 2.5 / 4096 * divider;
    case Kind::Thermistor: return thermistorCelsius(r);
    }
    return r;
}

struct EpsField {
    int channel;
    RawSource source;
    Conversion conversion;
};

// The block's layout, in channel order: channels are decoded in this order, so a
// failing thermistor leaves every later row unwritten.
constexpr EpsField EPS_FIELDS[] = {
    {16, u16(39), raw},
    {17, bits(41, 0, 2), raw},
    {18, bits(41, 2, 12), eighth},
    {19, bits(42, 6, 12), eighth},
    {20, bits(44, 2, 12), current(4096.0, 0.3, 20.0)},
    {21, bits(45, 6, 12), voltage(4.0)},
    {22, bits(47, 2, 12), current(4096.0, 0.05, 50.0)},
    {23, bits(48, 6, 12), voltage(3.75)},
    {24, bits(50, 2, 12), voltage(2.5)},
    {25, bits(51, 6, 12), voltage(2.0)},
    {26, bits(53, 2, 12), current(4096.0, 0.3, 50.0)},
    {27, bits(54, 6, 10), current(1024.0, 0.3, 50.0)},
    {28, bits(56, 0, 10), current(1024.0, 0.1, 20.0)},
    {29, bits(57, 2, 12), current(4096.0, 0.1, 20.0)},
    {30, bits(58, 6, 12), voltage(2.2)},
    {31, bits(60, 2, 12), current(4096.0, 0.05, 50.0)},
    {32, bits(61, 6, 12), current(4096.0, 0.05, 50.0)},
    {33, bits(63, 2, 12), current(4096.0, 0.05, 50.0)},
    {34, bits(64, 6, 12), current(4096.0, 0.05, 50.0)},
    {35, bits(66, 2, 12), current(4096.0, 0.05, 50.0)},
    {36, bits(67, 6, 12), current(4096.0, 0.1, 50.0)},
    {37, bits(69, 2, 12), current(4096.0, 0.3, 50.0)},
    {38, bits(70, 6, 12), current(4096.0, 0.3, 50.0)},
    {39, bits(72, 2, 12), current(4096.0, 0.2, 50.0)},
    {40, bits(73, 6, 12), current(4096.0, 0.1, 50.0)},
    {41, bits(75, 2, 12), current(4096.0, 0.3, 20.0)},
    {42, bits(76, 6, 12), current(4096.0, 0.3, 20.0)},
    {43, bits(78, 2, 12), current(4096.0, 0.5, 50.0)},
    {44, bits(79, 6, 12), current(4096.0, 0.5, 50.0)},
    {45, bits(81, 2, 12), thermistor},
    {46, bits(82, 6, 12), thermistor},
    {47, byte(85), raw},  // over-current counters, one byte each
    {48, byte(86), raw},
    {49, byte(87), raw},
    {50, byte(88), raw},
    {51, byte(89), raw},
    {52, byte(90), raw},
    {53, byte(91), raw},
    {54, byte(92), raw},
    {55, byte(93), raw},
    {56, byte(94), raw},
    {57, byte(95), raw},
    {58, byte(96), raw},
    {59, u16(97), raw},
    {60, byte(99), raw},
    {61, flag(100, 0), raw},  // power flags
    {62, flag(100, 1), raw},
    {63, flag(100, 2), raw},
    {64, flag(100, 3), raw},
    {65, flag(100, 4), raw},
    {66, flag(100, 5), raw},
    {67, flag(100, 6), raw},
    {68, flag(100, 7), raw},
    {69, flag(101, 0), raw},
    {70, flag(102, 1), raw},  // bit 1: bit 0 of position 102 belongs to no flag
};

static_assert(std::size(EPS_FIELDS) == 55);

constexpr bool coversEveryEpsChannelInOrder() {
    for (std::size_t i = 0; i < std::size(EPS_FIELDS); ++i) {
        if (EPS_FIELDS[i].channel != 16 + static_cast<int>(i)) return false;
    }
    return true;
}
static_assert(coversEveryEpsChannelInOrder());

double readRaw(const FrameBuffer& buffer, const RawSource& source) {
    switch (source.kind) {
    case Source::U16: return readU16LE(buffer, source.position);
    case Source::BitField: return readBitField(buffer, source.position, source.startBit, source.length);
    case Source::Byte: return buffer.byteAt(source.position);
    case Source::Flag: {
        const int weight = 1 << source.startBit;
        return static_cast<double>(buffer.byteAt(source.position) & weight) / weight;
    }
    }
    return 0;
}

}  // namespace

void decodeEpsBlock(TelemetryCore& core) {
    const FrameBuffer& buffer = core.frameBuffer;
    // The dump goes out before anything is stored, so a frame that fails later
    // still shows in the Debug tab.
    debugEcho(core.debugEcho, &DebugEcho::Check4, buffer);

    const int n = core.store.appendRecord(ChannelGroup::Eps);
    if (n == 0) return;  // the EPS table is full; the store counts the frame
    EpsRecord& record = core.store.epsAt(n);
    record.time = buffer.frameTime;
    record.beaconNumber = core.store.count(ChannelGroup::Beacon);

    for (const EpsField& field : EPS_FIELDS) {
        record.values.store(field.channel, field.conversion(readRaw(buffer, field.source)));
    }
}

}  // namespace skarna
