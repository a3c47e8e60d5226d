/*
 * Decides from the display environment variables whether a window system is named, and installs a
 * temporary Qt message handler that turns a fatal toolkit message during startup into the
 * program's own line and exit status 1. The handler that was in place before is kept and put back
 * once the window system is reached.
 */
#include "app/window/DisplayCheck.h"

#include <QList>
#include <QtGlobal>
#include <cstdio>
#include <cstdlib>

namespace skarna::window {

QString missingDisplayText(const QByteArray& qpaPlatform, const QByteArray& display, const QByteArray& waylandDisplay) {
    // QT_QPA_PLATFORM names one platform or several to try in turn ("wayland;xcb").
    // X11 (xcb) needs DISPLAY and Wayland WAYLAND_DISPLAY; a platform of its own
    // (offscreen, vnc, eglfs) needs neither; without a name, either will do.
    const QList<QByteArray> platforms = qpaPlatform.split(';');
    // The first entry whose needs are met gives an empty text; the message is returned only when
    // every entry lacks its variable. An empty QT_QPA_PLATFORM splits into one empty entry, so
    // either variable will do.
    for (const QByteArray& named : platforms) {
        // Options after ":" are dropped, so "xcb:foo" is checked as "xcb"; "wayland-egl" counts as
        // Wayland.
        const QByteArray platform = named.split(':').constFirst().trimmed();
        if (platform.isEmpty()) {
            if (!display.isEmpty() || !waylandDisplay.isEmpty()) return {};
        } else if (platform == "xcb") {
            if (!display.isEmpty()) return {};
        } else if (platform.startsWith("wayland")) {
            if (!waylandDisplay.isEmpty()) return {};
        } else {
            // An unknown platform is left to the toolkit, whose failure the message handler
            // catches.
            return {};
        }
    }
    return QStringLiteral("skarna-viewer: no display to open the window on: neither DISPLAY nor WAYLAND_DISPLAY is set\n"
                          "(skarna-decode reads captures and writes the exports without a window)\n");
}

namespace {

// The handler installed before startingMessage, put back by windowSystemReached.
QtMessageHandler toolkitHandler = nullptr;

void startingMessage(QtMsgType type, const QMessageLogContext& context, const QString& text) {
    if (toolkitHandler) {
        toolkitHandler(type, context, text);
    } else {
        // With no earlier handler, the message is printed to stderr as qFormatLogMessage formats
        // it.
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, text)));
    }
    if (type == QtFatalMsg) {
        std::fputs("skarna-viewer: the window system could not be reached: no window opened\n"
                   "(skarna-decode reads captures and writes the exports without a window)\n",
                   stderr);
        std::fflush(stderr);
        // _Exit ends the process at once, without atexit handlers or static destructors, so the
        // toolkit never reaches its abort.
        std::_Exit(1);
    }
}

}  // namespace

void endCleanlyIfTheWindowSystemFails() { toolkitHandler = qInstallMessageHandler(startingMessage); }

void windowSystemReached() { qInstallMessageHandler(toolkitHandler); }

}  // namespace skarna::window
