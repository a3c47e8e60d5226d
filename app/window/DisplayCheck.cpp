#include "app/window/DisplayCheck.h"

namespace skarna::window {

QString missingDisplayText(const QByteArray& qpaPlatform, const QByteArray& display, const QByteArray& waylandDisplay) {
    // A platform chosen by name (offscreen, vnc, eglfs) needs neither variable.
    if (!qpaPlatform.isEmpty() || !display.isEmpty() || !waylandDisplay.isEmpty()) return {};
    return QStringLiteral("skarna-viewer: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n"
                          "(skarna-decode reads captures and writes the exports without a window)\n");
}

}  // namespace skarna::window
