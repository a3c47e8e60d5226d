// Faults an operator met in the window, each guarded by the test named after it.
#include <QAction>
#include <QFile>
#include <QMimeData>
#include <QTest>
#include <QWheelEvent>
#include <fstream>
#include <random>
#include <qcustomplot.h>

#include "WindowFixture.h"
#include "app/window/ChartRenderer.h"
#include "app/window/PathText.h"
#include "support/FileContents.h"
#include "support/TempFolder.h"

namespace skarna::test {
namespace {

// Builds one line of the text the tests load as an export: the time, a '|', the frame as hex text,
// and a CRLF ending.
std::string csvLine(const std::string& time, const TelemetryFrame& frame) { return time + "|" + hexText(frame) + "\r\n"; }

// Every test here starts with the window open on the fixture's session; files put into folder last
// as long as the test.
class RegressionTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        // Runs after WindowTest::SetUp, because openWindow builds the window on the session that
        // SetUp creates.
        openWindow();
    }
    // Series are named in plot order, so the tests can compare one chart's component names in
    // sequence.
    QStringList seriesNames() const {
        QStringList names;
        for (int i = 0; i < window->MSChart1()->plottableCount(); ++i) names << window->MSChart1()->plottable(i)->name();
        return names;
    }
    int chartRows() const {
        QCustomPlot* plot = window->MSChart1();
        // No plottables, or a first plottable that is hidden, both count as zero rows, so a hidden
        // series left from an earlier chart does not count as drawn.
        if (plot->plottableCount() == 0 || !plot->plottable(0)->visible()) return 0;
        return plot->plottable(0)->interface1D()->dataCount();
    }
    // What the status line as a whole says: Text4 and the summary of the last batch.
    std::string status() const {
        // A non-empty tool tip of Text4 is taken instead of its text. The two parts are joined
        // with " | ", so one find() sees a phrase in either.
        return latin1(window->Text4()->toolTip().isEmpty() ? window->Text4()->text() : window->Text4()->toolTip()) + " | " +
               latin1(window->LoadSummary()->text());
    }
    // The pixel of a chart row's bar or point, row counted from 1.
    QPoint chartPoint(int row, double value) const {
        QCustomPlot* plot = window->MSChart1();
        // Replots first so the axes' ranges and pixel layout are current; without it the pixel
        // could come from the layout of the chart drawn before.
        plot->replot();
        return {static_cast<int>(plot->xAxis->coordToPixel(row)), static_cast<int>(plot->yAxis->coordToPixel(value))};
    }

    TempFolder folder;
};

// Three records are loaded and the view is moved to record 2. Each open that is then cancelled
// must leave the store, the list, the panel, the chart and both status lines exactly as they were.
TEST_F(RegressionTest, CancelledOpenDialogLeavesRecordsPanelChartCountsAndStatusAsTheyWere) {
    const std::string capture = folder.put("pass.kss", beaconCapture(3));
    fake.dialogAnswers.push_back(chosenFile(capture));
    window->MnuOpenKissFile()->trigger();
    click(window->Option1(0));
    // Clicks 3 px from the right end of HScroll1, on its step arrow, moving one record: from "#1 /
    // 3" to "#2 / 3".
    QTest::mouseClick(window->HScroll1(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(window->HScroll1()->width() - 3, window->HScroll1()->height() / 2));
    ASSERT_EQ(window->Text2()->text(), "#2 / 3");

    // Snapshot taken before any cancelled open, compared after each of the two menu actions.
    const QString text4 = window->Text4()->text(), text2 = window->Text2()->text(), value = window->Text1(0)->text(),
                  title = window->Frame1()->title(), summary = window->LoadSummary()->text();
    const auto list3 = session->view.List3.entries();
    for (QAction* open : {window->MnuOpenKissFile(), window->MnuOpenCSV()}) {
        SCOPED_TRACE(open->objectName().toStdString());
        open->trigger();  // no answer queued: the dialog is cancelled
        EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), 3);
        EXPECT_EQ(session->view.List3.entries(), list3);
        EXPECT_EQ(window->Text4()->text(), text4);
        EXPECT_EQ(window->Text2()->text(), text2);
        EXPECT_EQ(window->Text1(0)->text(), value);
        EXPECT_EQ(window->Text1(5)->text(), "3.00");
        EXPECT_EQ(window->Frame1()->title(), title);
        EXPECT_EQ(window->LoadSummary()->text(), summary);
        EXPECT_EQ(chartRows(), 3);
    }
    // A later export still holds every record.
    window->WriteCSVFile()->trigger();
    const std::string exported = readWhole(folder.at("pass.csv"));
    // Four line ends: one line more than the three records, so none were dropped by the cancelled
    // opens.
    EXPECT_EQ(std::count(exported.begin(), exported.end(), '\n'), 4) << exported;
}

