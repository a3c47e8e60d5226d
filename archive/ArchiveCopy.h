#pragma once

#include <string>

namespace skarna {

class MissionArchive;

// Why no copy of an archive can be written at `path`, or empty. A copy is
// always a new file: nothing may lie at the path, not even a link, nor one of
// the files SQLite keeps beside a database of that name ("-wal", "-shm",
// "-journal"), which it would take for the copy's own.
std::string archiveCopyRefusal(const std::string& path);

// Writes the archive, as the caller's snapshot of it sees it (or as last
// committed), to `path`, a new file, while other programs go on writing to the
// archive: page by page through SQLite, under a hidden name beside the path,
// synced and put into place only when complete, with the archive's permission
// bits. A stop signal meanwhile removes the hidden file. Empty when the copy is
// in place, else why there is none.
std::string writeArchiveCopy(MissionArchive& archive, const std::string& path);

}  // namespace skarna
