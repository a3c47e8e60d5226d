// Loads capture files into the real window, selects a channel and saves a
// picture of the whole window (menu bar included) as PNG:
//   skarna_window_snapshot OUT.png [--channel N] [--tab N] [--record N] [--time-axis] [--line]
//                          [--panel-height PX] [--about] [--connect HOST:PORT [--wait MS]] FILE...
// --about pictures the Info box instead of the window. --connect takes a live
// pass from a KISS server for --wait milliseconds (default 3000) before the
// picture; with --record the user has moved back to that record meanwhile.
// Paths given relative to the working folder stay relative in the status line.
#include <QAction>
#include <QApplication>
#include <QPixmap>
#include <QScrollBar>
#include <QSplitter>
#include <QTest>
#include <QToolButton>
#include <cstdio>

#include "app/DecoderSession.h"
#include "app/ServerAddress.h"
#include "app/window/AboutBox.h"
#include "app/window/LiveControls.h"
#include "app/window/MainWindow.h"
#include "app/window/TabControl.h"

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));
    QStringList arguments = QApplication::arguments().mid(1);
    if (arguments.isEmpty()) {
        std::fprintf(stderr,
                     "usage: skarna_window_snapshot OUT.png [--channel N] [--tab N] [--record N] [--time-axis] [--line] "
                     "[--panel-height PX] [--about] [--archive DB] [--connect HOST:PORT [--wait MS]] FILE...\n");
        return 2;
    }
    const QString output = arguments.takeFirst();
    int channel = -1, tab = -1, record = 0, panelHeight = 0, wait = 3000;
    bool timeAxis = false, line = false, about = false;
    QString archive;
    std::optional<skarna::ServerAddress> server;
    while (!arguments.isEmpty() && arguments.front().startsWith(QLatin1String("--"))) {
        const QString option = arguments.takeFirst();
        if (option == QLatin1String("--time-axis")) timeAxis = true;
        else if (option == QLatin1String("--line")) line = true;
        else if (option == QLatin1String("--about")) about = true;
        else if (arguments.isEmpty()) return 2;
        else if (option == QLatin1String("--channel")) channel = arguments.takeFirst().toInt();
        else if (option == QLatin1String("--tab")) tab = arguments.takeFirst().toInt();
        else if (option == QLatin1String("--record")) record = arguments.takeFirst().toInt();
        else if (option == QLatin1String("--panel-height")) panelHeight = arguments.takeFirst().toInt();
        else if (option == QLatin1String("--archive")) archive = arguments.takeFirst();
        else if (option == QLatin1String("--wait")) wait = arguments.takeFirst().toInt();
        else if (option == QLatin1String("--connect")) {
            server = skarna::parseServerAddress(arguments.takeFirst().toStdString()).address;
            if (!server) return 2;
        }
    }

    skarna::DecoderSession session;
    skarna::window::MainWindow window(session);
    window.load(QCoreApplication::applicationDirPath());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    if (server) {
        window.live()->askForServer = [&server] { return server; };
        window.live()->MnuConnect()->trigger();
        // Half the wait with the newest record shown, then the user moves back.
        QTest::qWait(wait / 2);
    } else if (!archive.isEmpty()) {
        if (!window.openArchive(archive)) return 1;
    } else {
        window.loadCaptureFiles(arguments);
    }
    if (tab >= 0) window.SSTab1()->setCurrentIndex(tab);
    if (channel >= 0 && window.Option1(channel)) QTest::mouseClick(window.Option1(channel), Qt::LeftButton);
    if (timeAxis) QTest::mouseClick(window.KeyAxis()->second(), Qt::LeftButton);
    if (line) QTest::mouseClick(window.Check1()->second(), Qt::LeftButton);
    if (record > 0) window.HScroll1()->setValue(record);
    if (panelHeight > 0) {
        QSplitter* splitter = window.panelChartSplitter();
        const int total = splitter->sizes().value(0) + splitter->sizes().value(1);
        splitter->setSizes({panelHeight, total - panelHeight});
    }
    QTest::qWait(server ? wait / 2 : 300);
    if (about) {
        window.MnuInfo()->trigger();
        QTest::qWait(200);
        return window.Info()->grab().save(output) ? 0 : 1;
    }
    return window.grab().save(output) ? 0 : 1;
}