TEST_F(RegressionTest, ExportOfNothingNeverReplacesAFile) {
    const std::string noise = folder.put("pass.kss", "no frames in here");
    const std::string earlierCsv = folder.put("pass.csv", "header\r\n1\r\n2\r\n");
    const std::string earlierTlm = folder.put("pass.tlm", "an earlier report\r\n");
    fake.dialogAnswers.push_back(chosenFile(noise));
    window->MnuOpenKissFile()->trigger();
    ASSERT_EQ(session->core.store.count(ChannelGroup::Beacon), 0);

    for (QAction* write : {window->WriteCSVFile(), window->WriteTLMFile()}) {
        SCOPED_TRACE(write->objectName().toStdString());
        write->trigger();
        EXPECT_NE(status().find("nothing to write"), std::string::npos) << status();
    }
    EXPECT_EQ(readWhole(earlierCsv), "header\r\n1\r\n2\r\n");
    EXPECT_EQ(readWhole(earlierTlm), "an earlier report\r\n");
}

TEST_F(RegressionTest, VectorChartAfterAFixedAxisChartFitsItsOwnValues) {
    // Record n gets channel 110 at 3.2e7 + n and channels 85, 86, 87 at -2n, 1.5n, 0.5n. With n up
    // to 3 that is -6 and 4.5 at the extremes.
    for (int n = 1; n <= 3; ++n)
        addObc("2020-11-26 10:00:0" + std::to_string(n),
               {{71, 1.0 * n}, {110, 3.2e7 + n}, {85, -2.0 * n}, {86, 1.5 * n}, {87, 0.5 * n}});
    click(window->Option1(110));
    // Channel 110's values put the lower bound above 1e7, which gives the later vector chart a
    // far-off range to inherit.
    ASSERT_GT(window->MSChart1()->yAxis->range().lower, 1e7);

    click(window->Option1(85), Qt::ShiftModifier);
    ASSERT_EQ(seriesNames(), (QStringList{"DS0 Mag X", "DS0 Mag Y", "DS0 Mag Z"}));
    const QCPRange range = window->MSChart1()->yAxis->range();
    EXPECT_LE(range.lower, -6.0);
    EXPECT_GE(range.upper, 4.5);
    // The range must reach -6 and 4.5 (record 3 of channels 85 and 86), yet stay under 100 wide,
    // so nothing of the 3.2e7 scale is kept.
    EXPECT_LT(range.size(), 100.0);
}

TEST_F(RegressionTest, ObcChartHoverNamesTheRecordWhoseValueItShows) {
    // Message IDs 7, 3, 5 in store order: the chart shows ID 3 (record 2) first.
    addObc("2020-11-26 10:00:07", {{71, 7}, {80, 70}});
    addObc("2020-11-26 10:00:03", {{71, 3}, {80, 30}});
    addObc("2020-11-26 10:00:05", {{71, 5}, {80, 50}});
    click(window->Option1(80));

    // The chart orders records by ID 3, 5, 7, so its first row is store record #2 with value 30.
    // The point at height 15 lies halfway up that bar.
    const QString first = window->MSChart1Renderer().toolTipAt(chartPoint(1, 15));
    EXPECT_TRUE(first.contains("#2")) << first.toStdString();
    EXPECT_TRUE(first.contains("10:00:03")) << first.toStdString();
    EXPECT_TRUE(first.contains("30")) << first.toStdString();
    // Row 3 holds ID 7, store record #1, value 70; the point at 35 is halfway up its bar.
    const QString last = window->MSChart1Renderer().toolTipAt(chartPoint(3, 35));
    EXPECT_TRUE(last.contains("#1")) << last.toStdString();
    EXPECT_TRUE(last.contains("10:00:07")) << last.toStdString();
}

