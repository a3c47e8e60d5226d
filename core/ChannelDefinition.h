#pragma once

#include "core/Conversion.h"
#include "core/DisplayForm.h"
#include "core/FieldSource.h"

namespace skarna {

// The parts of an on-board-computer block: its header and the optional
// sections that bits of the data flag announce.
enum class ObcSection : std::uint8_t {
    None,  // a channel of the beacon header or the power system
    Header,
    ReservedFields,
    InnerImu,
    ExtImu,
    ExtAdc,
    Time,
    IrSensor,
    EpsLong,
    GnssTime,
    GnssNav,
};

// The x, y and z channels of a magnetometer, gyro or accelerometer; all zero
// for a channel that is not part of a vector.
struct VectorTriple {
    int x = 0;
    int y = 0;
    int z = 0;
    constexpr bool empty() const { return x == 0; }
    constexpr bool operator==(const VectorTriple&) const = default;
};

// Everything the program knows about one channel: one row of its block's table.
struct ChannelDefinition {
    int channel;
    const char* caption;  // nullptr: the channel has none (its panel row keeps "Option1")
    const char* unit;     // single-byte text, the micro sign as 0xB5; "" for none
    DisplayForm form;
    FieldSource source;
    Conversion conversion;
    ObcSection section = ObcSection::None;
    VectorTriple vector{};
    // An OBC chart of this channel reports its largest and least positive value
    // and fixes the value axis around them.
    bool fixedChartAxis = false;
};

}  // namespace skarna
