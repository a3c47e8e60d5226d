#pragma once

#include <string>
#include <vector>

namespace skarna {

// Root running with another user's HOME (sudo keeping it) writes the window's
// settings and pictures into that user's folders; left root's, they would
// refuse the user's own runs. Hands the paths that root made (the innermost
// first, each inside the next) to the owner of the folder that holds the last
// of them, when that owner is not root; a path that is a symbolic link, or
// not root's, stops the handing over there. Does nothing unless the process
// runs as root.
void handToOwnerOfFolder(const std::vector<std::string>& madeInnermostFirst);

// The paths of `path` and of the folders above it that are root's, up to the
// first folder that is not (at most `levels` of them, the path included), for
// handToOwnerOfFolder(); empty where no such folder comes within `levels`.
std::vector<std::string> rootsPathsBelowAnotherOwner(const std::string& path, int levels);

}  // namespace skarna
