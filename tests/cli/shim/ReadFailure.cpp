// Loaded into skarna-decode with LD_PRELOAD, makes the reads of one file fail
// with EIO from a byte offset on, as a failing disk or a lost network share
// would, so that tests see what a read error part-way through a capture leaves:
//   SKARNA_FAIL_READS_OF=big.kss SKARNA_FAIL_READS_FROM=4096
// (the file is the one whose path ends with that name).
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

bool failsAt(int fd, off_t offset) {
    const char* name = std::getenv("SKARNA_FAIL_READS_OF");
    const char* from = std::getenv("SKARNA_FAIL_READS_FROM");
    if (!name || !from || offset < 0) return false;
    char link[48];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    char path[PATH_MAX];
    const ssize_t length = ::readlink(link, path, sizeof path - 1);
    if (length <= 0) return false;
    path[length] = '\0';
    const std::size_t pathLength = static_cast<std::size_t>(length);
    const std::size_t nameLength = std::strlen(name);
    if (nameLength > pathLength || std::strcmp(path + pathLength - nameLength, name) != 0) return false;
    return offset >= std::atoll(from);
}

template <typename Function>
Function next(const char* name) {
    return reinterpret_cast<Function>(::dlsym(RTLD_NEXT, name));
}

using PositionalRead = ssize_t (*)(int, void*, size_t, off_t);

ssize_t readAt(PositionalRead real, int fd, void* buffer, size_t count, off_t offset) {
    if (failsAt(fd, offset)) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count, offset);
}

}  // namespace

extern "C" ssize_t read(int fd, void* buffer, size_t count) {
    static const auto real = next<ssize_t (*)(int, void*, size_t)>("read");
    if (failsAt(fd, ::lseek(fd, 0, SEEK_CUR))) {
        errno = EIO;
        return -1;
    }
    return real(fd, buffer, count);
}

extern "C" ssize_t pread(int fd, void* buffer, size_t count, off_t offset) {
    static const auto real = next<PositionalRead>("pread");
    return readAt(real, fd, buffer, count, offset);
}

extern "C" ssize_t pread64(int fd, void* buffer, size_t count, off_t offset) {
    static const auto real = next<PositionalRead>("pread64");
    return readAt(real, fd, buffer, count, offset);
}
