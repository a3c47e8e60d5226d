#pragma once

#include <cstddef>
#include <optional>
#include <string_view>

namespace skarna {

// A run of a KISS capture read whole from the bytes at hand.
struct WholeKissRun {
    std::size_t escapedLength = 0;  // the escaped bytes before the FEND that ends the run
    std::size_t length = 0;         // the bytes once unescaped
};

// Room beyond `room` that unescapeWholeRun may overwrite at `out`.
inline constexpr std::size_t WHOLE_RUN_SLACK = 16;

// Reads the run that starts at the first byte of `bytes` in one pass: finds the
// FEND that ends it and writes its unescaped bytes at `out` (FESC TFEND gives
// FEND, FESC TFESC gives FESC, any other FESC stays as it is). `out` has room
// for `room` + WHOLE_RUN_SLACK bytes. None when no FEND comes within the first
// `room` + 1 bytes, or a FESC at the end of the bytes leaves its meaning open;
// `out` may then hold some of the run.
std::optional<WholeKissRun> unescapeWholeRun(std::string_view bytes, char* out, std::size_t room);

}  // namespace skarna
