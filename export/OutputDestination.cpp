#include "export/OutputDestination.h"

#include <cerrno>
#include <cstring>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "core/FilePath.h"

namespace skarna {
namespace {

// As many links as the kernel follows before it gives up with ELOOP.
constexpr int MOST_LINKS = 40;

// The folder a path lies in, "." for a bare name.
std::string folderOrCurrent(const std::string& path) {
    const std::string folder = folderOf(path);
    return folder.empty() ? "." : folder;
}

bool isDescriptorNumber(const std::string& name) {
    return !name.empty() && name.size() <= 9 && name.find_first_not_of("0123456789") == std::string::npos;
}

// The descriptor a path names when it is one of the standard names or lies in
// this process's folder of open descriptors, however that folder was spelled
// (/dev/fd, /proc/self/fd, /proc/PID/fd); -1 otherwise.
int ownDescriptorOf(const std::string& path) {
    // The standard names hold even where /proc is not mounted.
    if (path == "/dev/stdin") return 0;
    if (path == "/dev/stdout") return 1;
    if (path == "/dev/stderr") return 2;
    const std::string name = fileNameOf(path);
    if (!isDescriptorNumber(name)) return -1;
    if (folderOrCurrent(path) == "/dev/fd") return std::stoi(name);
    struct stat folder {}, own {};
    if (::stat(folderOrCurrent(path).c_str(), &folder) != 0 || ::stat("/proc/self/fd", &own) != 0) return -1;
    if (folder.st_dev != own.st_dev || folder.st_ino != own.st_ino) return -1;
    return std::stoi(name);
}

std::string linkText(const std::string& path) {
    std::vector<char> text(256);
    for (;;) {
        const ssize_t length = ::readlink(path.c_str(), text.data(), text.size());
        if (length < 0) return {};
        if (static_cast<std::size_t>(length) < text.size()) return std::string(text.data(), static_cast<std::size_t>(length));
        text.resize(text.size() * 2);
    }
}

}  // namespace

OutputDestination outputDestinationOf(const std::string& path) {
    using Kind = OutputDestination::Kind;
    std::string current = path;
    for (int links = 0; links <= MOST_LINKS; ++links) {
        if (const int descriptor = ownDescriptorOf(current); descriptor >= 0) return {Kind::Descriptor, current, descriptor, {}};
        struct stat info {};
        // A missing file is created; a folder that cannot be searched says why when the file is made.
        if (::lstat(current.c_str(), &info) != 0) return {Kind::ReplacedFile, current, -1, {}};
        if (S_ISREG(info.st_mode)) return {Kind::ReplacedFile, current, -1, {}};
        if (!S_ISLNK(info.st_mode)) return {Kind::OpenedFile, current, -1, {}};
        const std::string target = linkText(current);
        if (target.empty()) return {Kind::Unreachable, current, -1, std::strerror(errno)};
        current = target[0] == '/' ? target : folderOrCurrent(current) + "/" + target;
    }
    return {Kind::Unreachable, path, -1, std::strerror(ELOOP)};
}

}  // namespace skarna
