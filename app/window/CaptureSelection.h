#pragma once

#include <QStringList>
#include <string>
#include <vector>

#include "intake/CaptureBatchLoader.h"

namespace skarna::window {

// Which Open command a capture file belongs to: SatNOGS exports end in ".csv",
// everything else is read as a KISS capture.
CaptureKind captureKindOf(const QString& path);

// The selection text of the file-open dialog for these files: one full path, or
// the directory followed by each file name, all separated by NUL. Files from more
// than one directory are given relative to their nearest common directory.
std::string selectionTextFor(const QStringList& paths);

// A path as the logic opens it (the file system's own encoding) and back.
std::string logicPath(const QString& path);
std::vector<std::string> logicPaths(const QStringList& paths);
QString displayPath(const std::string& path);

}  // namespace skarna::window
