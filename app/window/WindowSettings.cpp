#include "app/window/WindowSettings.h"

#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "app/window/PathText.h"
#include "core/FilePath.h"

namespace skarna::window {
namespace {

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
    const std::string file = logicPath(settings_.fileName());
    if (settings_.status() == QSettings::AccessError) {
        std::fprintf(stderr, "skarna-viewer: the window's settings could not be saved in %s\n", file.c_str());
    }
    if (::geteuid() != 0) return;
    // The file, its folder and the folder above (~/.config/skarna): those of
    // root's below the nearest folder of another owner become that owner's.
    std::vector<std::string> made{file};
    for (int level = 0; level < 3; ++level) {
        const std::string folder = folderOf(made.back());
        struct stat owner {};
        if (folder.empty() || folder == "/" || ::stat(folder.c_str(), &owner) != 0) return;
        if (owner.st_uid != 0) {
            for (const std::string& path : made) {
                struct stat own {};
                if (::lstat(path.c_str(), &own) == 0 && own.st_uid == 0) {
                    [[maybe_unused]] const int given = ::lchown(path.c_str(), owner.st_uid, owner.st_gid);
                }
            }
            return;
        }
        made.push_back(folder);
    }
}

QStringList WindowSettings::recentFiles() const { return settings_.value(RECENT).toStringList(); }

void WindowSettings::addRecentFiles(const QStringList& paths) {
    const QStringList before = recentFiles();
    QStringList recent = before;
    for (auto path = paths.rbegin(); path != paths.rend(); ++path) {
        recent.removeAll(*path);
        recent.prepend(*path);
    }
    while (recent.size() > RECENT_FILES) recent.removeLast();
    // Loading the same files again writes nothing to the disk.
    if (recent != before) settings_.setValue(RECENT, recent);
}

void WindowSettings::clearRecentFiles() { settings_.remove(RECENT); }

QString WindowSettings::lastFolder() const { return settings_.value(LAST_FOLDER).toString(); }
void WindowSettings::setLastFolder(const QString& folder) {
    if (folder != lastFolder()) settings_.setValue(LAST_FOLDER, folder);
}
QByteArray WindowSettings::windowGeometry() const { return settings_.value(GEOMETRY).toByteArray(); }
void WindowSettings::setWindowGeometry(const QByteArray& geometry) { settings_.setValue(GEOMETRY, geometry); }
QByteArray WindowSettings::splitterState() const { return settings_.value(SPLITTER).toByteArray(); }
void WindowSettings::setSplitterState(const QByteArray& state) { settings_.setValue(SPLITTER, state); }
bool WindowSettings::timeAxis() const { return settings_.value(TIME_AXIS, false).toBool(); }
void WindowSettings::setTimeAxis(bool byTime) { settings_.setValue(TIME_AXIS, byTime); }

ServerAddress WindowSettings::liveServer() const {
    const std::string host = settings_.value(LIVE_HOST).toString().toStdString();
    const unsigned port = settings_.value(LIVE_PORT).toUInt();
    if (host.empty() || port < 1 || port > 65535) return {DEFAULT_KISS_SERVER_HOST, DEFAULT_KISS_SERVER_PORT};
    return {host, static_cast<std::uint16_t>(port)};
}

void WindowSettings::setLiveServer(const ServerAddress& server) {
    settings_.setValue(LIVE_HOST, QString::fromStdString(server.host));
    settings_.setValue(LIVE_PORT, server.port);
}

}  // namespace skarna::window
