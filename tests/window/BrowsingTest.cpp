/*
 * Drives a whole window, opened by the WindowTest fixture with a five-frame beacon capture loaded,
 * to check how a user browses records. The tests cover choosing a channel with its option button,
 * and stepping through records with the scroll bar, keys and chart clicks. They also cover
 * switching the chart style and opening the chart's context menu. Every test starts from the state
 * SetUp leaves, with record 1 of 5 shown, and reads results back from the widgets and from
 * session->view. Within a test each step builds on what the previous one showed, so the order of
 * actions matters.
 */
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QMenu>
#include <QTest>
#include <qcustomplot.h>

#include "WindowFixture.h"
#include "app/window/ChartRenderer.h"
#include "core/TelemetryStore.h"

namespace skarna::test {
namespace {

// Background that the first test expects in the value box of each channel it selects.
const QColor LIGHT_YELLOW(255, 255, 192);

class BrowsingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // The window is opened before the capture is loaded, and the TempFile is held in a member
        // so it lives for the whole test.
        openWindow();
        capture = std::make_unique<TempFile>(beaconCapture(5));
        loadKiss({capture.get()});
    }

    // A point three pixels in from the right end of the horizontal scroll bar, vertically centred,
    // aimed at its right arrow. The scroll test shows a click there steps one record forward.
    QPoint rightArrow() const { return {window->HScroll1()->width() - 3, window->HScroll1()->height() / 2}; }
    // Names of all series on the chart in plot order, used to check which channels a click
    // charted.
    QStringList seriesNames() const {
        QStringList names;
        for (int i = 0; i < window->MSChart1()->plottableCount(); ++i) names << window->MSChart1()->plottable(i)->name();
        return names;
    }

    std::unique_ptr<TempFile> capture;
};

