/*
 * Decides whether a hidden file beside an archive is the remains of a killed writer and may be
 * removed. makerOf takes the process number from the hidden name. isLeftBehind then requires that
 * process to be gone, the file to be a regular one untouched for ten minutes, and its first 100
 * bytes to be an SQLite header carrying this program's application id.
 */
#include "archive/LeftBehindFiles.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <csignal>
#include <cstdint>
#include <cstring>
#include <ctime>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/ArchiveSchema.h"

namespace skarna {
namespace {

constexpr std::size_t HEADER_SIZE = 100;
constexpr char SQLITE_MAGIC[] = "SQLite format 3";  // and its NUL: the first 16 bytes

}  // namespace

bool isLeftBehind(const std::string& path, pid_t pid) {
    constexpr time_t QUIET_SECONDS = 10 * 60;
    // Signal 0 only probes the process. Only ESRCH counts as gone; EPERM from another user's live
    // process counts as running.
    if (pid <= 0 || ::kill(pid, 0) == 0 || errno != ESRCH) return false;
    struct stat info {};
    if (::lstat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || ::time(nullptr) - info.st_mtime < QUIET_SECONDS) {
        return false;
    }
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return false;
    std::array<unsigned char, HEADER_SIZE> header{};
    const ssize_t got = ::pread(fd, header.data(), header.size(), 0);
    ::close(fd);
    std::uint32_t applicationId = 0;
    // The application id is big-endian at offset 68. A short read leaves zeros here, and `got` is
    // checked below anyway.
    for (std::size_t i = 68; i < 72; ++i) applicationId = applicationId << 8 | header[i];
    return got == static_cast<ssize_t>(HEADER_SIZE) && std::memcmp(header.data(), SQLITE_MAGIC, 16) == 0 &&
           applicationId == static_cast<std::uint32_t>(ARCHIVE_APPLICATION_ID);
}

pid_t makerOf(std::string_view name, std::string_view mark) {
    const std::size_t at = name.rfind(mark);
    if (name.empty() || name.front() != '.' || at == std::string_view::npos) return 0;
    const std::string_view digits = name.substr(at + mark.size());
    // Nine digits at most keep the value below 2^31, so it fits a pid_t.
    if (digits.empty() || digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return 0;
    pid_t pid = 0;
    for (const char c : digits) pid = pid * 10 + (c - '0');
    return pid;
}

}  // namespace skarna
