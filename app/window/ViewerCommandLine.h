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
    // The toolkit's own options, which it reads itself from the same arguments:
    // the window system asked for (-platform), the X11 display (-display) and
    // the style (-style), empty when not given.
    QString platform;
    QString display;
    QString style;
    // The toolkit's options as it reads them, each name after one dash and
    // its value as the next word ("--platform=offscreen" gives "-platform",
    // "offscreen"), in the order given.
    QStringList toolkitArguments;
};

// Reads the arguments (the program name first): --help, --help-all (with the
// toolkit's options), --version and capture files. The toolkit's standard
// options (-platform offscreen, -style=fusion, -reverse, ...; with one dash or
// two) are taken, with their values, and left to the toolkit. Any other option
// is an error, never a file name; "--" ends the options, so that a file may
// start with "-".
ViewerCommandLine parseViewerCommandLine(const QStringList& arguments);

}  // namespace skarna::window
