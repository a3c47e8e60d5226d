/*
 * Splits paths at their last "/" and builds the name of a hidden file beside a path, shortening
 * the original name so that the dot, the name and the suffix together stay within 255 bytes.
 */
#include "core/FilePath.h"

#include <algorithm>

namespace skarna {

std::string folderOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) return {};
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string fileNameOf(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::string hiddenBeside(const std::string& path, const std::string& suffix) {
    constexpr std::size_t LONGEST_NAME = 255;
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    std::string name = path.substr(nameStart);
    // With ".XXXXXX" the room is 255 - 8 = 247 bytes, so 1 + 247 + 7 = 255.
    const std::size_t room = LONGEST_NAME - std::min(LONGEST_NAME, 1 + suffix.size());
    if (name.size() > room) {
        // Not inside a UTF-8 character: its continuation bytes are 10xxxxxx.
        std::size_t cut = room;
        while (cut > 0 && (static_cast<unsigned char>(name[cut]) & 0xC0) == 0x80) --cut;
        name.resize(cut);
    }
    return path.substr(0, nameStart) + "." + name + suffix;
}

}  // namespace skarna
