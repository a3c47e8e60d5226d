#pragma once

#include <string>

namespace skarna {

// The parts of a path, split at its last "/". A bare name has no folder (""):
// it lies in the current folder; a file at the root has the folder "/".
std::string folderOf(const std::string& path);
std::string fileNameOf(const std::string& path);
// A hidden file beside the path, in the same folder: "pass.csv" with the
// suffix ".XXXXXX" gives ".pass.csv.XXXXXX". A name too long for the hidden
// one to be a file name (255 bytes) is cut at the end of a character, so that
// every name a file can have has a hidden file beside it.
std::string hiddenBeside(const std::string& path, const std::string& suffix);

}  // namespace skarna