// Forty records with a page step of 10. Each way of moving HScroll1 must update Text2, Text1(0)
// and the view's position together.
TEST_F(RegressionTest, WheelTroughClicksAndKeysOnHScroll1ShowTheRecordTheyLandOn) {
    const std::string capture = folder.put("pass.kss", beaconCapture(40));
    window->loadCaptureFiles({QString::fromStdString(capture)});
    click(window->Option1(0));
    QScrollBar* bar = window->HScroll1();
    EXPECT_EQ(bar->pageStep(), 10);
    const auto shown = [&] { return std::pair{window->Text2()->text(), window->Text1(0)->text()}; };
    const auto expectShown = [&](int record) {
        // Text1(0) is expected to show the record number itself, e.g. "#12 / 40" beside "12".
        EXPECT_EQ(shown(), std::pair(QString("#%1 / 40").arg(record), QString::number(record)));
        EXPECT_EQ(session->view.HScroll1.position, record);
    };

    // One wheel notch downwards (angle delta -120), delivered at the middle of the bar.
    QWheelEvent wheel(QPointF(bar->width() / 2.0, bar->height() / 2.0), bar->mapToGlobal(QPointF(bar->width() / 2.0, 5)),
                      QPoint(), QPoint(0, -120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(bar, &wheel);
    ASSERT_GT(bar->value(), 1);
    expectShown(bar->value());

    const int before = bar->value();
    // A click at three quarters of the width lands in the trough right of the handle and moves by
    // one page step, 10 records.
    QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier, QPoint(bar->width() * 3 / 4, bar->height() / 2));
    EXPECT_EQ(bar->value(), before + 10);
    expectShown(bar->value());

    QTest::keyClick(bar, Qt::Key_Right);
    // The Right key steps one record from the clicked position and PageDown a further 10, giving
    // before + 11 and before + 21.
    expectShown(before + 11);
    QTest::keyClick(bar, Qt::Key_PageDown);
    expectShown(before + 21);
}

// Label5 must give the time span of the records actually charted and Frame1 the names of the
// series drawn, whichever group was charted before.
TEST_F(RegressionTest, ChartTitleAndTimeSpanDescribeWhatIsDrawn) {
    const std::string capture = folder.put("pass.kss", beaconCapture(2));
    window->loadCaptureFiles({QString::fromStdString(capture)});
    ASSERT_TRUE(window->Label5()->text().contains("2020-11-26 14:13:20"));
    addObc("2021-01-02 03:04:05", {{71, 1}, {93, 1}, {94, 2}, {95, 3}});
    addObc("2021-01-02 03:04:06", {{71, 2}, {93, 1}, {94, 2}, {95, 3}});

    // A vector chart after a beacon chart: its span is the OBC records'.
    click(window->Option1(94), Qt::ShiftModifier);
    ASSERT_EQ(seriesNames().size(), 3);
    EXPECT_TRUE(window->Label5()->text().contains("2021-01-02 03:04:05")) << window->Label5()->text().toStdString();
    EXPECT_FALSE(window->Label5()->text().contains("2020-11-26"));
    for (const char* component : {"DS1 Mag X", "DS1 Mag Y", "DS1 Mag Z"})
        EXPECT_TRUE(window->Frame1()->title().contains(component)) << window->Frame1()->title().toStdString();

    // Shift on a channel without vector partners: the chart named in the title is drawn.
    QTest::keyRelease(window.get(), Qt::Key_Shift);
    // Channel 5 has no vector partners, so even with Shift it draws only its own series, under its
    // own title, over the beacon dates.
    click(window->Option1(5), Qt::ShiftModifier);
    EXPECT_EQ(window->Frame1()->title(), "TX PA Volt (V)");
    EXPECT_EQ(seriesNames(), QStringList{"TX PA Volt"});
    EXPECT_TRUE(window->Label5()->text().contains("2020-11-26"));

    // A group without records: no chart of another channel stays under its title.
    click(window->Option1(20));
    EXPECT_EQ(chartRows(), 0);
    EXPECT_FALSE(window->Label5()->text().contains("2020-11-26"));
}

// A drop holding one file of each kind loads both into one store, listed in the order dropped.
TEST_F(RegressionTest, KissCaptureAndSatnogsExportDroppedTogetherBothLoad) {
    const std::string capture = folder.put("a-pass.kss", beaconCapture(2));
    const std::string exported = folder.put("b-pass.csv", csvLine("2020-11-26 10:00:01", beaconFrame(9)));
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(capture)), QUrl::fromLocalFile(QString::fromStdString(exported))});
    EXPECT_TRUE(dropOn(*window, mime));

    EXPECT_EQ(session->view.List3.entries(), (std::vector<std::string>{capture, exported}));
    EXPECT_EQ(window->Text2()->text(), "#1 / 3");
    // The value 9 from beaconFrame(9) of the export sits at store row 0, ahead of the capture's
    // two frames.
    EXPECT_EQ(session->core.store.valueAt(0, 3), 9);
}

