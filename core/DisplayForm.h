#pragma once

namespace skarna {

// How the panel shows a channel's value.
enum class DisplayForm {
    Whole,        // rounded to a whole number, halves to the even neighbour
    TwoDecimals,  // "0.00", halves away from zero
    Floor,        // the largest whole number not greater than the value
    OffOn,        // "OFF" for 0, "ON" for 1; any other value leaves the box as it is
    CanStatus,    // "OK", "ABORTED", "TIMEOUT", "UNKNOWN" for 0 to 3; others leave the box
    Hex,          // "0x" and the upper-case hexadecimal digits
    Hex0,         // "0x0" and the same digits
    None,         // the value box is never written
};

}  // namespace skarna
