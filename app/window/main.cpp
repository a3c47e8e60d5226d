#include <QApplication>
#include <QStringList>
#include <QTimer>

#include "app/DecoderSession.h"
#include "app/window/MainWindow.h"
#include "viewer/NumberFormat.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("skarna-viewer"));
    QApplication::setStyle(QStringLiteral("Fusion"));

    skarna::DecoderSession session;
    session.display.decimalSeparator = skarna::decimalSeparatorFromEnvironment();

    skarna::window::MainWindow window(session);
    window.load(QCoreApplication::applicationDirPath());
    window.show();

    // Capture files named on the command line load as if chosen in the Open dialog.
    const QStringList files = QApplication::arguments().mid(1);
    if (!files.isEmpty()) QTimer::singleShot(0, &window, [&window, files] { window.loadCaptureFiles(files); });
    return application.exec();
}
