/*
 * Converts between Qt's UTF-16 strings and the byte strings the logic uses for paths and texts.
 * logicPath and pathText undo each other for any byte sequence. Valid UTF-8 becomes its
 * characters, and every other byte from 0x80 to 0xFF becomes the lone low surrogate U+DC00 + byte,
 * which logicPath turns back into that one byte. logicText shows such bytes as Latin-1 instead,
 * and shownPaths only shortens text for display.
 */
#include "app/window/PathText.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include "core/Utf8Text.h"

namespace skarna::window {

namespace {

constexpr char16_t STAND_IN_BASE = 0xDC00;  // a stand-in is STAND_IN_BASE + byte, 0x80 to 0xFF

// Picks 1 to 4 bytes by the code point's range. For example, U+00E9 gives 0xC0|(0xE9>>6) = 0xC3
// and 0x80|(0xE9&0x3F) = 0xA9.
void appendUtf8(std::string& bytes, char32_t character) {
    if (character < 0x80) {
        bytes += static_cast<char>(character);
    } else if (character < 0x800) {
        bytes += static_cast<char>(0xC0 | (character >> 6));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else if (character < 0x10000) {
        bytes += static_cast<char>(0xE0 | (character >> 12));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    } else {
        bytes += static_cast<char>(0xF0 | (character >> 18));
        bytes += static_cast<char>(0x80 | ((character >> 12) & 0x3F));
        bytes += static_cast<char>(0x80 | ((character >> 6) & 0x3F));
        bytes += static_cast<char>(0x80 | (character & 0x3F));
    }
}

}  // namespace

std::string logicPath(const QString& path) {
    std::string bytes;
    bytes.reserve(static_cast<std::size_t>(path.size()));
    for (qsizetype k = 0; k < path.size(); ++k) {
        const char16_t unit = path[k].unicode();
        // A valid surrogate pair is combined first, so a high surrogate followed by U+DC80..U+DCFF
        // forms one character rather than a raw byte. For example, D83D DE00 gives the four bytes
        // of U+1F600.
        if (QChar::isHighSurrogate(unit) && k + 1 < path.size() && QChar::isLowSurrogate(path[k + 1].unicode())) {
            appendUtf8(bytes, QChar::surrogateToUcs4(unit, path[k + 1].unicode()));
            ++k;
        } else if (unit >= STAND_IN_BASE + 0x80 && unit <= STAND_IN_BASE + 0xFF) {
            bytes += static_cast<char>(unit - STAND_IN_BASE);
        } else if (QChar::isSurrogate(unit)) {
            appendUtf8(bytes, 0xFFFD);
        } else {
            appendUtf8(bytes, unit);
        }
    }
    return bytes;
}

QString pathText(std::string_view bytes) {
    QString text;
    text.reserve(static_cast<qsizetype>(bytes.size()));
    for (std::size_t at = 0; at < bytes.size();) {
        const auto byte = static_cast<unsigned char>(bytes[at]);
        if (byte < 0x80) {
            text += QChar(byte);
            ++at;
        } else if (const auto sequence = utf8SequenceAt(bytes, at)) {
            const char32_t character = sequence->character;
            text += QString::fromUcs4(&character, 1);
            at += sequence->length;
        } else {
            text += QChar(static_cast<char16_t>(STAND_IN_BASE + byte));
            ++at;
        }
    }
    return text;
}

std::vector<std::string> logicPaths(const QStringList& paths) {
    std::vector<std::string> result;
    result.reserve(static_cast<std::size_t>(paths.size()));
    // Relative paths are resolved against the current working directory before conversion.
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
            // QLatin1Char maps the byte to U+0000..U+00FF, so 0xE9 shows as "é".
            shown += QLatin1Char(text[at++]);
        }
    }
    return shown;
}

QString shownPaths(const QString& text) {
    const QString folder = QDir::currentPath();
    // At the root the prefix would be "//", so the text is returned unchanged and its paths stay
    // absolute.
    if (folder == QLatin1String("/")) return text;
    QString shown = text;
    // Every occurrence of "folder/" is removed. With folder /data/work,
    // "/data/work/samples/pass.kss" becomes "samples/pass.kss".
    return shown.replace(folder + QLatin1Char('/'), QString());
}

}  // namespace skarna::window
