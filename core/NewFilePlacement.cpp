#include "core/NewFilePlacement.h"

#include <cerrno>
#include <cstdio>
#include <fcntl.h>
#include <unistd.h>

namespace skarna {

int placeAsNewFile(const std::string& from, const std::string& to) {
    // link() fails where rename() would replace: a file made meanwhile stays.
    if (::link(from.c_str(), to.c_str()) == 0) return 0;
    const int linkError = errno;
    if (linkError != EPERM && linkError != EOPNOTSUPP && linkError != ENOSYS) return linkError;
    if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    // EINVAL: nor does the file system rename without replacing.
    return errno == EINVAL ? linkError : errno;
}

}  // namespace skarna