TEST_F(RegressionTest, ScreenshotNeverOverwritesACaptureAndNamesAPngOnlyWhenOneExists) {
    // A capture whose name is the screenshot's own.
    const std::string capture = programDirectory() + "/pass.bmp";
    writeProgramFile("pass.bmp", beaconCapture(2));
    window->loadCaptureFiles({QString::fromStdString(capture)});

    struct Case {
        const char* name;
        bool converterFound;
    };
    for (const Case& c : {Case{"the converter runs but writes nothing", true}, Case{"no converter", false}}) {
        SCOPED_TRACE(c.name);
        fake.converterFound = c.converterFound;
        click(window->Command1());
        EXPECT_TRUE(readWhole(capture) == beaconCapture(2)) << "the capture was overwritten";
        const std::string said = status();
        const std::size_t png = said.find(".png");
        ASSERT_NE(png, std::string::npos) << said;
        // The path is taken as the word ending in ".png": from just after the last space before
        // it, or from the start when there is none. "saved /p/pass.png" gives "/p/pass.png".
        const std::size_t start = said.rfind(' ', png) == std::string::npos ? 0 : said.rfind(' ', png) + 1;
        const std::string pngPath = said.substr(start, png + 4 - start);
        EXPECT_TRUE(QFile::exists(QString::fromStdString(pngPath))) << said;
        if (!c.converterFound) {
            EXPECT_NE(said.find("nconvert"), std::string::npos) << said;
        }
        // Removed so the second case cannot pass on the first case's file.
        QFile::remove(QString::fromStdString(pngPath));
    }
}

