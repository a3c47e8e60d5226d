#pragma once

#include <cstdint>
#include <optional>

#include "core/ChannelDefinition.h"

namespace skarna {

// Channel 5 ("TX PA Volt") from its code byte; none for a byte outside the
// table, and then the record's slot keeps what it held.
std::optional<double> txPaVoltFromCode(double code);

// The beacon header that every telemetry frame carries at positions 17 to 38;
// position 37 is the Info Size, position 38 the Data Type.
inline constexpr ChannelDefinition BEACON_CHANNELS[] = {
    {0, "RF ID", "", DisplayForm::Whole, byteAt(17), RAW},
    {1, "Operational Time", "sec", DisplayForm::Whole, u16(18), RAW},
    {2, "Reboots", "", DisplayForm::Whole, byteAt(20), RAW},
    {3, "MCUSR Register", "", DisplayForm::Whole, byteAt(21), RAW},
    {4, "TX PA Temp", "C", DisplayForm::TwoDecimals, u16(22), {over(1024), times(2500), minus(509), over(6.45)}},
    {5, "TX PA Volt", "V", DisplayForm::TwoDecimals, byteAt(24), Conversion(txPaVoltFromCode)},
    {6, "TX Pow Att", "dB", DisplayForm::Whole, byteAt(25), {times(0.5)}},
    {7, "Battery Volt", "V", DisplayForm::TwoDecimals, u16(26), {over(4096), times(2.5), times(3.75)}},
    {8, "System Volt", "V", DisplayForm::TwoDecimals, u16(28), {over(1024), times(2.5), times(4)}},
    {9, "RX Seq Number", "", DisplayForm::Whole, u16(30), RAW},
    {10, "PowerSave State", "", DisplayForm::OffOn, byteAt(32), RAW},
    {11, "Modem RX ON Period", "sec", DisplayForm::Whole, u16(33), RAW},
    {12, "OBC CAN Status", "", DisplayForm::CanStatus, byteAt(35), RAW},
    {13, "EPS CAN Status", "", DisplayForm::CanStatus, byteAt(36), RAW},
    {14, "Info Size", "", DisplayForm::Whole, byteAt(37), RAW},
    {15, "Data Type", "", DisplayForm::Whole, byteAt(38), RAW},
};

// The Data Type channel routes a frame to its block; Data Type 3 frames carry a
// text message from position 39 on, whose length the Info Size tells.
inline constexpr int DATA_TYPE_CHANNEL = 15;
inline constexpr double TEXT_MESSAGE_TYPE = 3;
inline constexpr int INFO_SIZE_POSITION = 37;
inline constexpr int MESSAGE_START = 39;

}  // namespace skarna
