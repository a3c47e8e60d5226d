#pragma once

#include "core/ChannelDefinition.h"

namespace skarna {

// The Ext ADC temperature sample is a 12-bit two's-complement number of eighths.
double extAdcTemperature(double sample);

// How a section's line in the section listing begins.
enum class ListingLine {
    Cursor,     // the cursor as the previous section left it, " | ", the name
    OwnStart,   // the section's own start, " | ", the name
    NameAlone,  // the name alone
};

// The optional sections of an OBC block, in decoding order (ascending start).
// A section's fields always sit at the same positions, whether or not the
// sections before it are present.
struct ObcSectionLayout {
    ObcSection section;
    int flagBit;        // the bit of the data flag (positions 46, 47) that announces it
    const char* name;
    int start;
    int cursorAdvance;  // added to the listing's cursor after the section
    ListingLine line;
};

inline constexpr ObcSectionLayout OBC_SECTIONS[] = {
    {ObcSection::ReservedFields, 0, "RESERVED_FIELDS", 48, 0, ListingLine::Cursor},
    {ObcSection::InnerImu, 1, "INNER_IMU", 64, 18, ListingLine::Cursor},
    {ObcSection::ExtImu, 2, "EXT_IMU", 82, 0, ListingLine::Cursor},
    {ObcSection::ExtAdc, 3, "EXT_ADC", 106, 0, ListingLine::Cursor},
    {ObcSection::Time, 4, "TIME", 119, 0, ListingLine::Cursor},
    {ObcSection::IrSensor, 8, "IR_SENSOR", 131, 14, ListingLine::Cursor},
    {ObcSection::EpsLong, 9, "EPS_LONG", 145, 68, ListingLine::OwnStart},  // its positions are not decoded
    {ObcSection::GnssTime, 5, "GNSS_TIME", 213, 0, ListingLine::Cursor},
    {ObcSection::GnssNav, 6, "GNSS_NAV", 221, 0, ListingLine::NameAlone},
};

namespace obc {
using enum ObcSection;
inline constexpr VectorTriple DS0_MAG{85, 86, 87};
inline constexpr VectorTriple DS0_ANGVEL{88, 89, 90};
inline constexpr VectorTriple DS1_MAG{93, 94, 95};
inline constexpr VectorTriple DS1_ACCEL{96, 97, 98};
inline constexpr VectorTriple DS1_ANGVEL{99, 100, 101};
inline constexpr bool FIXED_AXIS = true;
}  // namespace obc

// The on-board-computer block of a Data Type 128 frame: a header (channels 71
// to 74) and the channels of each section, decoded in ascending channel order
// within a section. The GNSS time text and the channel-decision bits of the
// record come with the GNSS_TIME and GNSS_NAV sections.
inline constexpr ChannelDefinition OBC_CHANNELS[] = {
    {71, "Mesage ID", "", DisplayForm::Floor, u32(39), RAW, obc::Header, {}, obc::FIXED_AXIS},
    {72, "full size", "", DisplayForm::Floor, u16(43), RAW, obc::Header},
    {73, "frame part nr", "", DisplayForm::Floor, byteAt(45), RAW, obc::Header},
    {74, "Data Flag", "", DisplayForm::Hex0, u16(46), RAW, obc::Header},
    {75, nullptr, "", DisplayForm::None, noField(), RAW, obc::Header},  // never written

    {76, "OBC Reset Count", "", DisplayForm::Floor, u16(48), RAW, obc::ReservedFields, {}, obc::FIXED_AXIS},
    {77, "LSM9 DS0 OC Cnt", "", DisplayForm::Floor, u16(50), RAW, obc::ReservedFields},
    {78, "LSM9 DS1 OC Cnt", "", DisplayForm::Floor, u16(52), RAW, obc::ReservedFields},
    {79, "GNSS OC Cnt", "", DisplayForm::Floor, u16(54), RAW, obc::ReservedFields},
    {80, "Camera OC Cnt", "", DisplayForm::Floor, u16(56), RAW, obc::ReservedFields},
    {81, "SD Flash OC Cnt", "", DisplayForm::Floor, u16(58), RAW, obc::ReservedFields},
    {82, "ADC OC Cnt", "", DisplayForm::Floor, u16(60), RAW, obc::ReservedFields},
    {83, "Periphery State", "", DisplayForm::Hex, u16(62), RAW, obc::ReservedFields, {}, obc::FIXED_AXIS},

    {84, "DS0 IMU Time", "ms", DisplayForm::Floor, u32(64), RAW, obc::InnerImu, {}, obc::FIXED_AXIS},
    {85, "DS0 Mag X", "\xB5" "T", DisplayForm::TwoDecimals, s16(68), {times(0.00008), times(100)}, obc::InnerImu, obc::DS0_MAG},
    {86, "DS0 Mag Y", "\xB5" "T", DisplayForm::TwoDecimals, s16(70), {times(0.00008), times(100)}, obc::InnerImu, obc::DS0_MAG},
    {87, "DS0 Mag Z", "\xB5" "T", DisplayForm::TwoDecimals, s16(72), {times(0.00008), times(100)}, obc::InnerImu, obc::DS0_MAG},
    {88, "DS0 AngVel X", "deg/s", DisplayForm::TwoDecimals, s16(74), {times(0.00875)}, obc::InnerImu, obc::DS0_ANGVEL},
    {89, "DS0 AngVel Y", "deg/s", DisplayForm::TwoDecimals, s16(76), {times(0.00875)}, obc::InnerImu, obc::DS0_ANGVEL},
    {90, "DS0 AngVel Z", "deg/s", DisplayForm::TwoDecimals, s16(78), {times(0.00875)}, obc::InnerImu, obc::DS0_ANGVEL},
    {91, "DS0 Temp", "C", DisplayForm::TwoDecimals, s16(80), {over(8), plus(20)}, obc::InnerImu},

    {92, "DS1 IMU Time", "ms", DisplayForm::Floor, u32(82), RAW, obc::ExtImu, {}, obc::FIXED_AXIS},
    {93, "DS1 Mag X", "\xB5" "T", DisplayForm::TwoDecimals, s16(86), {times(0.00014), times(100)}, obc::ExtImu, obc::DS1_MAG},
    {94, "DS1 Mag Y", "\xB5" "T", DisplayForm::TwoDecimals, s16(88), {times(0.00014), times(100)}, obc::ExtImu, obc::DS1_MAG},
    {95, "DS1 Mag Z", "\xB5" "T", DisplayForm::TwoDecimals, s16(90), {times(0.00014), times(100)}, obc::ExtImu, obc::DS1_MAG},
    {96, "DS1 Accel X", "m/s2", DisplayForm::TwoDecimals, s16(92), {times(0.000061), times(9.81)}, obc::ExtImu, obc::DS1_ACCEL},
    {97, "DS1 Accel Y", "m/s2", DisplayForm::TwoDecimals, s16(94), {times(0.000061), times(9.81)}, obc::ExtImu, obc::DS1_ACCEL},
    {98, "DS1 Accel Z", "m/s2", DisplayForm::TwoDecimals, s16(96), {times(0.000061), times(9.81)}, obc::ExtImu, obc::DS1_ACCEL},
    {99, "DS1 AngVel X", "deg/s", DisplayForm::TwoDecimals, s16(98), {times(0.00875)}, obc::ExtImu, obc::DS1_ANGVEL},
    {100, "DS1 AngVel Y", "deg/s", DisplayForm::TwoDecimals, s16(100), {times(0.00875)}, obc::ExtImu, obc::DS1_ANGVEL},
    {101, "DS1 AngVel Z", "deg/s", DisplayForm::TwoDecimals, s16(102), {times(0.00875)}, obc::ExtImu, obc::DS1_ANGVEL},
    {102, "DS1 Temp", "C", DisplayForm::TwoDecimals, s16(104), {over(16), plus(25)}, obc::ExtImu},

    {103, "Ext ADC Time", "ms", DisplayForm::Floor, u32(106), RAW, obc::ExtAdc, {}, obc::FIXED_AXIS},
    {104, "LSM9DS0 Curr", "mA", DisplayForm::TwoDecimals, sampleHigh(110), {over(4096), times(3.3), over(50), times(1000)}, obc::ExtAdc},
    {105, "Camera Curr", "mA", DisplayForm::TwoDecimals, sampleLow(111), {over(4096), times(3.3), over(10), times(1000)}, obc::ExtAdc},
    {106, "GNSS Curr", "mA", DisplayForm::TwoDecimals, sampleHigh(113), {over(4096), times(3.3), over(10), times(1000)}, obc::ExtAdc},
    {107, "LSM9DS1 Curr", "mA", DisplayForm::TwoDecimals, sampleLow(114), {over(4096), times(3.3), over(50), times(1000)}, obc::ExtAdc},
    // The SD flash shunt gives mA without the factor 1000 of its neighbours.
    {108, "SD Flash Curr", "mA", DisplayForm::TwoDecimals, sampleHigh(116), {over(4096), times(3.3), over(50 * 0.3)}, obc::ExtAdc},
    {109, "Ext ADC Temp", "C", DisplayForm::TwoDecimals, sampleLow(117), Conversion(extAdcTemperature), obc::ExtAdc},

    {110, "Sys Time", "ms", DisplayForm::Floor, u32(119), RAW, obc::Time, {}, obc::FIXED_AXIS},
    {111, "Ext RTC Time", "sec", DisplayForm::Floor, u32(123), RAW, obc::Time, {}, obc::FIXED_AXIS},

    {112, "IR Sys Time", "ms", DisplayForm::Floor, u32(131), RAW, obc::IrSensor},
    {113, "Temp ambient", "C", DisplayForm::TwoDecimals, s16(135), {over(50), minus(273.15)}, obc::IrSensor},
    {114, "Temp Obj #1", "C", DisplayForm::TwoDecimals, s16(137), {over(50), minus(273.15)}, obc::IrSensor},
    {115, "Temp Obj #2", "C", DisplayForm::TwoDecimals, s16(139), {over(50), minus(273.15)}, obc::IrSensor},
    {116, nullptr, "", DisplayForm::None, u16(141), {over(65535)}, obc::IrSensor},
    {117, nullptr, "", DisplayForm::None, u16(143), RAW, obc::IrSensor},

    {118, "GNSS Sys Time", "ms", DisplayForm::Floor, u32(213), RAW, obc::GnssTime, {}, obc::FIXED_AXIS},

    // 3.141592654 is the satellite's value of pi, kept as it is.
    {119, "Latitude", "deg", DisplayForm::TwoDecimals, doubleSwapped(221), {times(180), over(3.141592654)}, obc::GnssNav},
    {120, "Longitude", "deg", DisplayForm::TwoDecimals, doubleSwapped(229), {times(180), over(3.141592654)}, obc::GnssNav},
    {121, "Altitude", "m", DisplayForm::TwoDecimals, doubleSwapped(237), RAW, obc::GnssNav, {}, obc::FIXED_AXIS},
    {122, "Velocity", "m/s", DisplayForm::TwoDecimals, doubleSwapped(245), RAW, obc::GnssNav},
    {123, "Ch/Decision", "", DisplayForm::Hex, word24(253), RAW, obc::GnssNav},
    {124, "Osc Error", "Hz", DisplayForm::TwoDecimals, float32(256), RAW, obc::GnssNav},
    {125, "GDOP", "", DisplayForm::TwoDecimals, float32(260), RAW, obc::GnssNav},
    {126, "PDOP", "", DisplayForm::TwoDecimals, float32(264), RAW, obc::GnssNav},
    {127, "RX InTime", "sec", DisplayForm::Floor, u32(268), RAW, obc::GnssNav},
    // Only position 272 belongs to the frame; 273 to 275 hold what an earlier
    // frame or reader left in the buffer.
    {128, "Temperature", "C", DisplayForm::TwoDecimals, float32(272), RAW, obc::GnssNav},
};

// Channels with a meaning of their own beyond their value.
inline constexpr int MESSAGE_ID_CHANNEL = 71;
inline constexpr int DATA_FLAG_CHANNEL = 74;
inline constexpr int EXT_RTC_TIME_CHANNEL = 111;
inline constexpr int CHANNEL_DECISION_CHANNEL = 123;

// The GNSS time word and the channel-decision value sit at these positions.
inline constexpr int GNSS_TIME_WORD = 217;
inline constexpr int CHANNEL_DECISION_BYTES = 253;

}  // namespace skarna
