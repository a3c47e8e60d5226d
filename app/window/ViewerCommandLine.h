#pragma once

#include <QString>
#include <QStringList>

namespace skarna::window {

// What skarna-viewer's command line asks for: the window with capture files to
// load, or only the help or version text, or a usage error.
struct ViewerCommandLine {
    enum class Action { OpenWindow, ShowHelp, ShowVersion, UsageError };
    Action action = Action::OpenWindow;
    QStringList files;
    QString text;  // the help, the version line or the error, to print
};

// Reads the arguments (the program name first): --help, --version and capture
// files. An option it does not know is an error, never a file name; "--" ends
// the options, so that a file may start with "-".
ViewerCommandLine parseViewerCommandLine(const QStringList& arguments);

}  // namespace skarna::window
