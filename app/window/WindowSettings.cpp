/*
 * Keeps the viewer's window state in an INI QSettings in user scope. Each setter writes its value
 * and calls keep, which syncs at once and hands the file and its folders back to the user who owns
 * them. The destructor syncs one last time, reports an access error on stderr and hands over
 * again. The getters read straight from QSettings, with defaults where a value is missing.
 */
#include "app/window/WindowSettings.h"

#include <cstdio>

#include "app/window/PathText.h"
#include "core/UserOwnedFiles.h"

namespace skarna::window {
namespace {

// A slash in a key puts it in an INI section: [window], [chart] and [live].
const QString RECENT = QStringLiteral("recentFiles");
const QString LAST_FOLDER = QStringLiteral("lastFolder");
const QString GEOMETRY = QStringLiteral("window/geometry");
const QString SPLITTER = QStringLiteral("window/splitter");
const QString TIME_AXIS = QStringLiteral("chart/timeAxis");
const QString LIVE_HOST = QStringLiteral("live/host");
const QString LIVE_PORT = QStringLiteral("live/port");

}  // namespace

WindowSettings::WindowSettings()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("skarna"), QStringLiteral("skarna-viewer")) {}

WindowSettings::~WindowSettings() {
    settings_.sync();
    // Only the status of this last sync is looked at; the path is shown through logicPath.
    if (settings_.status() == QSettings::AccessError) {
        std::fprintf(stderr, "skarna-viewer: the window's settings could not be saved in %s\n",
                     logicPath(settings_.fileName()).c_str());
    }
    handOver();
}

void WindowSettings::keep() {
    settings_.sync();
    handOver();
}

void WindowSettings::handOver() {
    // The file, its folder and the folder above (~/.config/skarna).
    handToOwnerOfFolder(rootsPathsBelowAnotherOwner(logicPath(settings_.fileName()), 3));
}

QStringList WindowSettings::recentFiles() const { return settings_.value(RECENT).toStringList(); }

void WindowSettings::addRecentFiles(const QStringList& paths) {
    const QStringList before = recentFiles();
    QStringList recent = before;
    // Walking the paths backwards and prepending leaves them at the top in their given order. With
    // [a, b] added to [b, c], b gives [b, c], then a gives [a, b, c]. A path given twice ends up
    // once, where it first appears.
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        recent.removeAll(*path);
        recent.prepend(*path);
    }
    while (recent.size() > RECENT_FILES) recent.removeLast();
    // Loading the same files again writes nothing to the disk.
    if (recent == before) return;
    settings_.setValue(RECENT, recent);
    keep();
}

void WindowSettings::clearRecentFiles() {
    // Removes the key itself, so recentFiles then reads an empty list.
    settings_.remove(RECENT);
    keep();
}

QString WindowSettings::lastFolder() const { return settings_.value(LAST_FOLDER).toString(); }
void WindowSettings::setLastFolder(const QString& folder) {
    // Like addRecentFiles, an unchanged folder is not written again; the other setters write even
    // when the value is the same.
    if (folder == lastFolder()) return;
    settings_.setValue(LAST_FOLDER, folder);
    keep();
}
QByteArray WindowSettings::windowGeometry() const { return settings_.value(GEOMETRY).toByteArray(); }
void WindowSettings::setWindowGeometry(const QByteArray& geometry) {
    settings_.setValue(GEOMETRY, geometry);
    keep();
}
QByteArray WindowSettings::splitterState() const { return settings_.value(SPLITTER).toByteArray(); }
void WindowSettings::setSplitterState(const QByteArray& state) {
    settings_.setValue(SPLITTER, state);
    keep();
}
// False when nothing is stored yet.
bool WindowSettings::timeAxis() const { return settings_.value(TIME_AXIS, false).toBool(); }
void WindowSettings::setTimeAxis(bool byTime) {
    settings_.setValue(TIME_AXIS, byTime);
    keep();
}

ServerAddress WindowSettings::liveServer() const {
    const std::string host = settings_.value(LIVE_HOST).toString().toStdString();
    const unsigned port = settings_.value(LIVE_PORT).toUInt();
    // toUInt gives 0 for a missing or unreadable port, which fails port < 1. Any bad part gives
    // back both defaults, so a stored host with port 70000 still yields the default host and port.
    if (host.empty() || port < 1 || port > 65535) return {DEFAULT_KISS_SERVER_HOST, DEFAULT_KISS_SERVER_PORT};
    return {host, static_cast<std::uint16_t>(port)};
}

void WindowSettings::setLiveServer(const ServerAddress& server) {
    settings_.setValue(LIVE_HOST, QString::fromStdString(server.host));
    settings_.setValue(LIVE_PORT, server.port);
    keep();
}

}  // namespace skarna::window
