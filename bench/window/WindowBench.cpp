// The real window, offscreen: the window made and shown until it is mapped, a
// 10000-frame capture loaded until its chart is shown, a channel of 10000
// records selected until its chart is painted, and one step of the record
// scroll bar (which moves the chart's marker). Prints the median of each.
#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTest>
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <qcustomplot.h>
#include <string>
#include <vector>

#include "app/DecoderSession.h"
#include "app/window/MainWindow.h"

namespace {

constexpr int FRAMES = 10000;

void putEscaped(std::string& out, unsigned char byte) {
    if (byte == 0xC0) out += "\xDB\xDC";
    else if (byte == 0xDB) out += "\xDB\xDD";
    else out += static_cast<char>(byte);
}

// KISS capture: per frame a time frame (command 9, milliseconds big-endian) and a
// 272-byte beacon frame whose header varies from frame to frame.
std::string capture(int frames) {
    std::string out;
    const unsigned long long start = 1'606'400'000'000ULL;
    for (int k = 0; k < frames; ++k) {
        const unsigned long long millis = start + static_cast<unsigned long long>(k) * 1000;
        out += '\x09';
        for (int shift = 56; shift >= 0; shift -= 8) putEscaped(out, static_cast<unsigned char>((millis >> shift) & 0xFF));
        out += '\xC0';
        unsigned char frame[272] = {};
        frame[16] = static_cast<unsigned char>(k % 200);          // RF ID
        frame[21] = static_cast<unsigned char>(k * 7);             // TX PA Temp
        frame[22] = static_cast<unsigned char>(1 + k % 3);
        frame[23] = static_cast<unsigned char>(k % 2 ? 16 : 32);   // TX PA Volt code
        frame[25] = static_cast<unsigned char>(k * 13);            // Battery Volt
        frame[26] = 0x0B;
        out += '\x00';
        for (unsigned char byte : frame) putEscaped(out, byte);
        out += '\xC0';
    }
    return out;
}

double median(std::vector<double> samples) {
    std::sort(samples.begin(), samples.end());
    return samples[samples.size() / 2];
}

double millisOf(const std::function<void()>& work) {
    QElapsedTimer timer;
    timer.start();
    work();
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
}

}  // namespace

int main(int argc, char* argv[]) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    // The window's settings go to a folder of the run's own, not the user's.
    QTemporaryDir configHome;
    qputenv("XDG_CONFIG_HOME", configHome.path().toLocal8Bit());
    QApplication application(argc, argv);
    QApplication::setStyle(QStringLiteral("Fusion"));

    QTemporaryDir directory;
    const QString path = directory.filePath(QStringLiteral("bench-pass.kss"));
    {
        std::ofstream file(path.toStdString(), std::ios::binary);
        file << capture(FRAMES);
    }

    // The first window pays for what Qt sets up once (fonts, style); later ones show the window's own cost.
    std::vector<double> firstMap;
    for (int run = 0; run < 5; ++run) {
        skarna::DecoderSession session;
        bool exposed = false;
        firstMap.push_back(millisOf([&] {
            skarna::window::MainWindow window(session);
            window.load(directory.path());
            window.show();
            exposed = QTest::qWaitForWindowExposed(&window);
        }));
        if (!exposed) return 1;
    }

    skarna::DecoderSession session;
    skarna::window::MainWindow window(session);
    window.load(directory.path());
    window.show();
    if (!QTest::qWaitForWindowExposed(&window)) return 1;
    // Shows the chart as the user sees it: pending replots run, then the chart paints.
    auto paintChart = [&window] {
        QCoreApplication::processEvents();
        window.MSChart1()->repaint();
    };

    std::vector<double> load, select, scroll;
    for (int run = 0; run < 5; ++run) {
        load.push_back(millisOf([&] {
            window.loadCaptureFiles({path});
            paintChart();
        }));
    }
    if (session.view.MSChart1.rows != FRAMES) {
        std::fprintf(stderr, "expected a chart of %d rows, got %d\n", FRAMES, session.view.MSChart1.rows);
        return 1;
    }
    for (int run = 0; run < 15; ++run) {
        QRadioButton* option = window.Option1(run % 2 ? 7 : 4);
        select.push_back(millisOf([&] {
            QTest::mouseClick(option, Qt::LeftButton, Qt::NoModifier, QPoint(6, option->height() / 2));
            paintChart();
        }));
    }
    for (int run = 0; run < 200; ++run) {
        scroll.push_back(millisOf([&] {
            window.HScroll1()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            QCoreApplication::processEvents();
        }));
    }
    std::printf("window, %d records (medians):\n", FRAMES);
    std::printf("  first map (the process's first window)  %8.2f ms  (target 120)\n", firstMap.front());
    std::printf("  map of a further window                 %8.2f ms\n", median({firstMap.begin() + 1, firstMap.end()}));
    std::printf("  load capture until its chart is shown   %8.2f ms  (target 20)\n", median(load));
    std::printf("  select a channel, chart drawn, painted  %8.2f ms  (target 15)\n", median(select));
    std::printf("  one scroll step                         %8.3f ms  (target 0.5)\n", median(scroll));
    std::printf("  record shown after the steps: %s\n", window.Text2()->text().toLatin1().constData());
    return 0;
}
