/*
 * Declares the battery-thermistor curve and the power-system channel rows, each giving a channel
 * number, name, unit, display form, the field its raw value is read from, and the conversion
 * applied to it. Rows run from 16 to 70 without gaps, as the checks in ChannelTable.cpp require.
 * The packed 12-bit fields follow one another: bits(41, 2, 12) covers bytes 41 and 42 up to bit
 * 14, so the next begins at bit 6 of byte 42, whose 6 + 12 = 18 bits reach into byte 44 and leave
 * bit 2 of byte 44 for the field after. A current row such as current(4096, 0.3, 20) at r = 4096
 * gives 4096 * 2.5 / 4096 / 0.3 / 20 * 1000, about 416.67 mA; voltage(4) at r = 4096 gives 10 V.
 */
#pragma once

#include "core/ChannelDefinition.h"

namespace skarna {

// The battery thermistors' curve: 25 C at r = 491.52, colder as r rises. A raw
// value of 0 would divide by zero and ends the decoding of the frame.
double thermistorCelsius(double raw);

// Built from a Function, so its kind is Function and mayEndDecoding is true: the DecodeFailure
// thrown for a raw 0 ends the frame rather than leaving the row empty. Braces with the explicit
// constructor pick the Function overload, because thermistorCelsius returns a plain double rather
// than an optional.
inline constexpr Conversion THERMISTOR{thermistorCelsius};

// The power-system block of a Data Type 254 frame, positions 39 to 102: a time
// counter, 30 fields packed least significant bit first from position 41, the
// over-current counters, the resets and the power flags. Channels are decoded
// in this order, so a failing thermistor leaves every later row unwritten.
inline constexpr ChannelDefinition EPS_CHANNELS[] = {
    {16, "sys time", "sec", DisplayForm::Whole, u16(39), RAW},
    {17, "ADC Correctness", "", DisplayForm::Whole, bits(41, 0, 2), RAW},
    {18, "ADC1 Temp", "C", DisplayForm::TwoDecimals, bits(41, 2, 12), {times(0.125)}},
    {19, "ADC2 Temp", "C", DisplayForm::TwoDecimals, bits(42, 6, 12), {times(0.125)}},
    {20, "StepUp Curr", "mA", DisplayForm::TwoDecimals, bits(44, 2, 12), current(4096, 0.3, 20)},
    {21, "StepUp Voltage", "V", DisplayForm::TwoDecimals, bits(45, 6, 12), voltage(4)},
    {22, "AfterBQ Curr", "mA", DisplayForm::TwoDecimals, bits(47, 2, 12), current(4096, 0.05, 50)},
    {23, "Battery Voltage", "V", DisplayForm::TwoDecimals, bits(48, 6, 12), voltage(3.75)},
    {24, "5V Sys Voltage", "V", DisplayForm::TwoDecimals, bits(50, 2, 12), voltage(2.5)},
    {25, "3V3 Sys Voltage", "V", DisplayForm::TwoDecimals, bits(51, 6, 12), voltage(2)},
    {26, "EPS \xB5" "C Curr", "mA", DisplayForm::TwoDecimals, bits(53, 2, 12), current(4096, 0.3, 50)},
    {27, "OBC \xB5" "C Curr", "mA", DisplayForm::TwoDecimals, bits(54, 6, 10), current(1024, 0.3, 50)},
    {28, "RF1 \xB5" "C Curr", "mA", DisplayForm::TwoDecimals, bits(56, 0, 10), current(1024, 0.1, 20)},
    {29, "RF2 \xB5" "C Curr", "mA", DisplayForm::TwoDecimals, bits(57, 2, 12), current(4096, 0.1, 20)},
    {30, "Solar Voltage", "V", DisplayForm::TwoDecimals, bits(58, 6, 12), voltage(2.2)},
    {31, "Side X Curr", "mA", DisplayForm::TwoDecimals, bits(60, 2, 12), current(4096, 0.05, 50)},
    {32, "Side +Y Curr", "mA", DisplayForm::TwoDecimals, bits(61, 6, 12), current(4096, 0.05, 50)},
    {33, "Side -Y Curr", "mA", DisplayForm::TwoDecimals, bits(63, 2, 12), current(4096, 0.05, 50)},
    {34, "Side +Z Curr", "mA", DisplayForm::TwoDecimals, bits(64, 6, 12), current(4096, 0.05, 50)},
    {35, "Side -Z Curr", "mA", DisplayForm::TwoDecimals, bits(66, 2, 12), current(4096, 0.05, 50)},
    {36, "Gamma Curr", "mA", DisplayForm::TwoDecimals, bits(67, 6, 12), current(4096, 0.1, 50)},
    {37, "IRSensor Curr", "mA", DisplayForm::TwoDecimals, bits(69, 2, 12), current(4096, 0.3, 50)},
    {38, "ExtFlash Curr", "mA", DisplayForm::TwoDecimals, bits(70, 6, 12), current(4096, 0.3, 50)},
    {39, "SolSens Curr", "mA", DisplayForm::TwoDecimals, bits(72, 2, 12), current(4096, 0.2, 50)},
    {40, "MagCoils Curr", "mA", DisplayForm::TwoDecimals, bits(73, 6, 12), current(4096, 0.1, 50)},
    {41, "Coil X Curr", "mA", DisplayForm::TwoDecimals, bits(75, 2, 12), current(4096, 0.3, 20)},
    {42, "Coil Y Curr", "mA", DisplayForm::TwoDecimals, bits(76, 6, 12), current(4096, 0.3, 20)},
    {43, "Coil pZ Curr", "mA", DisplayForm::TwoDecimals, bits(78, 2, 12), current(4096, 0.5, 50)},
    {44, "Coil nZ Curr", "mA", DisplayForm::TwoDecimals, bits(79, 6, 12), current(4096, 0.5, 50)},
    {45, "Battery1 Temp", "C", DisplayForm::TwoDecimals, bits(81, 2, 12), THERMISTOR},
    {46, "Battery2 Temp", "C", DisplayForm::TwoDecimals, bits(82, 6, 12), THERMISTOR},
    // over-current counters, one byte each
    {47, "n OC OBC", "", DisplayForm::Whole, byteAt(85), RAW},
    {48, "n OC OUT Gamma", "", DisplayForm::Whole, byteAt(86), RAW},
    {49, "n OC OUT RF1", "", DisplayForm::Whole, byteAt(87), RAW},
    {50, "n OC OUT RF2", "", DisplayForm::Whole, byteAt(88), RAW},
    {51, "n OC OUT Flash", "", DisplayForm::Whole, byteAt(89), RAW},
    {52, "n OC OUT IRSens", "", DisplayForm::Whole, byteAt(90), RAW},
    {53, "n OC Coil X", "", DisplayForm::Whole, byteAt(91), RAW},
    {54, "n OC Coil Y", "", DisplayForm::Whole, byteAt(92), RAW},
    {55, "n OC Coil pZ", "", DisplayForm::Whole, byteAt(93), RAW},
    {56, "n OC Coil nZ", "", DisplayForm::Whole, byteAt(94), RAW},
    {57, "n OC MagnetCoils", "", DisplayForm::Whole, byteAt(95), RAW},
    {58, "n OC SolarSens", "", DisplayForm::Whole, byteAt(96), RAW},
    {59, "Resets", "", DisplayForm::Whole, u16(97), RAW},
    {60, "Reset Reason", "", DisplayForm::Whole, byteAt(99), RAW},
    // power flags
    {61, "PWR SAT", "", DisplayForm::OffOn, flag(100, 0), RAW},
    {62, "PWR RF1", "", DisplayForm::OffOn, flag(100, 1), RAW},
    {63, "PWR RF2", "", DisplayForm::OffOn, flag(100, 2), RAW},
    {64, "PWR SunSensor", "", DisplayForm::OffOn, flag(100, 3), RAW},
    {65, "PWR Gamma", "", DisplayForm::OffOn, flag(100, 4), RAW},
    {66, "PWR IRSensor", "", DisplayForm::OffOn, flag(100, 5), RAW},
    {67, "PWR Flash", "", DisplayForm::OffOn, flag(100, 6), RAW},
    {68, "PWR Magnet X", "", DisplayForm::OffOn, flag(100, 7), RAW},
    {69, "PWR Magnet Y", "", DisplayForm::OffOn, flag(101, 0), RAW},
    {70, "PWR Magnet Z", "", DisplayForm::OffOn, flag(102, 1), RAW},  // bit 0 of 102 belongs to no flag
};

}  // namespace skarna
