#pragma once

namespace skarna::cli {

// Outside a live pass, SIGINT and SIGTERM end the program at once, as they
// would by default, but first the handler removes the temporary files of the
// work under way (an export's, a new archive's) and says on stderr what was
// stopped: "skarna-decode: stopped by SIGINT; nothing written to out.csv".
// The signal then ends the process, so its status is still the signal's
// (128 + its number in the shell). The handler only unlinks and writes, and
// reads entries that are complete whenever it may come (UnfinishedWork); a
// stop is not waited for, so a long export or import ends at once.
void endRunOnStopSignals();

}  // namespace skarna::cli
