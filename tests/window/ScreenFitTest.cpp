// The window and what it opens stay inside small and scaled screens: the free
// area of a netbook, a laptop, and both at a scale factor of 2 (in Qt's
// logical pixels), stood in for the offscreen platform's one screen.
#include <QApplication>
#include <QFileDialog>
#include <QLabel>
#include <QScreen>
#include <QSplitter>
#include <QTimer>
#include <qcustomplot.h>

#include "WindowFixture.h"
#include "app/window/AboutBox.h"
#include "app/window/ChartRenderer.h"
#include "app/window/QtPlatform.h"
#include "app/window/ScreenFit.h"

namespace skarna::test {
namespace {

struct Screen {
    const char* name;
    QRect free;  // the free area, under a panel at the top
};

const Screen SCREENS[] = {
    {"1024x600", QRect(0, 24, 1024, 576)},
    {"1366x768", QRect(0, 0, 1366, 740)},
    {"1366x768 at scale 2", QRect(0, 0, 683, 370)},
    {"1024x600 at scale 2", QRect(0, 12, 512, 288)},
};

// The offscreen platform may shift a window by a pixel once it is shown: a
// shown window is allowed that pixel, a computed place none.
::testing::AssertionResult inside(const QRect& area, const QRect& frame, int slack = 1) {
    if (area.adjusted(-slack, -slack, slack, slack).contains(frame)) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "frame " << frame.width() << "x" << frame.height() << " at " << frame.x() << ","
                                         << frame.y() << " outside " << area.width() << "x" << area.height() << " at "
                                         << area.x() << "," << area.y();
}

class ScreenFitTest : public WindowTest {
protected:
    void TearDown() override {
        window::setFreeScreenAreasForTests({});
        WindowTest::TearDown();
    }
    void openOn(const Screen& screen) {
        window.reset();
        window::setFreeScreenAreasForTests({screen.free});
        openWindow();
    }
    std::unique_ptr<TempFile> capture;
};

TEST_F(ScreenFitTest, AFrameNotThereYetFindsRoomAtTheFirstPlacement) {
    // At the first show the window manager has not framed the window; it adds
    // its title bar and edges afterwards around the inner area where the window
    // put itself. Openbox's: 1 px edges, a 20 px title bar and a 5 px grip below.
    const QMargins openbox(1, 20, 1, 5);
    for (const Screen& screen : SCREENS) {
        for (const QSize wanted : {QSize(760, 1100), QSize(400, 200)}) {
            SCOPED_TRACE(::testing::Message() << screen.name << ", " << wanted.width() << "x" << wanted.height() << " wanted");
            QWidget unframed;
            const QMargins allowed = window::windowFrame(&unframed);
            const QRect placed = window::fitFrame(screen.free, allowed, wanted);
            unframed.resize(placed.size().shrunkBy(allowed));
            window::moveFrameTo(&unframed, placed, allowed);
            EXPECT_TRUE(inside(screen.free, unframed.geometry().marginsAdded(openbox), 0));
        }
    }
}

TEST_F(ScreenFitTest, AKeptPlaceIsJudgedByTheFrameOnlyOnceItIsKnown) {
    // Restored before the window manager frames it, the window's inner area is
    // where its frame was; the frame allowed for then is a guess, larger than
    // Openbox's, and no reason to move a place at a screen's edge.
    const QRect area = SCREENS[0].free;
    const QMargins openbox(1, 20, 1, 5);
    QWidget unframed;
    const QMargins guess = window::windowFrame(&unframed);
    const QSize half(area.width() / 2, area.height());
    struct Case {
        const char* name;
        QRect kept;
        bool framed;
        bool stays;
    };
    const Case cases[] = {
        {"at the top-left", QRect(area.topLeft(), QSize(700, 400)), false, true},
        {"snapped to the left half", QRect(area.topLeft(), half.shrunkBy(openbox)), false, true},
        {"snapped to the right half", QRect(area.topLeft() + QPoint(half.width(), 0), half.shrunkBy(openbox)), false, true},
        {"at the bottom-right", QRect(QPoint(), QSize(700, 400)).translated(area.bottomRight() - QPoint(699, 399)), false, true},
        {"partly off the screen", QRect(area.topLeft() - QPoint(200, 0), QSize(700, 400)), false, false},
        {"higher than the screen", QRect(area.topLeft(), QSize(700, area.height() + 1)), false, false},
        {"framed, the frame inside", QRect(area.topLeft() + QPoint(1, 20), QSize(700, 400)), true, true},
        {"framed, the title bar above the screen", QRect(area.topLeft(), QSize(700, 400)), true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const QMargins frame = c.framed ? openbox : guess;
        const std::optional<QRect> placed = window::placeRestored(area, frame, c.framed, c.kept);
        EXPECT_EQ(!placed, c.stays);
        if (placed) {
            EXPECT_TRUE(inside(area, *placed, 0));
        }
    }
}

TEST_F(ScreenFitTest, AWindowKeptOnTheSecondScreenOpensThereAgain) {
    // Two screens one above the other, the primary above, both inside the
    // offscreen platform's one screen (Qt moves a restored window into a real one).
    const QRect primary(0, 0, 800, 300);
    const QRect second(0, 300, 800, 300);
    window::setFreeScreenAreasForTests({primary, second});
    openWindow();
    window->resize(600, 240);  // as small as it goes: the window takes some more height
    window->move(second.topLeft() + QPoint(40, 10));
    QCoreApplication::processEvents();
    ASSERT_TRUE(inside(second, window->frameGeometry()));
    const QRect kept = window->geometry();
    window->close();

    window.reset();
    openWindow();
    EXPECT_EQ(window->geometry(), kept);
}

TEST_F(ScreenFitTest, WindowOpenDialogAndInfoBoxFitTheFreeArea) {
    for (const Screen& screen : SCREENS) {
        SCOPED_TRACE(screen.name);
        openOn(screen);
        EXPECT_TRUE(inside(screen.free, window->frameGeometry()));

        // The Open dialog as the window shows it, looked at while it runs.
        QRect dialogFrame;
        QTimer::singleShot(0, window.get(), [&dialogFrame] {
            auto* dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
            if (!dialog) return;
            dialogFrame = dialog->frameGeometry();
            dialog->reject();
        });
        window::QtFileOpenDialog(window.get()).chooseFiles(FileOpenRequest{});
        EXPECT_TRUE(inside(screen.free, dialogFrame));

        window->MnuInfo()->trigger();
        window::AboutBox* info = window->Info();
        ASSERT_TRUE(info->isVisible());
        EXPECT_TRUE(inside(screen.free, info->frameGeometry()));
        EXPECT_LE(std::abs(info->frameGeometry().center().x() - screen.free.center().x()), 2);
        // Nothing of the box is cut: its text takes no more height than the box has.
        EXPECT_LE(info->layout()->totalHeightForWidth(info->width()), info->height());
        info->close();
    }
}

TEST_F(ScreenFitTest, TheInfoBoxTakesBackTheRoomOfALargerScreen) {
    // Fitted once to a screen too small for its picture (the picture left out,
    // the margins narrowed), then to a larger one: as a box fitted to that at once.
    for (const Screen& screen : SCREENS) {
        SCOPED_TRACE(screen.name);
        window::AboutBox fresh(nullptr);
        window::AboutBox refitted(nullptr);
        fresh.fitTo(screen.free.size());
        refitted.fitTo(QSize(300, 200));
        refitted.fitTo(screen.free.size());
        EXPECT_EQ(refitted.size(), fresh.size());
        EXPECT_EQ(refitted.layout()->contentsMargins(), fresh.layout()->contentsMargins());
        EXPECT_EQ(refitted.findChild<QLabel*>(QStringLiteral("Picture"))->isVisibleTo(&refitted),
                  fresh.findChild<QLabel*>(QStringLiteral("Picture"))->isVisibleTo(&fresh));
        EXPECT_LE(refitted.layout()->totalHeightForWidth(refitted.width()), refitted.height());
    }
}

TEST_F(ScreenFitTest, TheChartKeepsItsPlotHeightOnTheTimeAxis) {
    openOn(SCREENS[0]);
    capture = std::make_unique<TempFile>(beaconCapture(30));
    ASSERT_TRUE(window->loadCaptureFiles({QString::fromStdString(capture->path())}));
    click(window->Option1(5));
    // The splitter moved as far as it goes: the chart at its least height.
    window->panelChartSplitter()->setSizes({10000, 1});
    const auto plotHeight = [this](QAbstractButton* axis) {
        click(axis);
        QCoreApplication::processEvents();
        window->MSChart1()->replot(QCustomPlot::rpImmediateRefresh);
        return window->MSChart1()->axisRect()->height();
    };
    const int onRecords = plotHeight(window->KeyAxis()->first());
    const int onTime = plotHeight(window->KeyAxis()->second());
    EXPECT_GE(onTime, onRecords - 2);
    // Three value labels one above the other.
    EXPECT_GE(onTime, 3 * QFontMetrics(window->MSChart1()->yAxis->tickLabelFont()).height());

    // The key axis is kept: the next start opens on the time axis, as readable.
    window.reset();
    session = std::make_unique<DecoderSession>();
    openOn(SCREENS[0]);
    ASSERT_EQ(window->MSChart1Renderer().keyAxis(), window::ChartRenderer::KeyAxis::Time);
    window->panelChartSplitter()->setSizes({10000, 1});
    ASSERT_TRUE(window->loadCaptureFiles({QString::fromStdString(capture->path())}));
    click(window->Option1(5));
    QCoreApplication::processEvents();
    window->MSChart1()->replot(QCustomPlot::rpImmediateRefresh);
    EXPECT_GE(window->MSChart1()->axisRect()->height(), onRecords - 2);
}

}  // namespace
}  // namespace skarna::test
