#include "intake/CaptureFile.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <span>
#include <sys/stat.h>
#include <unistd.h>

#include "intake/KissCaptureReader.h"
#include "intake/SatnogsCsvReader.h"

namespace skarna {
namespace {

constexpr std::size_t BLOCK_SIZE = 64 * 1024;
constexpr const char* SHRANK = "the file became shorter while it was read";

class OpenFile {
public:
    explicit OpenFile(const std::string& path)
        // Not blocking, so that a FIFO without a writer is refused instead of waited for.
        : fd_(::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)) {}
    ~OpenFile() {
        if (fd_ >= 0) ::close(fd_);
    }
    OpenFile(const OpenFile&) = delete;
    OpenFile& operator=(const OpenFile&) = delete;
    int fd() const { return fd_; }

private:
    int fd_;
};

std::string errorText(int error) { return std::strerror(error); }

// Reads up to `size` bytes at `offset` (or at the current position when offset
// is negative), going on after interruptions. The count read, or -1 with errno set.
ssize_t readBlock(int fd, char* into, std::size_t size, off_t offset) {
    for (;;) {
        const ssize_t got = offset < 0 ? ::read(fd, into, size) : ::pread(fd, into, size, offset);
        if (got >= 0 || errno != EINTR) return got;
    }
}

// Pushes the file from its start in blocks; the reason when a block cannot be read.
template <class Push>
std::string readForward(int fd, std::span<char> block, Push&& push) {
    for (;;) {
        const ssize_t got = readBlock(fd, block.data(), block.size(), -1);
        if (got < 0) return errorText(errno);
        if (got == 0) return {};
        push(std::string_view(block.data(), static_cast<std::size_t>(got)));
    }
}

// Pushes the first `size` bytes of the file from its start in blocks; the
// reason when a block cannot be read.
template <class Push>
std::string readForwardUpTo(int fd, off_t size, std::span<char> block, Push&& push) {
    off_t at = 0;
    while (at < size) {
        const auto wanted = static_cast<std::size_t>(std::min<off_t>(size - at, static_cast<off_t>(block.size())));
        const ssize_t got = readBlock(fd, block.data(), wanted, at);
        if (got < 0) return errorText(errno);
        if (got == 0) return SHRANK;
        push(std::string_view(block.data(), static_cast<std::size_t>(got)));
        at += got;
    }
    return {};
}

// Pushes the first `size` bytes of the file from their end in blocks, each
// block lying just before the ones pushed; the reason when a block cannot be read.
template <class Push>
std::string readBackward(int fd, off_t size, std::span<char> block, Push&& push) {
    off_t end = size;
    while (end > 0) {
        const off_t start = std::max<off_t>(0, end - static_cast<off_t>(block.size()));
        const auto wanted = static_cast<std::size_t>(end - start);
        std::size_t have = 0;
        while (have < wanted) {
            const ssize_t got = readBlock(fd, block.data() + have, wanted - have, start + static_cast<off_t>(have));
            if (got < 0) return errorText(errno);
            if (got == 0) return SHRANK;
            have += static_cast<std::size_t>(got);
        }
        push(std::string_view(block.data(), wanted));
        end = start;
    }
    return {};
}

}  // namespace

ReadSummary readCaptureFile(const std::string& path, CaptureKind kind, TelemetryCore& core, LineProgress* lines,
                            TelemetryFrameSink* sink) {
    ReadSummary unreadable;
    unreadable.files = 1;
    unreadable.unreadableFiles = 1;

    const OpenFile file(path);
    if (file.fd() < 0) {
        unreadable.failure = errorText(errno);
        return unreadable;
    }
    struct stat info {};
    if (::fstat(file.fd(), &info) != 0) {
        unreadable.failure = errorText(errno);
        return unreadable;
    }
    if (S_ISDIR(info.st_mode)) {
        unreadable.failure = "is a directory";
        return unreadable;
    }
    if (!S_ISREG(info.st_mode)) {
        unreadable.failure = "not a regular file";
        return unreadable;
    }

    // Only the bytes read are handed on: the block is not cleared first.
    const auto blockBytes = std::make_unique_for_overwrite<char[]>(BLOCK_SIZE);
    const std::span<char> block(blockBytes.get(), BLOCK_SIZE);
    ReadSummary summary;
    std::string failure;
    if (kind == CaptureKind::Kiss) {
        KissCaptureReader reader(core);
        reader.setFrameSink(sink);
        failure = readForward(file.fd(), block, [&reader](std::string_view bytes) { reader.push(bytes); });
        summary = reader.finish();
    } else {
        // The export is read up to the size it had when it was opened, so that
        // the count and the lines agree while it grows.
        const off_t size = info.st_size;
        SatnogsCsvReader reader(core, lines);
        reader.setFrameSink(sink);
        if (lines) {
            LineCounter counter;
            failure = readForwardUpTo(file.fd(), size, block,
                                      [&counter](std::string_view bytes) { counter.push(bytes); });
            reader.startBackward(counter.finish());
        }
        if (failure.empty()) {
            failure = readBackward(file.fd(), size, block,
                                   [&reader](std::string_view bytes) { reader.pushBackward(bytes); });
        }
        // After a failing block the start of the export was never reached: the
        // line held is not a whole line and is not taken.
        summary = failure.empty() ? reader.finishBackward() : reader.summary();
    }
    summary.files = 1;
    if (!failure.empty()) {
        summary.unreadableFiles = 1;
        summary.failure = failure;
    }
    return summary;
}

}  // namespace skarna
