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
constexpr std::size_t FIRST_READ_KEPT = 4096;
constexpr std::size_t LAST_READ_KEPT = 64;

// Whether the file holds `kept` at `start`.
bool holdsAt(int fd, const std::string& kept, off_t start) {
    std::string there(kept.size(), '\0');
    ssize_t got;
    do {
        got = ::pread(fd, there.data(), there.size(), start);
    } while (got < 0 && errno == EINTR);
    // A read that fails says nothing of the contents: the file counts as the same.
    return got != static_cast<ssize_t>(there.size()) || there == kept;
}

}  // namespace

FollowedFile::~FollowedFile() {
    if (fd_ >= 0) ::close(fd_);
}

std::string FollowedFile::open() {
    if (fd_ >= 0) ::close(fd_);
    position_ = 0;
    firstRead_.clear();
    lastRead_.clear();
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
        const std::string_view bytes(block.data(), static_cast<std::size_t>(got));
        if (firstRead_.size() < FIRST_READ_KEPT) firstRead_.append(bytes.substr(0, FIRST_READ_KEPT - firstRead_.size()));
        lastRead_.append(bytes.substr(bytes.size() - std::min(bytes.size(), LAST_READ_KEPT)));
        if (lastRead_.size() > LAST_READ_KEPT) lastRead_.erase(0, lastRead_.size() - LAST_READ_KEPT);
        take(bytes);
    }
    return false;
}

FollowedFile::Change FollowedFile::change() const {
    if (fd_ < 0) return Change::None;
    struct stat open {}, atPath {};
    if (::fstat(fd_, &open) != 0) return Change::None;
    const bool named = ::stat(path_.c_str(), &atPath) == 0;
    bool gone = !named && (errno == ENOENT || errno == ENOTDIR);
    if (named && (atPath.st_ino != open.st_ino || atPath.st_dev != open.st_dev)) {
        // A new file still empty (logrotate's create) is not taken before its
        // first byte: a recorder that was not told to open it goes on writing
        // the file it holds, under its new name.
        if (atPath.st_size > 0 || !S_ISREG(atPath.st_mode)) return Change::Replaced;
        gone = true;
    }
    if (open.st_size < position_) return Change::Shrank;
    // The bytes before the position are looked at again: a writer that emptied
    // the file and wrote it anew past the position between two looks left
    // other bytes there.
    if (!holdsAt(fd_, firstRead_, 0) || !holdsAt(fd_, lastRead_, position_ - static_cast<off_t>(lastRead_.size())))
        return Change::Rewritten;
    // The open file is still the one followed, read on until a new file
    // stands at the path (a recorder that starts its next pass).
    if (gone) return open.st_nlink == 0 ? Change::Deleted : Change::MovedAway;
    return Change::None;
}

bool FollowedFile::continueInReplacement() {
    if (fd_ < 0 || position_ == 0) return false;
    const int replacement = ::open(path_.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (replacement < 0) return false;
    struct stat info {};
    const bool continues = ::fstat(replacement, &info) == 0 && S_ISREG(info.st_mode) && info.st_size >= position_ &&
                           holdsAt(replacement, firstRead_, 0) &&
                           holdsAt(replacement, lastRead_, position_ - static_cast<off_t>(lastRead_.size()));
    if (!continues) {
        ::close(replacement);
        return false;
    }
    ::close(fd_);
    fd_ = replacement;
    return true;
}

std::string FollowedFile::restart() {
    const Change now = change();
    if (now == Change::Shrank || now == Change::Rewritten) {
        position_ = 0;
        firstRead_.clear();
        lastRead_.clear();
        return {};
    }
    return open();
}

}  // namespace skarna
