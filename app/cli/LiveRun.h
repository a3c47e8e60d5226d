#pragma once

namespace skarna::cli {

struct Options;

// --connect: decodes what a KISS server sends, connecting again after a lost
// or refused connection with --reconnect, until the server closes the
// connection or SIGINT/SIGTERM; then writes the report and the summary.
// Returns the exit status.
int runConnect(const Options& options);

// --follow: reads the FILEs, then what is written to the last one, until
// SIGINT/SIGTERM; a file replaced or cut shorter is read again from its start
// as a new file. Returns the exit status.
int runFollow(const Options& options);

}  // namespace skarna::cli
