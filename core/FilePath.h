#pragma once

#include <string>

namespace skarna {

// The parts of a path, split at its last "/". A bare name has no folder (""):
// it lies in the current folder; a file at the root has the folder "/".
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);

}  // namespace skarna
