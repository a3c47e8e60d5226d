#pragma once

namespace skarna::cli {

// What skarna-decode's exit status tells a script.
inline constexpr int EXIT_DONE = 0;    // at least one file was read, every output written
inline constexpr int EXIT_FAILED = 1;  // no file could be read, or an output could not be written
inline constexpr int EXIT_USAGE = 2;   // the command line was not understood; nothing was read or written

}  // namespace skarna::cli
