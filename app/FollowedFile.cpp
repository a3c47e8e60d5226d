#include "app/FollowedFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace skarna {
namespace {

constexpr std::size_t BLOCK_SIZE = 64 * 1024;

}  // namespace

FollowedFile::~FollowedFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string FollowedFile::open() {
    if (fd_ >= 0) ::close(fd_);
    position_ = 0;
    // Not blocking, so that a FIFO without a writer is refused instead of waited for.
    fd_ = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd_ < 0) return std::strerror(errno);
    struct stat info {};
    std::string failure;
    if (::fstat(fd_, &info) != 0) failure = std::strerror(errno);
    else if (S_ISDIR(info.st_mode)) failure = "is a directory";
    else if (!S_ISREG(info.st_mode)) failure = "not a regular file: only a file can be followed";
    if (!failure.empty()) {
        ::close(fd_);
        fd_ = -1;
    }
    return failure;
}

bool FollowedFile::readAppended(const std::function<void(std::string_view)>& take, std::size_t most,
                                std::string& failure) {
    failure.clear();
    if (fd_ < 0) return true;
    std::vector<char> block(BLOCK_SIZE);
    for (std::size_t read = 0; read < most;) {
        const ssize_t got = ::pread(fd_, block.data(), std::min(block.size(), most - read), position_);
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) {
            failure = std::strerror(errno);
            return true;
        }
        if (got == 0) return true;
        position_ += got;
        read += static_cast<std::size_t>(got);
        take(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
    return false;
}

FollowedFile::Change FollowedFile::change() const {
    if (fd_ < 0) return Change::None;
    struct stat open {}, named {};
    if (::fstat(fd_, &open) != 0) return Change::None;
    // While nothing stands at the path (a writer about to put a new file
    // there), the open file is still the one followed.
    if (::stat(path_.c_str(), &named) == 0 && (named.st_ino != open.st_ino || named.st_dev != open.st_dev)) {
        return Change::Replaced;
    }
    return open.st_size < position_ ? Change::Shrank : Change::None;
}

std::string FollowedFile::restart() {
    if (change() == Change::Shrank) {
        position_ = 0;
        return {};
    }
    return open();
}

}  // namespace skarna
