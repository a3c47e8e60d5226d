#pragma once

#include <QByteArray>
#include <QString>

namespace skarna::window {

// Without a window system the toolkit gives up with an abort (exit status 134
// and "Reinstalling the application may fix this problem"). Where none is
// named at all (a console, ssh without X forwarding), the program says so
// itself. Given the variables QT_QPA_PLATFORM, DISPLAY and WAYLAND_DISPLAY,
// returns the text to print, or an empty text when a window system is named.
QString missingDisplayText(const QByteArray& qpaPlatform, const QByteArray& display, const QByteArray& waylandDisplay);

}  // namespace skarna::window
