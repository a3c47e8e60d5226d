#include "viewer/ChannelCatalogue.h"

#include "viewer/MainWindowView.h"

namespace skarna {
namespace {

// Captions and units exactly as the satellite's engineers named them, spelling
// included ("Mesage ID"). The micro sign is the single byte 0xB5; the string is
// split after it so that the following letters are not read as hex digits.
constexpr ChannelCatalogue CATALOGUE = {{
    {0, "RF ID", "", ChannelGroup::Beacon},
    {1, "Operational Time", "sec", ChannelGroup::Beacon},
    {2, "Reboots", "", ChannelGroup::Beacon},
    {3, "MCUSR Register", "", ChannelGroup::Beacon},
    {4, "TX PA Temp", "C", ChannelGroup::Beacon},
    {5, "TX PA Volt", "V", ChannelGroup::Beacon},
    {6, "TX Pow Att", "dB", ChannelGroup::Beacon},
    {7, "Battery Volt", "V", ChannelGroup::Beacon},
    {8, "System Volt", "V", ChannelGroup::Beacon},
    {9, "RX Seq Number", "", ChannelGroup::Beacon},
    {10, "PowerSave State", "", ChannelGroup::Beacon},
    {11, "Modem RX ON Period", "sec", ChannelGroup::Beacon},
    {12, "OBC CAN Status", "", ChannelGroup::Beacon},
    {13, "EPS CAN Status", "", ChannelGroup::Beacon},
    {14, "Info Size", "", ChannelGroup::Beacon},
    {15, "Data Type", "", ChannelGroup::Beacon},
    {16, "sys time", "sec", ChannelGroup::Eps},
    {17, "ADC Correctness", "", ChannelGroup::Eps},
    {18, "ADC1 Temp", "C", ChannelGroup::Eps},
    {19, "ADC2 Temp", "C", ChannelGroup::Eps},
    {20, "StepUp Curr", "mA", ChannelGroup::Eps},
    {21, "StepUp Voltage", "V", ChannelGroup::Eps},
    {22, "AfterBQ Curr", "mA", ChannelGroup::Eps},
    {23, "Battery Voltage", "V", ChannelGroup::Eps},
    {24, "5V Sys Voltage", "V", ChannelGroup::Eps},
    {25, "3V3 Sys Voltage", "V", ChannelGroup::Eps},
    {26, "EPS \xB5" "C Curr", "mA", ChannelGroup::Eps},
    {27, "OBC \xB5" "C Curr", "mA", ChannelGroup::Eps},
    {28, "RF1 \xB5" "C Curr", "mA", ChannelGroup::Eps},
    {29, "RF2 \xB5" "C Curr", "mA", ChannelGroup::Eps},
    {30, "Solar Voltage", "V", ChannelGroup::Eps},
    {31, "Side X Curr", "mA", ChannelGroup::Eps},
    {32, "Side +Y Curr", "mA", ChannelGroup::Eps},
    {33, "Side -Y Curr", "mA", ChannelGroup::Eps},
    {34, "Side +Z Curr", "mA", ChannelGroup::Eps},
    {35, "Side -Z Curr", "mA", ChannelGroup::Eps},
    {36, "Gamma Curr", "mA", ChannelGroup::Eps},
    {37, "IRSensor Curr", "mA", ChannelGroup::Eps},
    {38, "ExtFlash Curr", "mA", ChannelGroup::Eps},
    {39, "SolSens Curr", "mA", ChannelGroup::Eps},
    {40, "MagCoils Curr", "mA", ChannelGroup::Eps},
    {41, "Coil X Curr", "mA", ChannelGroup::Eps},
    {42, "Coil Y Curr", "mA", ChannelGroup::Eps},
    {43, "Coil pZ Curr", "mA", ChannelGroup::Eps},
    {44, "Coil nZ Curr", "mA", ChannelGroup::Eps},
    {45, "Battery1 Temp", "C", ChannelGroup::Eps},
    {46, "Battery2 Temp", "C", ChannelGroup::Eps},
    {47, "n OC OBC", "", ChannelGroup::Eps},
    {48, "n OC OUT Gamma", "", ChannelGroup::Eps},
    {49, "n OC OUT RF1", "", ChannelGroup::Eps},
    {50, "n OC OUT RF2", "", ChannelGroup::Eps},
    {51, "n OC OUT Flash", "", ChannelGroup::Eps},
    {52, "n OC OUT IRSens", "", ChannelGroup::Eps},
    {53, "n OC Coil X", "", ChannelGroup::Eps},
    {54, "n OC Coil Y", "", ChannelGroup::Eps},
    {55, "n OC Coil pZ", "", ChannelGroup::Eps},
    {56, "n OC Coil nZ", "", ChannelGroup::Eps},
    {57, "n OC MagnetCoils", "", ChannelGroup::Eps},
    {58, "n OC SolarSens", "", ChannelGroup::Eps},
    {59, "Resets", "", ChannelGroup::Eps},
    {60, "Reset Reason", "", ChannelGroup::Eps},
    {61, "PWR SAT", "", ChannelGroup::Eps},
    {62, "PWR RF1", "", ChannelGroup::Eps},
    {63, "PWR RF2", "", ChannelGroup::Eps},
    {64, "PWR SunSensor", "", ChannelGroup::Eps},
    {65, "PWR Gamma", "", ChannelGroup::Eps},
    {66, "PWR IRSensor", "", ChannelGroup::Eps},
    {67, "PWR Flash", "", ChannelGroup::Eps},
    {68, "PWR Magnet X", "", ChannelGroup::Eps},
    {69, "PWR Magnet Y", "", ChannelGroup::Eps},
    {70, "PWR Magnet Z", "", ChannelGroup::Eps},
    {71, "Mesage ID", "", ChannelGroup::Obc},
    {72, "full size", "", ChannelGroup::Obc},
    {73, "frame part nr", "", ChannelGroup::Obc},
    {74, "Data Flag", "", ChannelGroup::Obc},
    {75, nullptr, "", ChannelGroup::Obc},
    {76, "OBC Reset Count", "", ChannelGroup::Obc},
    {77, "LSM9 DS0 OC Cnt", "", ChannelGroup::Obc},
    {78, "LSM9 DS1 OC Cnt", "", ChannelGroup::Obc},
    {79, "GNSS OC Cnt", "", ChannelGroup::Obc},
    {80, "Camera OC Cnt", "", ChannelGroup::Obc},
    {81, "SD Flash OC Cnt", "", ChannelGroup::Obc},
    {82, "ADC OC Cnt", "", ChannelGroup::Obc},
    {83, "Periphery State", "", ChannelGroup::Obc},
    {84, "DS0 IMU Time", "ms", ChannelGroup::Obc},
    {85, "DS0 Mag X", "\xB5" "T", ChannelGroup::Obc},
    {86, "DS0 Mag Y", "\xB5" "T", ChannelGroup::Obc},
    {87, "DS0 Mag Z", "\xB5" "T", ChannelGroup::Obc},
    {88, "DS0 AngVel X", "deg/s", ChannelGroup::Obc},
    {89, "DS0 AngVel Y", "deg/s", ChannelGroup::Obc},
    {90, "DS0 AngVel Z", "deg/s", ChannelGroup::Obc},
    {91, "DS0 Temp", "C", ChannelGroup::Obc},
    {92, "DS1 IMU Time", "ms", ChannelGroup::Obc},
    {93, "DS1 Mag X", "\xB5" "T", ChannelGroup::Obc},
    {94, "DS1 Mag Y", "\xB5" "T", ChannelGroup::Obc},
    {95, "DS1 Mag Z", "\xB5" "T", ChannelGroup::Obc},
    {96, "DS1 Accel X", "m/s2", ChannelGroup::Obc},
    {97, "DS1 Accel Y", "m/s2", ChannelGroup::Obc},
    {98, "DS1 Accel Z", "m/s2", ChannelGroup::Obc},
    {99, "DS1 AngVel X", "deg/s", ChannelGroup::Obc},
    {100, "DS1 AngVel Y", "deg/s", ChannelGroup::Obc},
    {101, "DS1 AngVel Z", "deg/s", ChannelGroup::Obc},
    {102, "DS1 Temp", "C", ChannelGroup::Obc},
    {103, "Ext ADC Time", "ms", ChannelGroup::Obc},
    {104, "LSM9DS0 Curr", "mA", ChannelGroup::Obc},
    {105, "Camera Curr", "mA", ChannelGroup::Obc},
    {106, "GNSS Curr", "mA", ChannelGroup::Obc},
    {107, "LSM9DS1 Curr", "mA", ChannelGroup::Obc},
    {108, "SD Flash Curr", "mA", ChannelGroup::Obc},
    {109, "Ext ADC Temp", "C", ChannelGroup::Obc},
    {110, "Sys Time", "ms", ChannelGroup::Obc},
    {111, "Ext RTC Time", "sec", ChannelGroup::Obc},
    {112, "IR Sys Time", "ms", ChannelGroup::Obc},
    {113, "Temp ambient", "C", ChannelGroup::Obc},
    {114, "Temp Obj #1", "C", ChannelGroup::Obc},
    {115, "Temp Obj #2", "C", ChannelGroup::Obc},
    {116, nullptr, "", ChannelGroup::Obc},
    {117, nullptr, "", ChannelGroup::Obc},
    {118, "GNSS Sys Time", "ms", ChannelGroup::Obc},
    {119, "Latitude", "deg", ChannelGroup::Obc},
    {120, "Longitude", "deg", ChannelGroup::Obc},
    {121, "Altitude", "m", ChannelGroup::Obc},
    {122, "Velocity", "m/s", ChannelGroup::Obc},
    {123, "Ch/Decision", "", ChannelGroup::Obc},
    {124, "Osc Error", "Hz", ChannelGroup::Obc},
    {125, "GDOP", "", ChannelGroup::Obc},
    {126, "PDOP", "", ChannelGroup::Obc},
    {127, "RX InTime", "sec", ChannelGroup::Obc},
    {128, "Temperature", "C", ChannelGroup::Obc},
}};

constexpr bool catalogueIsInChannelOrder() {
    for (int channel = 0; channel < CHANNEL_COUNT; ++channel) {
        const CatalogueEntry& entry = CATALOGUE[static_cast<std::size_t>(channel)];
        if (entry.channel != channel || groupOf(channel) != entry.group) return false;
    }
    return true;
}
static_assert(catalogueIsInChannelOrder());

}  // namespace

const ChannelCatalogue& channelCatalogue() { return CATALOGUE; }

void applyCatalogue(ChannelPanel& panel) {
    for (const CatalogueEntry& entry : CATALOGUE) {
        ChannelRow& row = panel.rows[static_cast<std::size_t>(entry.channel)];
        if (entry.caption) row.caption = entry.caption;
        if (*entry.unit) row.unitText = entry.unit;
    }
}

}  // namespace skarna
