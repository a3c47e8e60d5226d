#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarna {

// The files of this computer named by a "text/uri-list", as a file manager
// hands them over when files are dragged: one URI a line, "#" starts a
// comment. Each file comes as the file system's bytes: "file:///tmp/p%E4ss.kss"
// is "/tmp/p\xE4ss.kss" whatever the name's encoding, where a toolkit that reads
// the bytes as UTF-8 would make the letter U+FFFD and name no file. Nothing when
// the list names no file, or anything but a file of this computer (a web
// address, another host's file), which the window then does not take.
std::optional<std::vector<std::string>> localFilesOfUriList(std::string_view list);

}  // namespace skarna
