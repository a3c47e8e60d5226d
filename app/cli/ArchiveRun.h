#pragma once

namespace skarna::cli {

struct Options;

// --archive DB FILE...: imports each FILE into the archive in a transaction of
// its own and prints per file its frames, the new ones and those already
// archived. The exit status: 0 when every FILE was imported, 1 when the
// archive was refused or a FILE could not be read or imported.
int importIntoArchive(const Options& options);

// --archive DB without FILEs: decodes the period (--from, --to) into the store
// as a load does, prints what it holds and writes --csv, --tlm and --influx.
int decodeArchivePeriod(const Options& options);

}  // namespace skarna::cli
