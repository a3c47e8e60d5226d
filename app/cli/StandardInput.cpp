/*
 * Gives standard input a path that the readers can open. A regular file is read in place through
 * /proc/self/fd/0. Anything else, such as a pipe, is copied whole into an unnamed temporary file,
 * whose descriptor the object holds and closes on destruction.
 */
#include "app/cli/StandardInput.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skarna::cli {
namespace {

std::string temporaryFolder() {
    const char* folder = std::getenv("TMPDIR");
    // An unset or empty TMPDIR falls back to /tmp.
    return folder && *folder ? folder : "/tmp";
}

// A file of no name in the temporary folder, open for reading and writing.
int unnamedFile() {
    const std::string folder = temporaryFolder();
    const int fd = ::open(folder.c_str(), O_TMPFILE | O_RDWR | O_CLOEXEC, 0600);
    // A failure other than unnamed files being unsupported is returned as it is, with errno kept
    // for open's message.
    if (fd >= 0 || (errno != EOPNOTSUPP && errno != EISDIR)) return fd;
    // A file system without unnamed files: a named one, unlinked at once.
    std::string path = folder + "/skarna-decode-stdin.XXXXXX";
    const int named = ::mkstemp(path.data());
    if (named >= 0) ::unlink(path.c_str());
    return named;
}

bool copyAll(int from, int to) {
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got == 0) return true;
        if (got < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // A write may take fewer bytes than asked, so the rest of the piece is written until all
        // of it is done. A write of zero bytes counts as a failure.
        for (ssize_t done = 0; done < got;) {
            const ssize_t put = ::write(to, buffer + done, static_cast<std::size_t>(got - done));
            if (put < 0 && errno == EINTR) continue;
            if (put <= 0) return false;
            done += put;
        }
    }
}

}  // namespace

StandardInputFile::~StandardInputFile() {
    if (copy_ >= 0) ::close(copy_);
}

bool StandardInputFile::open() {
    struct stat info {};
    if (::fstat(STDIN_FILENO, &info) != 0) {
        failure_ = std::strerror(errno);
        return false;
    }
    if (S_ISREG(info.st_mode)) {
        path_ = "/proc/self/fd/0";
        return true;
    }
    copy_ = unnamedFile();
    if (copy_ < 0 || !copyAll(STDIN_FILENO, copy_)) {
        failure_ = std::strerror(errno);
        return false;
    }
    path_ = "/proc/self/fd/" + std::to_string(copy_);
    return true;
}

}  // namespace skarna::cli
