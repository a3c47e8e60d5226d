/*
 * Resolves a path text given in UTF-8 back to the bytes of the entries on disk, one part at a
 * time. lookUpWrittenPath walks the parts and builds the path found so far, which is the folder
 * each next part is looked up in. A part that exists under its own bytes is taken as it is;
 * otherwise entriesWrittenAs lists that folder and compares each entry both through the caller's
 * reading and through latin1Reading.
 */
#include "app/FileNameLookup.h"

#include <dirent.h>
#include <sys/stat.h>

#include "core/Utf8Text.h"

namespace skarna {

namespace {

constexpr std::string_view REPLACEMENT_MARK = "\xEF\xBF\xBD";  // U+FFFD in UTF-8

// lstat does not follow a symbolic link, so a link counts as an entry even when its target does
// not exist.
bool isEntry(const std::string& path) {
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0;
}

// An empty folder stands for the working directory, so the name stays relative: ("", "a") gives
// "a", ("/", "a") gives "/a", ("x", "a") gives "x/a".
std::string joined(const std::string& folder, std::string_view name) {
    if (folder.empty()) return std::string(name);
    return folder == "/" ? folder + std::string(name) : folder + "/" + std::string(name);
}

}  // namespace

std::string latin1Reading(std::string_view name) {
    std::string text;
    // Each byte outside UTF-8 grows to two bytes, so half the size again is reserved.
    text.reserve(name.size() + name.size() / 2);
    for (std::size_t at = 0; at < name.size();) {
        const auto byte = static_cast<unsigned char>(name[at]);
        if (byte < 0x80) {
            text += name[at++];
        } else if (const auto sequence = utf8SequenceAt(name, at)) {
            text += name.substr(at, sequence->length);
            at += sequence->length;
        } else {
            // The byte's value becomes a two-byte UTF-8 character: 0xE4 gives 0xC3 (0xC0 | 3) then
            // 0xA4 (0x80 | 0x24).
            text += static_cast<char>(0xC0 | (byte >> 6));
            text += static_cast<char>(0x80 | (byte & 0x3F));
            ++at;
        }
    }
    return text;
}

bool holdsReplacementMark(std::string_view text) { return text.find(REPLACEMENT_MARK) != std::string_view::npos; }

std::vector<std::string> entriesWrittenAs(const std::string& folder, std::string_view written,
                                          const NameReading& toolkitReading) {
    std::vector<std::string> entries;
    // An empty folder is listed as ".", as joined() treats it as relative.
    DIR* listing = ::opendir(folder.empty() ? "." : folder.c_str());
    if (!listing) return entries;
    while (const dirent* entry = ::readdir(listing)) {
        const std::string_view name = entry->d_name;
        if (name == "." || name == "..") continue;
        if (toolkitReading(name) == written || latin1Reading(name) == written) entries.emplace_back(name);
    }
    ::closedir(listing);
    return entries;
}

FileNameLookup lookUpWrittenPath(std::string_view written, const NameReading& toolkitReading) {
    FileNameLookup lookup;
    // A leading slash keeps the result absolute; the empty parts left by "//" or a trailing slash
    // are skipped.
    lookup.path = written.starts_with('/') ? "/" : "";
    while (!written.empty()) {
        const std::size_t end = written.find('/');
        const std::string_view part = written.substr(0, end);
        written = end == std::string_view::npos ? std::string_view() : written.substr(end + 1);
        if (part.empty()) continue;
        const std::string asWritten = joined(lookup.path, part);
        // A part with no mark that exists as written is taken without listing its folder; the
        // outcome stays AsWritten unless some part was looked up.
        if (!holdsReplacementMark(part) && isEntry(asWritten)) {
            lookup.path = asWritten;
            continue;
        }
        std::vector<std::string> entries = entriesWrittenAs(lookup.path, part, toolkitReading);
        // NotFound carries the path up to and including the missing part; SeveralAlike carries
        // only the folder, its candidates in `alike`.
        if (entries.empty()) return {FileNameLookup::Outcome::NotFound, asWritten, {}};
        if (entries.size() > 1) return {FileNameLookup::Outcome::SeveralAlike, lookup.path, std::move(entries)};
        lookup.path = joined(lookup.path, entries.front());
        lookup.outcome = FileNameLookup::Outcome::Found;
    }
    return lookup;
}

}  // namespace skarna
