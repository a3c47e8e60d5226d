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

// A window system that is named but cannot be reached (DISPLAY=:7 with no X
// server there, a platform that does not exist) makes the toolkit give up while
// the application starts. Between these two calls such a failure prints the
// toolkit's own lines, then one line of the program's, and ends the program
// with exit status 1 instead of an abort.
void endCleanlyIfTheWindowSystemFails();
void windowSystemReached();

}  // namespace skarna::window
