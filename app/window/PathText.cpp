#include "app/window/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Utf8Text.h"

namespace skarna::window {

std::string logicPath(const QString& path) { return QFile::encodeName(path).toStdString(); }

std::vector<std::string> logicPaths(const QStringList& paths) {
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(paths.size()));
    for (const QString& path : paths) result.push_back(logicPath(QFileInfo(path).absoluteFilePath()));
    return result;
}

QString displayPath(const std::string& path) { return QFile::decodeName(QByteArray::fromStdString(path)); }

QString logicText(std::string_view text) {
    QString shown;
    shown.reserve(static_cast<qsizetype>(text.size()));
    for (std::size_t at = 0; at < text.size();) {
        if (const auto sequence = utf8SequenceAt(text, at)) {
            const char32_t character = sequence->character;
            shown += QString::fromUcs4(&character, 1);
            at += sequence->length;
        } else {
            shown += QLatin1Char(text[at++]);
        }
    }
    return shown;
}

QString shownPaths(const QString& text) {
    const QString folder = QDir::currentPath();
    if (folder == QLatin1String("/")) return text;
    QString shown = text;
    return shown.replace(folder + QLatin1Char('/'), QString());
}

}  // namespace skarna::window
