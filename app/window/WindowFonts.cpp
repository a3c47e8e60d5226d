/*
 * Maps the layout's font names to families installed here, with ordered fallbacks, and builds
 * QFonts from them. installedFamilyFor keeps each answer in a function-static hash, so the font
 * database is asked once per name for the program's run, and windowFont goes through it.
 */
#include "app/window/WindowFonts.h"

#include <QFontDatabase>
#include <QHash>
#include <QStringList>

namespace skarna::window {
namespace {

// Candidates in order of preference. Any other name gets none and so stays as given.
QStringList replacementsFor(const QString& family) {
    if (family == QLatin1String("Arial Narrow")) return {QStringLiteral("Liberation Sans Narrow"), QStringLiteral("DejaVu Sans Condensed")};
    if (family == QLatin1String("MS Sans Serif")) return {QStringLiteral("Liberation Sans"), QStringLiteral("DejaVu Sans")};
    if (family == QLatin1String("Consolas")) return {QStringLiteral("DejaVu Sans Mono"), QStringLiteral("Liberation Mono")};
    return {};
}

}  // namespace

QString installedFamilyFor(const QString& family) {
    // Never refreshed: a font installed while the program runs is not seen for a name already
    // looked up.
    static QHash<QString, QString> chosen;
    const auto known = chosen.constFind(family);
    if (known != chosen.constEnd()) return *known;
    const QStringList installed = QFontDatabase::families();
    QString result = family;
    // The name itself wins when it is installed, even if a replacement is too. When nothing
    // matches, the original name is kept and cached as well.
    if (!installed.contains(family, Qt::CaseInsensitive)) {
        for (const QString& candidate : replacementsFor(family)) {
            if (installed.contains(candidate, Qt::CaseInsensitive)) {
                result = candidate;
                break;
            }
        }
    }
    chosen.insert(family, result);
    return result;
}

QFont windowFont(const QString& family, double pointSize, bool bold) {
    QFont font(installedFamilyFor(family));
    font.setPointSizeF(pointSize);
    font.setBold(bold);
    // When neither the name nor a replacement is installed, the hint picks a face of the same kind.
    font.setStyleHint(family == QLatin1String("Consolas") ? QFont::Monospace : QFont::SansSerif);
    return font;
}

}  // namespace skarna::window
