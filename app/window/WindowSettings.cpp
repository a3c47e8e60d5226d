#include "app/window/WindowSettings.h"

namespace skarna::window {
namespace {

const QString RECENT = QStringLiteral("recentFiles");
const QString LAST_FOLDER = QStringLiteral("lastFolder");
const QString GEOMETRY = QStringLiteral("window/geometry");
const QString SPLITTER = QStringLiteral("window/splitter");
const QString TIME_AXIS = QStringLiteral("chart/timeAxis");

}  // namespace

WindowSettings::WindowSettings()
    : settings_(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("skarna"), QStringLiteral("skarna-viewer")) {}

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

}  // namespace skarna::window
