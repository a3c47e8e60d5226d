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

// --archive DB --backup COPY: copies the archive as committed now into COPY,
// a new file, and prints what the copy holds. The exit status: 0 when the
// copy is in place, 1 when the archive was refused or no copy was written.
int copyArchive(const Options& options);

}  // namespace skarna::cli
