#pragma once

#include <QStringList>
#include <string>
#include <string_view>
#include <vector>

namespace skarna::window {

// A path as the logic opens it (the file system's own encoding) and back.
// A byte that is no part of UTF-8 (a name written in Latin-1) stands in a
// text as the character U+DC80 + byte, as pathText() puts it there.
std::string logicPath(const QString& path);
// A path's bytes as a text that gives them back whole through logicPath():
// UTF-8 as its characters, every other byte as its stand-in. The toolkit's own
// conversion makes each such byte U+FFFD, and the file could not be opened.
QString pathText(std::string_view bytes);
// Absolute paths as the logic opens them.
std::vector<std::string> logicPaths(const QStringList& paths);
QString displayPath(const std::string& path);
// A text of the logic that may name files: its own words are Latin-1, the
// names UTF-8 (see core/Utf8Text.h); each part is shown as what it is.
QString logicText(std::string_view text);
// A status text with the paths under the working folder written relative to it
// ("samples/pass.kss"), which is how the user named them; other paths stay whole.
QString shownPaths(const QString& text);

}  // namespace skarna::window
