/*
 * Turns a channel value into the text of its display form, with no text where the form has none
 * for the value; formatInDisplayForm falls back to general number text in those cases.
 */
#include "viewer/DisplayText.h"

#include "viewer/NumberFormat.h"

namespace skarna {
namespace {

// The texts of CAN status codes 0 to 3, in code order.
constexpr const char* CAN_STATUS_TEXTS[] = {"OK", "ABORTED", "TIMEOUT", "UNKNOWN"};

}  // namespace

std::optional<std::string> displayText(DisplayForm form, double value, char decimalSeparator) {
    switch (form) {
    case DisplayForm::Whole: return formatWhole(value);
    case DisplayForm::TwoDecimals: return formatTwoDecimals(value, decimalSeparator);
    case DisplayForm::Floor: return formatFloor(value);
    case DisplayForm::Hex: return formatHex(value);
    case DisplayForm::Hex0: return formatHex0(value);
    case DisplayForm::OffOn:
        if (value == 0) return "OFF";
        if (value == 1) return "ON";
        return std::nullopt;
    case DisplayForm::CanStatus:
        // Compares exactly, so 2.5 or 131 matches no code and gives no text.
        for (int code = 0; code < 4; ++code)
            if (value == code) return CAN_STATUS_TEXTS[code];
        return std::nullopt;
    case DisplayForm::None: return std::nullopt;
    }
    return std::nullopt;
}

std::string formatInDisplayForm(DisplayForm form, double value, char decimalSeparator) {
    // A CAN status of 131 has no form text, so it is written by formatGeneral.
    if (auto text = displayText(form, value, decimalSeparator)) return *std::move(text);
    return formatGeneral(value, decimalSeparator);
}

}  // namespace skarna
