#pragma once

#include <string>
#include <string_view>
#include <sys/types.h>

namespace skarna {

// Whether the file at `path`, under a hidden name that process `pid` made
// (".mission.db.building-4242"), is one that process left when it was killed
// (SIGKILL, a power cut) while writing an archive or a copy of one: the
// process no longer runs, the file was begun as an archive of this program,
// and it has been untouched for long enough that no program elsewhere sharing
// the folder is still writing it.
bool isLeftBehind(const std::string& path, pid_t pid);

// The process number at the end of a hidden name after its mark
// (".mission.db.building-4242" with ".building-": 4242), or 0 when the name
// does not end so.
pid_t makerOf(std::string_view name, std::string_view mark);

}  // namespace skarna
