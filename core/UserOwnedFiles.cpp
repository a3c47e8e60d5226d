#include "core/UserOwnedFiles.h"

#include <sys/stat.h>
#include <unistd.h>

#include "core/FilePath.h"

namespace skarna {

void handToOwnerOfFolder(const std::vector<std::string>& madeInnermostFirst) {
    if (::geteuid() != 0 || madeInnermostFirst.empty()) return;
    const std::string holder = folderOf(madeInnermostFirst.back());
    struct stat owner {};
    // The holder may be reached through a link (a home folder elsewhere); what root made may not.
    if (::stat(holder.empty() ? "." : holder.c_str(), &owner) != 0 || !S_ISDIR(owner.st_mode) || owner.st_uid == 0) return;
    for (const std::string& path : madeInnermostFirst) {
        struct stat own {};
        if (::lstat(path.c_str(), &own) != 0 || S_ISLNK(own.st_mode) || own.st_uid != 0) continue;
        [[maybe_unused]] const int given = ::lchown(path.c_str(), owner.st_uid, owner.st_gid);
    }
}

std::vector<std::string> rootsPathsBelowAnotherOwner(const std::string& path, int levels) {
    std::vector<std::string> made;
    std::string current = path;
    for (int level = 0; level < levels && !current.empty() && current != "/"; ++level) {
        struct stat own {};
        if (::lstat(current.c_str(), &own) != 0) return {};
        if (S_ISLNK(own.st_mode) || own.st_uid != 0) break;  // the folder that holds what root made
        made.push_back(current);
        current = folderOf(current);
    }
    // The holder, reached through a link or not, must be another user's.
    struct stat holder {};
    if (made.empty() || current.empty() || ::stat(current.c_str(), &holder) != 0 || holder.st_uid == 0) return {};
    return made;
}

}  // namespace skarna
