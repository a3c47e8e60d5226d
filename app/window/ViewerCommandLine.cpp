/*
 * Reads skarna-viewer's arguments with QCommandLineParser into a ViewerCommandLine. The toolkit's
 * options in TOOLKIT_OPTIONS are registered hidden so that the parser accepts them, then written
 * back as single-dash words for QApplication to read; toolkitOptionsHelp lists the same table for
 * --help-all. The checks run in order: a parse error, then help, then version, and only then the
 * files and the toolkit's options.
 */
#include "app/window/ViewerCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "app/Version.h"

namespace skarna::window {
namespace {

// The options the toolkit reads from every program's command line, as its
// documentation lists them (the X11 ones included).
struct ToolkitOption {
    const char* name;
    const char* valueName;  // none: a switch
    const char* description;
};

// The one table both registers the options with the parser and lists them under --help-all, so an
// entry added here is accepted and shown.
constexpr ToolkitOption TOOLKIT_OPTIONS[] = {
    {"platform", "name[:options]", "The window system plugin: xcb, wayland, offscreen, vnc, ..."},
    {"platformpluginpath", "path", "A further folder to look for window system plugins in."},
    {"platformtheme", "name", "The platform theme."},
    {"plugin", "plugin", "Loads a further plugin (input devices)."},
    {"qwindowgeometry", "geometry", "The main window's geometry, as WIDTHxHEIGHT+X+Y."},
    {"geometry", "geometry", "The same, on X11."},
    {"qwindowicon", "icon", "The window's icon."},
    {"qwindowtitle", "title", "The window's title."},
    {"title", "title", "The same, on X11."},
    {"style", "style", "The widget style: Fusion (the default here), Windows, ..."},
    {"stylesheet", "file", "A style sheet to apply."},
    {"session", "session", "Restores the session of that name."},
    {"display", "display", "The X11 display to use instead of DISPLAY."},
    {"name", "name", "The X11 application name."},
    {"reverse", nullptr, "Lays the window out right to left."},
    {"widgetcount", nullptr, "Prints the count of widgets left at exit."},
    {"nograb", nullptr, "Never grabs the mouse or the keyboard."},
    {"dograb", nullptr, "Grabs them even under a debugger."},
    {"sync", nullptr, "Talks to the X11 server synchronously (for debugging)."},
};

// Each usage column is padded to 36 characters: "  -platform <name[:options]>" is 28, so 8 spaces
// follow, then one more before the description. A longer usage is not cut, and it pushes its
// description right.
QString toolkitOptionsHelp() {
    QString text = QStringLiteral("\nOptions of the window toolkit (Qt), with one dash or two:\n");
    for (const ToolkitOption& option : TOOLKIT_OPTIONS) {
        QString usage = QStringLiteral("  -") + QLatin1String(option.name);
        if (option.valueName) usage += QStringLiteral(" <") + QLatin1String(option.valueName) + QLatin1Char('>');
        text += usage.leftJustified(36) + QLatin1Char(' ') + QLatin1String(option.description) + QLatin1Char('\n');
    }
    return text;
}

}  // namespace

ViewerCommandLine parseViewerCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the telemetry of Skarna-1 from KISS captures (*.kss) and SatNOGS exports (*.csv).\n"
        "Files named here load as one batch, each read as the kind its name tells (.csv a SatNOGS export)."));
    // The toolkit's options are words after a single dash ("-platform"), as
    // every toolkit program takes them.
    parser.setSingleDashWordOptionMode(QCommandLineParser::ParseAsLongOptions);
    // --help-all is looked up by name further down, since addHelpOption hands back only the --help
    // option.
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    for (const ToolkitOption& toolkit : TOOLKIT_OPTIONS) {
        QCommandLineOption option(QLatin1String(toolkit.name), QLatin1String(toolkit.description));
        if (toolkit.valueName) option.setValueName(QLatin1String(toolkit.valueName));
        // Hidden, so that --help lists only the viewer's own options; --help-all appends the
        // toolkit's through toolkitOptionsHelp.
        option.setFlags(QCommandLineOption::HiddenFromHelp);
        parser.addOption(option);
    }
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Capture files to load."),
                                 QStringLiteral("[FILE...]"));

    ViewerCommandLine result;
    // Unlike process, parse neither prints nor exits, so the error text can be shaped here; any
    // option not registered above fails at this point.
    if (!parser.parse(arguments)) {
        result.action = ViewerCommandLine::Action::UsageError;
        result.text = QStringLiteral("skarna-viewer: %1\nTry 'skarna-viewer --help'.\n").arg(parser.errorText());
        return result;
    }
    const bool helpAll = parser.isSet(QStringLiteral("help-all"));
    if (parser.isSet(help) || helpAll) {
        result.action = ViewerCommandLine::Action::ShowHelp;
        // The usage line names the program as users type it, however it was started.
        QString text = parser.helpText();
        // indexOf gives -1 when "Usage: " is missing, so name is 6 and the test name >= 7 skips
        // the replacement. For "Usage: /opt/bin/skarna-viewer [options]", name is 7, end is the
        // index of " [options]", and the path between them becomes "skarna-viewer".
        const qsizetype name = text.indexOf(QLatin1String("Usage: ")) + 7;
        const qsizetype end = text.indexOf(QLatin1String(" [options]"));
        if (name >= 7 && end > name) text.replace(name, end - name, QStringLiteral("skarna-viewer"));
        if (helpAll) text += toolkitOptionsHelp();
        result.text = text;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ViewerCommandLine::Action::ShowVersion;
        result.text = QStringLiteral("skarna-viewer %1\n").arg(QLatin1String(programVersion()));
        return result;
    }
    // Words after "--" arrive here as files, even when they start with a dash.
    result.files = parser.positionalArguments();
    // Only names found in the table are passed on, so the viewer's own help and version options
    // never reach the toolkit. A switch adds its dashed name alone; an option with a value also
    // adds that value as the next word.
    for (const QString& name : parser.optionNames()) {
        for (const ToolkitOption& toolkit : TOOLKIT_OPTIONS) {
            if (name != QLatin1String(toolkit.name)) continue;
            result.toolkitArguments << QLatin1Char('-') + name;
            if (toolkit.valueName) result.toolkitArguments << parser.value(name);
        }
    }
    // value gives an empty string for an option not given, which is how the fields mark "not
    // given".
    result.platform = parser.value(QStringLiteral("platform"));
    result.display = parser.value(QStringLiteral("display"));
    result.style = parser.value(QStringLiteral("style"));
    return result;
}

}  // namespace skarna::window
