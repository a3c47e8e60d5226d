#pragma once

#include <QColor>
#include <QFont>
#include <QString>
#include <cstdint>

namespace skarna::window {

// The form's fonts by the names the layout gives them. A named font that is
// not installed is replaced by a metric-compatible one that is:
//   "Arial Narrow"   -> "Liberation Sans Narrow"
//   "MS Sans Serif"  -> "Liberation Sans", else "DejaVu Sans"
//   "Consolas"       -> "DejaVu Sans Mono", else "Liberation Mono"
QFont windowFont(const QString& family, double pointSize, bool bold = false);
// The family that windowFont uses for the name on this machine.
QString installedFamilyFor(const QString& family);

inline QFont defaultControlFont() { return windowFont(QStringLiteral("MS Sans Serif"), 8.25); }

// A colour as the window system stores it, &H00BBGGRR&.
inline QColor colourFromBgr(std::uint32_t bgr) {
    return QColor(static_cast<int>(bgr & 0xFF), static_cast<int>((bgr >> 8) & 0xFF), static_cast<int>((bgr >> 16) & 0xFF));
}

}  // namespace skarna::window
