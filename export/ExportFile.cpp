#include "export/ExportFile.h"

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skarna {

std::string withExtension(const std::string& path, const std::string& extension) {
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    const bool nameHasDot = dot != std::string::npos && dot >= nameStart;
    return (nameHasDot ? path.substr(0, dot) : path) + "." + extension;
}

bool sameFile(const std::string& a, const std::string& b) {
    if (a == b) return true;
    struct stat first {}, second {};
    if (::stat(a.c_str(), &first) != 0 || ::stat(b.c_str(), &second) != 0) return false;
    return first.st_dev == second.st_dev && first.st_ino == second.st_ino;
}

std::string avoidingInputs(std::string path, const std::vector<std::string>& inputs) {
    const auto isInput = [&inputs](const std::string& candidate) {
        for (const std::string& input : inputs) {
            if (sameFile(candidate, input)) return true;
        }
        return false;
    };
    while (isInput(path)) {
        const std::size_t slash = path.rfind('/');
        const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
        const std::size_t dot = path.rfind('.');
        const std::size_t insertAt = dot != std::string::npos && dot >= nameStart ? dot : path.size();
        path.insert(insertAt, "-export");
    }
    return path;
}

namespace {

// The mode a newly created file would get; an existing target keeps its own.
mode_t modeFor(const std::string& targetPath) {
    struct stat info {};
    if (::stat(targetPath.c_str(), &info) == 0 && S_ISREG(info.st_mode)) return info.st_mode & 07777;
    const mode_t mask = ::umask(0);
    ::umask(mask);
    return 0666 & ~mask;
}

}  // namespace

ReplacingFile::ReplacingFile(std::string targetPath, TextEncoding encoding, FifoWithoutReader fifoWithoutReader)
    : destination_(outputDestinationOf(targetPath)), encoding_(encoding) {
    using Kind = OutputDestination::Kind;
    switch (destination_.kind) {
    case Kind::Unreachable:
        failed_ = true;
        failure_ = destination_.failure;
        return;
    case Kind::Descriptor:
        directDescriptor_ = destination_.descriptor;
        return;
    case Kind::OpenedFile: {
        // A FIFO waits here for its reader, as any program writing to it
        // would, unless a FIFO without one is refused: then it is opened
        // without waiting, which fails at once where nobody reads, and
        // written without waiting for long (see flushDirect).
        boundedWait_ = fifoWithoutReader == FifoWithoutReader::Refuse;
        directDescriptor_ = ::open(destination_.path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC | (boundedWait_ ? O_NONBLOCK : 0));
        if (directDescriptor_ < 0) {
            const int error = errno;
            struct stat info {};
            if (boundedWait_ && error == ENXIO && ::stat(destination_.path.c_str(), &info) == 0 && S_ISFIFO(info.st_mode)) {
                failed_ = true;
                failure_ = "no program reads from it";
            } else {
                fail(error);
            }
            return;
        }
        ownsDescriptor_ = true;
        return;
    }
    case Kind::ReplacedFile: break;
    }
    const std::string& target = destination_.path;
    // The file is replaced by a new one, which the folder's permissions allow
    // even where the file's own forbid it: a file its owner protected against
    // writing is refused, as a program writing into it would be.
    struct stat earlier {};
    const bool replacesFile = ::stat(target.c_str(), &earlier) == 0 && S_ISREG(earlier.st_mode);
    if (replacesFile && ::access(target.c_str(), W_OK) != 0) {
        fail(errno);
        return;
    }
    tempPath_ = hiddenBeside(target, ".XXXXXX");
    // No signal comes between the file's making and its entry.
    StopSignalHold hold;
    hold.hold();
    const int fd = ::mkstemp(tempPath_.data());
    if (fd < 0) {
        fail(errno);
        tempPath_.clear();
        return;
    }
    work_.emplace("nothing written to " + targetPath, tempPath_);
    hold.release();
    // The new file keeps the earlier one's owner and group where the user may
    // give them (root writing over a user's export), else its group where the
    // user belongs to it; otherwise it is the user's own, as an editor's new
    // file would be.
    if (replacesFile && ::fchown(fd, earlier.st_uid, earlier.st_gid) != 0) {
        [[maybe_unused]] const int groupOnly = ::fchown(fd, static_cast<uid_t>(-1), earlier.st_gid);
    }
    ::fchmod(fd, modeFor(target));
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        fail(errno);
        ::close(fd);
    }
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::fail(int error) {
    if (!failed_) failure_ = std::strerror(error);
    failed_ = true;
}

void ReplacingFile::write(std::string_view bytes) {
    // Latin-1 bytes go out as they are: the CSV export's pieces are 256 KiB,
    // and a copy of each took a fresh mapping of memory.
    if (encoding_ == TextEncoding::Latin1) return writeEncoded(bytes);
    writeEncoded(encodedText(bytes, encoding_));
}

void ReplacingFile::writeEncoded(std::string_view text) {
    if (failed_ || text.empty()) return;
    if (directDescriptor_ >= 0) {
        pending_ += text;
        if (pending_.size() >= (64u << 10)) flushDirect();
        return;
    }
    if (std::fwrite(text.data(), 1, text.size(), file_) != text.size()) fail(errno);
}

bool ReplacingFile::flushDirect() {
    // Where the wait is bounded, a reader that takes nothing for so long is given up.
    constexpr int LONGEST_WAIT_MS = 5000;
    std::size_t done = 0;
    while (!failed_ && done < pending_.size()) {
        const ssize_t written = ::write(directDescriptor_, pending_.data() + done, pending_.size() - done);
        if (written < 0 && errno == EINTR) continue;
        if (written < 0 && errno == EAGAIN && boundedWait_) {
            pollfd writable{directDescriptor_, POLLOUT, 0};
            int ready;
            do {
                ready = ::poll(&writable, 1, LONGEST_WAIT_MS);
            } while (ready < 0 && errno == EINTR);
            if (ready == 0) {
                failed_ = true;
                failure_ = "the program reading it took nothing for " + std::to_string(LONGEST_WAIT_MS / 1000) + " s";
            }
            continue;  // a reader that went away fails the next write (EPIPE)
        }
        if (written <= 0) fail(written < 0 ? errno : EIO);
        else done += static_cast<std::size_t>(written);
    }
    pending_.clear();
    return !failed_;
}

bool ReplacingFile::commit() {
    if (!failed_ && directDescriptor_ >= 0) {
        const bool written = flushDirect();
        if (ownsDescriptor_ && ::close(directDescriptor_) != 0 && written) fail(errno);
        ownsDescriptor_ = false;
        directDescriptor_ = -1;
        return !failed_;
    }
    if (!failed_ && file_) {
        if (std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0) fail(errno);
        if (std::fclose(file_) != 0) fail(errno);
        file_ = nullptr;
        // A stop signal comes before the file is in place or after its entry is gone.
        StopSignalHold hold;
        hold.hold();
        if (!failed_ && std::rename(tempPath_.c_str(), destination_.path.c_str()) == 0) {
            tempPath_.clear();
            work_.reset();
            return true;
        }
        fail(errno);
    }
    discard();
    return false;
}

void ReplacingFile::discard() {
    if (ownsDescriptor_) {
        ::close(directDescriptor_);
        ownsDescriptor_ = false;
    }
    directDescriptor_ = -1;
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) {
        std::remove(tempPath_.c_str());
        tempPath_.clear();
    }
    work_.reset();
}

std::string serverExportName(const std::string& address) {
    std::string name = address;
    if (const std::size_t colon = name.rfind(':'); colon != std::string::npos) name[colon] = '_';
    std::replace(name.begin(), name.end(), '/', '_');
    return name;
}

namespace {

// The path an export takes by default: beside the capture file, its extension
// replaced; a server's address keeps its dots, and the extension is appended.
std::string defaultExportPath(const ExportTarget& target, const std::string& extension) {
    if (!target.serverFolder) return withExtension(target.inputPath, extension);
    const std::string& folder = *target.serverFolder;
    const std::string name = serverExportName(target.inputPath) + "." + extension;
    if (folder.empty()) return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::optional<std::string> exportPathFor(const ExportTarget& target, const std::string& extension) {
    if (target.inputPath.empty()) return std::nullopt;
    std::vector<std::string> inputs = target.batchInputs;
    inputs.push_back(target.inputPath);
    return avoidingInputs(target.requestedPath ? *target.requestedPath : defaultExportPath(target, extension), inputs);
}

}  // namespace skarna