// Each file that cannot be loaded must get a status naming both the file and why it failed; one
// case is a path that does not exist, another a folder.
TEST_F(RegressionTest, FailedLoadsSayWhatHappened) {
    folder.put("noise.kss", std::string(3000, 'x'));
    folder.put("export.kss", csvLine("2020-11-26 10:00:01", beaconFrame(1)));
    folder.put("capture.csv", kissTimeFrame(1'606'400'000'000ULL));
    std::string ownExport = "time;RF ID;";
    // Builds a header of "time;RF ID;" followed by one caption per channel from 1 to CHANNEL_COUNT
    // - 1.
    for (int channel = 1; channel < CHANNEL_COUNT; ++channel) ownExport += "caption;";
    folder.put("own-export.csv", ownExport + "\r\n2020-11-26 10:00:01.000 UTC;1;2;\r\n");
    // Random bytes, FENDs among them: not a KISS capture for that.
    std::mt19937 random(1);
    std::string noise = "x";
    while (noise.size() < 5000) noise += static_cast<char>(std::uniform_int_distribution<int>(0, 255)(random));
    ASSERT_NE(noise.find('\xC0'), std::string::npos);
    folder.put("random.csv", noise);
    // The 16-byte SQLite header, NUL included, padded with zeros to 4096 bytes.
    folder.put("mission.db", std::string("SQLite format 3\0", 16) + std::string(4080, '\0'));
    ASSERT_TRUE(QDir().mkdir(QString::fromStdString(folder.at("captures"))));
    struct Case {
        const char* file;
        const char* says;
    };
    const Case cases[] = {
        {"missing.kss", "not found"},
        {"noise.kss", "no telemetry frames"},
        {"export.kss", "it looks like a SatNOGS export opened as a KISS capture"},
        {"capture.csv", "it looks like a KISS capture opened as a SatNOGS export"},
        {"random.csv", "(it is not text: noise, or another kind of file)"},
        {"own-export.csv", "(it is a CSV export of this program, not a capture)"},
        {"mission.db", "it is a mission archive (or another database), not a capture: open it with \"Open Archive\""},
        {"captures", "folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        window->loadCaptureFiles({QString::fromStdString(folder.at(c.file))});
        EXPECT_NE(status().find(c.says), std::string::npos) << status();
        EXPECT_NE(status().find(c.file), std::string::npos) << status();
    }
}

// File names are UTF-8, the window's own words Latin-1: a status that named
// "\xC3\x9C" "berflug.kss" once showed "Ã\x9C" "berflug.kss".
TEST_F(RegressionTest, FileNamesBeyondAsciiShowAsTheyAre) {
    // The name holds the UTF-8 bytes for a capital U with umlaut and an a with umlaut; the second
    // file, with an o with umlaut, does not exist.
    const std::string capture = folder.put("\xC3\x9C" "berflug \xC3\xA4.kss", beaconCapture(2));
    window->loadCaptureFiles({QString::fromStdString(capture), QString::fromStdString(folder.at("nope-\xC3\xB6.kss"))});
    // The missing file is reported in LoadSummary's tool tip, and its UTF-8 name must survive
    // intact.
    EXPECT_TRUE(window->LoadSummary()->toolTip().contains(QString::fromUtf8("nope-\xC3\xB6.kss not found")))
        << window->LoadSummary()->toolTip().toStdString();
    // The report is named after the capture, so its status must show that same non-ASCII name.
    window->WriteTLMFile()->trigger();
    EXPECT_TRUE(window->Text4()->toolTip().endsWith(QString::fromUtf8("\xC3\x9C" "berflug \xC3\xA4.tlm has been written")))
        << window->Text4()->toolTip().toStdString();
    // The program's own words keep their Latin-1 signs beside a name.
    EXPECT_EQ(skarna::window::logicText("ausgew\xE4hlt: \xC3\x9C" "berflug; 5 \xB5" "A"),
              QString::fromUtf8("ausgew\xC3\xA4hlt: \xC3\x9C" "berflug; 5 \xC2\xB5" "A"));
}

// Two EPS records: the first carries channels 20 and 21, the second only 20. While record #2 is
// shown, channel 21 keeps its text but is drawn in another colour and given a tool tip.
TEST_F(RegressionTest, ValuesTheRecordsOwnFrameDidNotCarryAreDimmed) {
    TelemetryFrame message = beaconFrame(1);
    message.dataType(3).at(37, {5}).at(39, {'A', 'B', 'C'});
    // Two beacon frames, the first with data type 3 and extra bytes, so the window has a beacon
    // record with a message.
    const std::string capture = folder.put("pass.kss", kissTelemetryFrame(message) + kissTelemetryFrame(beaconFrame(2)));
    window->loadCaptureFiles({QString::fromStdString(capture)});
    addEps({{20, 1.5}, {21, 2.5}});
    addEps({{20, 1.25}});

    click(window->Option1(20));
    ASSERT_EQ(window->Text2()->text(), "#1 / 2");
    const QColor normal = window->Text1(20)->palette().color(QPalette::Text);
    EXPECT_EQ(window->Text1(21)->palette().color(QPalette::Text), normal);
    EXPECT_TRUE(window->Text1(21)->toolTip().isEmpty());
    QTest::mouseClick(window->HScroll1(), Qt::LeftButton, Qt::NoModifier,
                      QPoint(window->HScroll1()->width() - 3, window->HScroll1()->height() / 2));
    ASSERT_EQ(window->Text2()->text(), "#2 / 2");
    EXPECT_EQ(window->Text1(20)->text(), "1.25");
    EXPECT_EQ(window->Text1(20)->palette().color(QPalette::Text), normal);
    EXPECT_NE(window->Text1(21)->palette().color(QPalette::Text), normal);
    EXPECT_FALSE(window->Text1(21)->toolTip().isEmpty());
    // The text of the value stays, and so do the report's and the export's.
    EXPECT_EQ(session->view.panel.rows[21].valueText, window->Text1(21)->text().toStdString());

    // The beacon record's message goes once a record of another group is shown.
    EXPECT_TRUE(window->Label8()->text().isEmpty());
}

}  // namespace
}  // namespace skarna::test
