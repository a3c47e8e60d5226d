/*
 * Maps capture paths between the toolkit's strings and the byte strings the logic opens, picks the
 * capture kind from a file's suffix, and builds the file-open dialog's selection text. logicPaths
 * and selectionTextFor make every path absolute first. The selection text puts one NUL before each
 * file name after the directory.
 */
#include "app/window/CaptureSelection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace skarna::window {

CaptureKind captureKindOf(const QString& path) {
    return QFileInfo(path).suffix().compare(QLatin1String("csv"), Qt::CaseInsensitive) == 0 ? CaptureKind::SatnogsCsv
                                                                                             : CaptureKind::Kiss;
}

std::string logicPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::vector<std::string> logicPaths(const QStringList& paths) {
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) result.push_back(logicPath(QFileInfo(path).absoluteFilePath()));
    return result;
}

QString displayPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

std::string selectionTextFor(const QStringList& paths) {
    if (paths.isEmpty()) return {};
    // A single file gives its full path with no NUL at all.
    if (paths.size() == 1) return logicPath(QFileInfo(paths.front()).absoluteFilePath());
    QString directory = QFileInfo(paths.front()).absolutePath();
    // Starts from the first file's directory and drops its last component until each file lies
    // below it, stopping at the root. For /a/b/x.kiss and /a/c/y.kiss the directory goes /a/b to
    // /a, and the names become b/x.kiss and c/y.kiss.
    for (const QString& path : paths) {
        const QString absolute = QFileInfo(path).absoluteFilePath();
        while (!absolute.startsWith(directory + QLatin1Char('/')) && directory != QLatin1String("/")) {
            const int cut = directory.lastIndexOf(QLatin1Char('/'));
            // A cut at index 0, as in "/a", leaves the root rather than an empty string.
            directory = cut <= 0 ? QStringLiteral("/") : directory.left(cut);
        }
    }
    const QDir base(directory);
    std::string selection = logicPath(QDir::cleanPath(directory));
    for (const QString& path : paths) {
        selection += '\0';
        selection += logicPath(base.relativeFilePath(QFileInfo(path).absoluteFilePath()));
    }
    return selection;
}

}  // namespace skarna::window
