// Loads capture files into the real window, selects a channel and saves a
// picture of the whole window (menu bar included) as PNG.
#include <QApplication>
#include <QPixmap>
#include <QTest>
#include <cstdio>

#include "app/DecoderSession.h"
#include "app/window/MainWindow.h"
#include "app/window/TabControl.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr, "usage: skarna_window_snapshot OUT.png [--channel N] [--tab N] [--archive DB] FILE...\n");
        return 2;
    }
    const QString output = arguments.takeFirst();
    int channel = -1;
    int tab = -1;
    QString archive;
    while (arguments.size() >= 2 && arguments.front().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        const QString value = arguments.takeFirst();
        if (option == QLatin1String("--channel")) channel = value.toInt();
        else if (option == QLatin1String("--tab")) tab = value.toInt();
        else if (option == QLatin1String("--archive")) archive = value;
    }

    skarna::DecoderSession session;
    skarna::window::MainWindow window(session);
    window.load(QCoreApplication::applicationDirPath());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    if (!archive.isEmpty()) {
        if (!window.openArchive(archive)) return 1;
    } else {
        window.loadCaptureFiles(arguments);
    }
    if (tab >= 0) window.SSTab1()->setCurrentIndex(tab);
    if (channel >= 0 && window.Option1(channel)) QTest::mouseClick(window.Option1(channel), Qt::LeftButton);
    QTest::qWait(200);
    return window.grab().save(output) ? 0 : 1;
}
