#pragma once

#include <QByteArray>
#include <QSettings>
#include <QString>
#include <QStringList>

#include "app/ServerAddress.h"

namespace skarna::window {

// What the window keeps between runs, in the user's configuration folder
// (~/.config/skarna/skarna-viewer.ini, or under $XDG_CONFIG_HOME): the capture
// files opened last (File > Recent), the folder the Open dialogs start in, the
// window's size and place, the split between panel and chart, the chart's
// key axis and the KISS server connected to last. conf.ini is read as before; these are the window's own habits.
class WindowSettings {
public:
    static constexpr int RECENT_FILES = 8;

    WindowSettings();
    // Writes what changed; a file that cannot be written is said on stderr.
    ~WindowSettings();
    WindowSettings(const WindowSettings&) = delete;
    WindowSettings& operator=(const WindowSettings&) = delete;

    QStringList recentFiles() const;
    // Puts the files at the top of the list, newest first, each once.
    void addRecentFiles(const QStringList& paths);
    void clearRecentFiles();
    QString lastFolder() const;
    void setLastFolder(const QString& folder);
    QByteArray windowGeometry() const;
    void setWindowGeometry(const QByteArray& geometry);
    QByteArray splitterState() const;
    void setSplitterState(const QByteArray& state);
    bool timeAxis() const;
    void setTimeAxis(bool byTime);
    // File > Connect to KISS Server offers it first: at first gr-satellites' 127.0.0.1:8100.
    ServerAddress liveServer() const;
    void setLiveServer(const ServerAddress& server);

private:
    // Each change is written at once: root writing into a folder a user owns
    // (sudo keeping that user's HOME) gives the file, and the folders it made
    // there, back to that user after every write (the toolkit writes a new
    // file each time), so that no end of the program, however sudden, leaves
    // the user a file of root's that their own runs could not save into.
    void keep();
    void handOver();

    mutable QSettings settings_;
};

}  // namespace skarna::window
