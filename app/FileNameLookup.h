#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace skarna {

// A file name's bytes as a text in UTF-8, as a program shows them.
using NameReading = std::function<std::string(std::string_view name)>;

// A name with every byte that is no part of a UTF-8 character read as the
// Latin-1 letter of its value: "p\xE4ss.kss" reads "päss.kss", as the window
// writes such a name in its status line.
std::string latin1Reading(std::string_view name);

// A toolkit that reads names as UTF-8 shows a Latin-1 name's letter as U+FFFD,
// and the name it gives back names no file. The file is found again among the
// entries of its folder: those the toolkit shows as `written` (it reads the
// bytes through `toolkitReading`), and those whose Latin-1 reading it is, which
// a user types who reads the name so. Names in the folder's order; none when
// the folder cannot be read.
std::vector<std::string> entriesWrittenAs(const std::string& folder, std::string_view written,
                                          const NameReading& toolkitReading);

// Whether a text holds U+FFFD, the toolkit's mark of a byte it could not read.
bool holdsReplacementMark(std::string_view text);

// The file that a path given by a dialog (in UTF-8) stands for. A part of it is
// looked up in its folder with entriesWrittenAs() when it holds U+FFFD (a name
// may hold that character itself, and is then one of the entries found) or when
// no entry is named so; every other part is taken as written.
struct FileNameLookup {
    enum class Outcome {
        AsWritten,     // no part was looked up: `path` is the text's own bytes
        Found,         // each part looked up was found once: `path` is the file's own bytes
        NotFound,      // a part looked up is no entry of its folder
        SeveralAlike,  // a part looked up is several entries of the folder `path`, named in `alike`
    };
    Outcome outcome = Outcome::AsWritten;
    std::string path;
    std::vector<std::string> alike;
};
FileNameLookup lookUpWrittenPath(std::string_view written, const NameReading& toolkitReading);

}  // namespace skarna
