#include <QApplication>
#include <QStringList>
#include <QTimer>
#include <cstdio>
#include <vector>

#include "app/DecoderSession.h"
#include "app/Version.h"
#include "app/window/DisplayCheck.h"
#include "app/window/MainWindow.h"
#include "app/window/PathText.h"
#include "app/window/ViewerCommandLine.h"
#include "viewer/NumberFormat.h"

int main(int argc, char* argv[]) {
    // The command line is read before the window system is asked for: --help,
    // --version and a usage error need no display.
    QStringList arguments;
    // Capture files named in any encoding open (a Latin-1 name on a UTF-8 system).
    for (int k = 0; k < argc; ++k) arguments << skarna::window::pathText(argv[k]);
    using skarna::window::ViewerCommandLine;
    const ViewerCommandLine commandLine = skarna::window::parseViewerCommandLine(arguments);
    switch (commandLine.action) {
    case ViewerCommandLine::Action::ShowHelp:
    case ViewerCommandLine::Action::ShowVersion:
        std::fputs(commandLine.text.toLocal8Bit().constData(), stdout);
        return 0;
    case ViewerCommandLine::Action::UsageError:
        std::fputs(commandLine.text.toLocal8Bit().constData(), stderr);
        return 2;
    case ViewerCommandLine::Action::OpenWindow:
        break;
    }
    // -platform on the command line comes before QT_QPA_PLATFORM, as the toolkit takes them.
    const QByteArray platform =
        commandLine.platform.isEmpty() ? qgetenv("QT_QPA_PLATFORM") : commandLine.platform.toLocal8Bit();
    const QByteArray display = commandLine.display.isEmpty() ? qgetenv("DISPLAY") : commandLine.display.toLocal8Bit();
    const QString noDisplay = skarna::window::missingDisplayText(platform, display, qgetenv("WAYLAND_DISPLAY"));
    if (!noDisplay.isEmpty()) {
        std::fputs(noDisplay.toLocal8Bit().constData(), stderr);
        return 1;
    }

    // The toolkit is given its own options alone, in the form it reads
    // ("-platform offscreen" also for "--platform=offscreen").
    std::vector<QByteArray> toolkitWords{QByteArray(argv[0])};
    for (const QString& word : commandLine.toolkitArguments) toolkitWords.push_back(word.toLocal8Bit());
    std::vector<char*> toolkitArgv;
    for (QByteArray& word : toolkitWords) toolkitArgv.push_back(word.data());
    toolkitArgv.push_back(nullptr);
    int toolkitArgc = static_cast<int>(toolkitWords.size());

    skarna::window::endCleanlyIfTheWindowSystemFails();
    QApplication application(toolkitArgc, toolkitArgv.data());
    skarna::window::windowSystemReached();
    QApplication::setApplicationName(QStringLiteral("skarna-viewer"));
    QApplication::setApplicationVersion(QLatin1String(skarna::programVersion()));
    // Fusion looks the same on every desktop; a style the user names stays.
    if (commandLine.style.isEmpty() && qEnvironmentVariableIsEmpty("QT_STYLE_OVERRIDE"))
        QApplication::setStyle(QStringLiteral("Fusion"));

    skarna::DecoderSession session;
    session.display.decimalSeparator = skarna::decimalSeparatorFromEnvironment();

    skarna::window::MainWindow window(session);
    window.load(QCoreApplication::applicationDirPath());
    window.show();

    // Capture files named on the command line load as if chosen in the Open dialog;
    // one that does not exist is named in the status line.
    const QStringList files = commandLine.files;
    if (!files.isEmpty()) QTimer::singleShot(0, &window, [&window, files] { window.loadCaptureFiles(files); });
    return application.exec();
}