TEST_F(BrowsingTest, OptionClickSelectsTheChannelOfEachGroup) {
    addEps({{20, 3.456}});
    addObc("2020-11-26 10:00:00", {{71, 1}, {74, 10}, {119, 47.25}});

    struct Case {
        int channel;
        const char* frame;
        const char* position;
        const char* value;
    };
    const Case cases[] = {
        {0, "RF ID", "#1 / 5", "1"},
        {20, "", "#1 / 1", "3.46"},
        {74, "Data Flag", "#1 / 1", "0x0A"},
        {119, "", "#1 / 1", "47.25"},
        {9, "RX Seq Number", "#1 / 5", "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.channel);
        click(window->Option1(c.channel));
        EXPECT_TRUE(window->Option1(c.channel)->isChecked());
        EXPECT_EQ(window->Text1(c.channel)->palette().color(QPalette::Base), LIGHT_YELLOW);
        // An empty expected title means the title only has to begin with the option's own text.
        if (*c.frame) EXPECT_EQ(window->Frame1()->title(), c.frame);
        else EXPECT_TRUE(window->Frame1()->title().startsWith(window->Option1(c.channel)->text()));
        EXPECT_EQ(window->Text2()->text(), c.position);
        EXPECT_EQ(window->Text1(c.channel)->text(), c.value);
        // None of these channels is selected by any case, so each must stay unchecked whichever
        // channel was clicked.
        for (int other : {5, 16, 71, 127}) {
            if (other != c.channel) {
                EXPECT_FALSE(window->Option1(other)->isChecked()) << other;
            }
        }
    }
    // After the loop, Label12 also carries channel 74's value in hex, and Label6 begins with the
    // GNSS time line.
    EXPECT_EQ(window->Label12()->text(), "0x0A");
    EXPECT_TRUE(window->Label6()->text().startsWith("GNSS Time    :  "));
}

// Arrow clicks move at once. With the thumb held down (setSliderDown true), setting position 4
// changes only the slider, and record 4 is shown only once the thumb is released.
TEST_F(BrowsingTest, ScrollRunsOnArrowClicksAndThumbReleaseNeverWhileDragging) {
    ASSERT_EQ(window->Text2()->text(), "#1 / 5");
    QTest::mouseClick(window->HScroll1(), Qt::LeftButton, Qt::NoModifier, rightArrow());
    EXPECT_EQ(window->Text2()->text(), "#2 / 5");
    EXPECT_EQ(window->Text1(0)->text(), "2");
    // The session keeps the bar's position, which is 2 after one step from record 1.
    EXPECT_EQ(session->view.HScroll1.position, 2);

    // The thumb held and moved: nothing runs until it is let go.
    window->HScroll1()->setSliderDown(true);
    window->HScroll1()->setSliderPosition(4);
    EXPECT_EQ(window->Text2()->text(), "#2 / 5");
    EXPECT_EQ(window->Text1(0)->text(), "2");
    window->HScroll1()->setSliderDown(false);
    EXPECT_EQ(window->Text2()->text(), "#4 / 5");
    EXPECT_EQ(window->Text1(0)->text(), "4");
    EXPECT_EQ(window->Label3()->text().isEmpty(), false);

    // Past the last record the bar stays at the count.
    for (int k = 0; k < 3; ++k) QTest::mouseClick(window->HScroll1(), Qt::LeftButton, Qt::NoModifier, rightArrow());
    EXPECT_EQ(window->Text2()->text(), "#5 / 5");
    EXPECT_EQ(window->HScroll1()->value(), 5);
}

// In channel 61's OFF/ON form, 7 and 5 have no text and 1 has. On record 3 (value 5) the box keeps
// record 2's "ON" in another text colour, with a tool tip naming the raw value. Record 1 has no
// earlier text, so its box stays empty.
TEST_F(BrowsingTest, AStatusTextKeptFromTheRecordShownBeforeIsGreyedAndNamesTheValue) {
    addEps({{61, 7}});  // OFF/ON has no text for 7, nor for 5
    addEps({{61, 1}});
    addEps({{61, 5}});
    click(window->Option1(61));
    // Home goes to the first of the three EPS records, whose value 7 has no text.
    QTest::keyClick(window.get(), Qt::Key_Home);
    ASSERT_EQ(window->Text2()->text(), "#1 / 3");
    // Nothing was shown before: the box is empty, and the tool tip says no more.
    EXPECT_EQ(window->Text1(61)->text(), "");
    EXPECT_EQ(window->Text1(61)->toolTip(), "This record's value 7 has no text");
    QTest::mouseClick(window->HScroll1(), Qt::LeftButton, Qt::NoModifier, rightArrow());
    ASSERT_EQ(window->Text2()->text(), "#2 / 3");
    const QLineEdit* box = window->Text1(61);
    // Text colour of a box showing its own record's text, kept to compare the kept-over state
    // against.
    const QColor normal = box->palette().color(QPalette::Text);
    EXPECT_EQ(box->toolTip(), "");

    QTest::mouseClick(window->HScroll1(), Qt::LeftButton, Qt::NoModifier, rightArrow());
    ASSERT_EQ(window->Text2()->text(), "#3 / 3");
    EXPECT_EQ(box->text(), "ON");
    EXPECT_NE(box->palette().color(QPalette::Text), normal);
    EXPECT_TRUE(box->toolTip().contains("value 5 has no text")) << box->toolTip().toStdString();

    // Three pixels from the left end aims at the left arrow, one record back. Record 2 has its own
    // text, so the normal colour and the empty tip return.
    QTest::mouseClick(window->HScroll1(), Qt::LeftButton, Qt::NoModifier, QPoint(3, window->HScroll1()->height() / 2));
    ASSERT_EQ(window->Text2()->text(), "#2 / 3");
    EXPECT_EQ(box->palette().color(QPalette::Text), normal);
    EXPECT_EQ(box->toolTip(), "");
}

// After setup the renderer marks record 1. A click at key 4, at height 1 (inside record 4's bar,
// whose channel 0 value is 4), shows record 4 in the panel. Stepping back with Left then moves the
// marker to 3.
TEST_F(BrowsingTest, AClickOnABarShowsItsRecordWhichTheMarkerThenFollows) {
    QCustomPlot* plot = window->MSChart1();
    plot->replot();
    EXPECT_EQ(window->MSChart1Renderer().markedRecord(), 1);
    const QPoint overRecord4(static_cast<int>(plot->xAxis->coordToPixel(4)), static_cast<int>(plot->yAxis->coordToPixel(1)));
    QTest::mouseClick(plot, Qt::LeftButton, Qt::NoModifier, overRecord4);
    EXPECT_EQ(window->Text2()->text(), "#4 / 5");
    EXPECT_EQ(window->Text1(0)->text(), "4");
    EXPECT_EQ(window->MSChart1Renderer().markedRecord(), 4);
    QTest::keyClick(window.get(), Qt::Key_Left);
    EXPECT_EQ(window->MSChart1Renderer().markedRecord(), 3);
}

// Checks the three menu entries with their & mnemonic markers stripped, and that the menu opens
// from a keyboard context-menu event and from Shift+F10. It also checks that Reset zoom sets the
// key axis to 0.5..5.5, half a record past each end of the 5 records, and that Copy image puts an
// image of the plot's size on the clipboard.
TEST_F(BrowsingTest, TheChartMenuCopiesTheImageAndResetsTheZoom) {
    QStringList entries;
    for (QAction* action : window->chartMenu()->actions()) entries << action->text().remove('&');
    EXPECT_EQ(entries, (QStringList{"Save chart as...", "Copy image", "Reset zoom"}));
    EXPECT_EQ(window->MSChart1()->contextMenuPolicy(), Qt::CustomContextMenu);
    // From the keyboard: Tab reaches the chart, the menu key opens the menu.
    EXPECT_TRUE(window->MSChart1()->focusPolicy() & Qt::TabFocus);
    QContextMenuEvent fromKeyboard(QContextMenuEvent::Keyboard, window->MSChart1()->rect().center(),
                                  window->MSChart1()->mapToGlobal(window->MSChart1()->rect().center()));
    QApplication::sendEvent(window->MSChart1(), &fromKeyboard);
    EXPECT_TRUE(window->chartMenu()->isVisible());
    window->chartMenu()->close();
    // The key click reaches the chart only once the window is active and the chart holds focus.
    QApplication::setActiveWindow(window.get());
    window->MSChart1()->setFocus(Qt::TabFocusReason);
    QTest::keyClick(window->MSChart1(), Qt::Key_F10, Qt::ShiftModifier);
    EXPECT_TRUE(window->chartMenu()->isVisible()) << "Shift+F10, which the toolkit does not turn into a menu request";
    window->chartMenu()->close();

    QCustomPlot* plot = window->MSChart1();
    plot->xAxis->setRange(2, 3);
    window->chartMenu()->findChild<QAction*>("ResetZoom")->trigger();
    EXPECT_DOUBLE_EQ(plot->xAxis->range().lower, 0.5);
    EXPECT_DOUBLE_EQ(plot->xAxis->range().upper, 5.5);

    // Cleared first, so the size check cannot pass on an image left there before.
    QApplication::clipboard()->clear();
    window->chartMenu()->findChild<QAction*>("CopyChart")->trigger();
    EXPECT_EQ(QApplication::clipboard()->image().size(), plot->size());
}

// Check1 is a pair of buttons. The second switches the bars to a line with one point per record
// and a pen at least 3 wide, and the first switches back; session->view.Check1 follows each
// choice.
TEST_F(BrowsingTest, Check1SwitchesTheChartBetweenBarsAndAThickLine) {
    ASSERT_NE(qobject_cast<QCPBars*>(window->MSChart1()->plottable(0)), nullptr);
    EXPECT_TRUE(window->Check1()->first()->isChecked());
    click(window->Check1()->second());
    EXPECT_FALSE(session->view.Check1);
    auto* line = qobject_cast<QCPGraph*>(window->MSChart1()->plottable(0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line->dataCount(), 5);
    EXPECT_GE(line->pen().widthF(), 3.0);
    click(window->Check1()->first());
    EXPECT_TRUE(session->view.Check1);
    ASSERT_NE(qobject_cast<QCPBars*>(window->MSChart1()->plottable(0)), nullptr);
}

// Three OBC records give channels 93, 94 and 95 the values n, 2n and 3n. A Shift-click on 94
// charts all three as a vector, each series in its own fill colour. Shift counts only when newly
// pressed, so a second click with Shift still down charts 93 alone.
TEST_F(BrowsingTest, ShiftOrRightButtonNewlyPressedChartsTheVectorOfAnObcChannel) {
    for (int n = 1; n <= 3; ++n)
        addObc("2020-11-26 10:00:0" + std::to_string(n), {{71, static_cast<double>(n)}, {93, 1.0 * n}, {94, 2.0 * n}, {95, 3.0 * n}});

    click(window->Option1(94), Qt::ShiftModifier);
    EXPECT_EQ(seriesNames(), (QStringList{"DS1 Mag X", "DS1 Mag Y", "DS1 Mag Z"}));
    const QColor colours[3]{QColor(70, 130, 180), QColor(34, 139, 34), QColor(176, 48, 96)};
    for (int i = 0; i < 3; ++i) EXPECT_EQ(window->MSChart1()->plottable(i)->brush().color(), colours[i]) << i;

    // Shift kept down: already reported, so the next click charts the channel alone.
    click(window->Option1(93), Qt::ShiftModifier);
    EXPECT_EQ(seriesNames(), (QStringList{"DS1 Mag X"}));

    click(window->Option1(95));
    // A right button held over the client area during the click makes 95 chart its whole vector,
    // whereas the plain click before charted it alone.
    QTest::mousePress(window->clientArea(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    click(window->Option1(95));
    QTest::mouseRelease(window->clientArea(), Qt::RightButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(seriesNames(), (QStringList{"DS1 Mag X", "DS1 Mag Y", "DS1 Mag Z"}));

    // Shift on a channel that is no vector: that channel is charted alone.
    QTest::keyRelease(window.get(), Qt::Key_Shift);
    click(window->Option1(5), Qt::ShiftModifier);
    EXPECT_EQ(window->Frame1()->title(), "TX PA Volt (V)");
    EXPECT_EQ(seriesNames(), (QStringList{"TX PA Volt"}));
}

}  // namespace
}  // namespace skarna::test
