#pragma once

#include <QStringList>
#include <string>
#include <vector>

namespace skarna::window {

// A path as the logic opens it (the file system's own encoding) and back.
std::string logicPath(const QString& path);
// Absolute paths as the logic opens them.
std::vector<std::string> logicPaths(const QStringList& paths);
QString displayPath(const std::string& path);
// A status text with the paths under the working folder written relative to it
// ("samples/pass.kss"), which is how the user named them; other paths stay whole.
QString shownPaths(const QString& text);

}  // namespace skarna::window
