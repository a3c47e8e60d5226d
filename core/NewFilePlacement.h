#pragma once

#include <string>

namespace skarna {

// Gives the complete file `from` the name `to` as well, where no file of that
// name may be replaced: a hard link, or on a file system without hard links
// (FAT, exFAT: a USB stick) a rename that replaces nothing, after which `from`
// is gone. 0, or the errno of the failure (EEXIST: a file of that name exists).
// The caller removes `from` after a link.
int placeAsNewFile(const std::string& from, const std::string& to);

}  // namespace skarna
