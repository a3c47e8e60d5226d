#include "app/window/ViewerCommandLine.h"

#include <QCommandLineParser>
#include <QCoreApplication>

#include "app/Version.h"

namespace skarna::window {

ViewerCommandLine parseViewerCommandLine(const QStringList& arguments) {
    QCommandLineParser parser;
    parser.setApplicationDescription(QStringLiteral(
        "Shows the telemetry of Skarna-1 from KISS captures (*.kss) and SatNOGS exports (*.csv).\n"
        "Files named here load as one batch, each read as the kind its name tells (.csv a SatNOGS export)."));
    const QCommandLineOption help = parser.addHelpOption();
    const QCommandLineOption version = parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("files"), QStringLiteral("Capture files to load."),
                                 QStringLiteral("[FILE...]"));

    ViewerCommandLine result;
    if (!parser.parse(arguments)) {
        result.action = ViewerCommandLine::Action::UsageError;
        result.text = QStringLiteral("skarna-viewer: %1\nTry 'skarna-viewer --help'.\n").arg(parser.errorText());
        return result;
    }
    if (parser.isSet(help) || parser.isSet(QStringLiteral("help-all"))) {
        result.action = ViewerCommandLine::Action::ShowHelp;
        // The usage line names the program as users type it, however it was started.
        QString text = parser.helpText();
        const qsizetype name = text.indexOf(QLatin1String("Usage: ")) + 7;
        const qsizetype end = text.indexOf(QLatin1String(" [options]"));
        if (name >= 7 && end > name) text.replace(name, end - name, QStringLiteral("skarna-viewer"));
        result.text = text;
        return result;
    }
    if (parser.isSet(version)) {
        result.action = ViewerCommandLine::Action::ShowVersion;
        result.text = QStringLiteral("skarna-viewer %1\n").arg(QLatin1String(programVersion()));
        return result;
    }
    result.files = parser.positionalArguments();
    return result;
}

}  // namespace skarna::window
