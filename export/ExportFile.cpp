#include "export/ExportFile.h"

#include <cstdlib>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace skarna {

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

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

ReplacingFile::ReplacingFile(std::string targetPath) : targetPath_(std::move(targetPath)) {
    const std::size_t slash = targetPath_.rfind('/');
    const std::string folder = slash == std::string::npos ? std::string() : targetPath_.substr(0, slash + 1);
    tempPath_ = folder + "." + fileNameOf(targetPath_) + ".XXXXXX";
    const int fd = ::mkstemp(tempPath_.data());
    if (fd < 0) {
        tempPath_.clear();
        failed_ = true;
        return;
    }
    ::fchmod(fd, modeFor(targetPath_));
    file_ = ::fdopen(fd, "wb");
    if (!file_) {
        ::close(fd);
        failed_ = true;
    }
}

ReplacingFile::~ReplacingFile() { discard(); }

void ReplacingFile::write(std::string_view bytes) {
    if (failed_ || bytes.empty()) return;
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_) != bytes.size()) failed_ = true;
}

bool ReplacingFile::commit() {
    if (!failed_ && file_) {
        failed_ = std::fflush(file_) != 0 || ::fsync(::fileno(file_)) != 0;
        failed_ = std::fclose(file_) != 0 || failed_;
        file_ = nullptr;
        if (!failed_ && std::rename(tempPath_.c_str(), targetPath_.c_str()) == 0) {
            tempPath_.clear();
            return true;
        }
        failed_ = true;
    }
    discard();
    return false;
}

void ReplacingFile::discard() {
    if (file_) {
        std::fclose(file_);
        file_ = nullptr;
    }
    if (!tempPath_.empty()) {
        std::remove(tempPath_.c_str());
        tempPath_.clear();
    }
}

std::optional<std::string> exportPathFor(const ExportTarget& target, const std::string& extension) {
    if (target.inputPath.empty()) return std::nullopt;
    std::vector<std::string> inputs = target.batchInputs;
    inputs.push_back(target.inputPath);
    return avoidingInputs(target.requestedPath ? *target.requestedPath : withExtension(target.inputPath, extension),
                          inputs);
}

}  // namespace skarna
