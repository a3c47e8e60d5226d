#pragma once

#include <string>

namespace skarna {

// The parts of a path, split at its last "/". A bare name has no folder (""):
// it lies in the current folder; a file at the root has the folder "/".
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);
// A hidden file beside the path, in the same folder: "pass.csv" with the
// suffix ".XXXXXX" gives ".pass.csv.XXXXXX".
std::string hiddenBeside(const std::string& path, const std::string& suffix);

}  // namespace skarna
