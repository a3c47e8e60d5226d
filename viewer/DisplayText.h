#pragma once

#include <optional>
#include <string>

#include "core/DisplayForm.h"

namespace skarna {

// A value as its channel's display form shows it in the panel: "3.46", "ON",
// "TIMEOUT". None where the form has no text for the value (OFF/ON and the CAN
// status outside their lists, and the form None): the panel then keeps the
// text of an earlier record.
std::optional<std::string> displayText(DisplayForm form, double value, char decimalSeparator);

// The value in its display form where the form has a text for it, else in
// general number text (a chart's hover text, which has no earlier text to keep).
std::string formatInDisplayForm(DisplayForm form, double value, char decimalSeparator);

}  // namespace skarna
