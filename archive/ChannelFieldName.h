#pragma once

#include <string>

namespace skarna {

// A channel's name as a field of exported data, derived from its caption in
// the channel tables: lower case, words joined by "_", "+" and "-" before a
// letter or digit as "p" and "n" (the tables' own "Coil pZ", "Coil nZ"), the
// micro sign as "u" ("TX PA Volt" gives tx_pa_volt, "Side -Y Curr"
// side_ny_curr, "EPS µC Curr" eps_uc_curr). A channel without a caption is
// "channel_" and its number (channel_75).
std::string channelFieldName(int channel);

// Whether the channel's values are whole numbers by the way they are read:
// an integer field taken as it is, without conversion.
bool channelHoldsIntegers(int channel);

}  // namespace skarna
