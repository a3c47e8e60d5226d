/*
 * Exercises loading telemetry into the window in several ways: KISS and SatNOGS CSV files chosen
 * through the fake file dialog, files handed over directly or dropped, and batches of several
 * files. It also covers the status line while a batch loads and the commands that are refused
 * during a load. Each load must start free of the previous load's state, and the Debug tab keeps
 * its echo from one load to the next. The fixture opens the window first. The tests then check
 * what the fake platform recorded (dialog requests, messages and started programs) alongside the
 * session's store and the visible controls.
 */
#include <QAction>
#include <QFile>
#include <QMimeData>
#include <QTimer>
#include <qcustomplot.h>

#include "WindowFixture.h"
#include "app/window/QtPlatform.h"
#include "app/window/TabControl.h"
#include "support/TempFolder.h"

namespace skarna::test {
namespace {

// Base colour the charted channel's value box takes after a load, for example Text1(5).
const QColor LIGHT_YELLOW(255, 255, 192);

// Builds one SatNOGS export line: the time, "|", each frame byte as two uppercase hex digits, then
// CRLF. A byte 0x3A becomes "3A".
std::string csvLine(const std::string& time, const TelemetryFrame& frame) {
    static const char* digits = "0123456789ABCDEF";
    std::string line = time + "|";
    for (std::uint8_t byte : frame.bytes) {
        // The high nibble goes first, then the low nibble through the mask.
        line += digits[byte >> 4];
        line += digits[byte & 0x0F];
    }
    return line + "\r\n";
}

class LoadingTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        openWindow();
    }
    // Number of bars in the chart's first plottable, or -1 when there is none or it is not a bar
    // chart, which tells "no chart" apart from an empty one.
    int chartRows() const {
        auto* bars = qobject_cast<QCPBars*>(window->MSChart1()->plottable(0));
        return bars ? bars->dataCount() : -1;
    }
};

// After a KISS load the first record is shown, channel 5 is charted and highlighted, and the
// scroll range equals the record count of 3.
TEST_F(LoadingTest, KissFilesChosenInTheDialogShowTheFirstRecordAndChartChannel5) {
    const TempFile capture(beaconCapture(3));
    loadKiss({&capture});

    ASSERT_EQ(fake.dialogRequests.size(), 1u);
    EXPECT_EQ(window::qtNameFilters(fake.dialogRequests[0].filters), QStringList({"KISS Files (*.kss)", "All Files (*)"}));
    EXPECT_EQ(latin1(window->Text4()->text()), capture.path());
    EXPECT_EQ(window->Text2()->text(), "#1 / 3");
    EXPECT_EQ(window->Frame1()->title(), "TX PA Volt (V)");
    EXPECT_TRUE(window->Option1(5)->isChecked());
    EXPECT_EQ(window->Text1(5)->text(), "3.00");
    EXPECT_EQ(window->Text1(0)->text(), "1");
    EXPECT_EQ(window->Text1(5)->palette().color(QPalette::Base), LIGHT_YELLOW);
    EXPECT_EQ(window->Text1(0)->palette().color(QPalette::Base), QColor(Qt::white));
    EXPECT_TRUE(window->Label5()->text().startsWith("time span: "));
    EXPECT_EQ(window->HScroll1()->maximum(), 3);
    EXPECT_EQ(chartRows(), 3);
}

// The export lists 10:00:02 before 10:00:01, yet record #1 is frame 1 at 10:00:01, because lines
// are read from the last one up.
TEST_F(LoadingTest, SatnogsExportsChosenInTheDialogAreReadLastLineFirst) {
    const TempFile exportFile(csvLine("2020-11-26 10:00:02", beaconFrame(2)) + csvLine("2020-11-26 10:00:01", beaconFrame(1)),
                              ".csv");
    loadCsv({&exportFile});

    ASSERT_EQ(fake.dialogRequests.size(), 1u);
    EXPECT_EQ(window::qtNameFilters(fake.dialogRequests[0].filters), QStringList({"CSV Files (*.csv)", "All Files (*)"}));
    EXPECT_EQ(window->Text2()->text(), "#1 / 2");
    EXPECT_EQ(window->Text1(0)->text(), "1");
    EXPECT_EQ(window->Label3()->text(), "2020-11-26 10:00:01");
    EXPECT_EQ(chartRows(), 2);
}

TEST_F(LoadingTest, CancelledFirstDialogReadsNothing) {
    window->MnuOpenKissFile()->trigger();  // no answer queued: the fake dialog cancels
    EXPECT_EQ(fake.dialogRequests.size(), 1u);
    EXPECT_TRUE(window->Text4()->text().isEmpty());
    // No plottable means nothing was read or charted.
    EXPECT_EQ(window->MSChart1()->plottableCount(), 0);
}

// A 2048-character path counts as too long a selection: one message is shown and nothing is read.
TEST_F(LoadingTest, TooLongASelectionShowsTheMessageAndReadsNothing) {
    fake.dialogAnswers.push_back(chosenFile("/" + std::string(2048, 'x')));
    window->MnuOpenKissFile()->trigger();
    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_EQ(fake.messages[0].text, "Es wurden zu viele Dateien ausgew\xE4hlt!");
    EXPECT_EQ(window->MSChart1()->plottableCount(), 0);
}

TEST_F(LoadingTest, StatusLineTellsWhichFileOfTheBatchIsBeingRead) {
    const TempFile first(beaconCapture(2)), second(beaconCapture(2));
    QString duringLoad;
    // Runs when the load first lets pending events run, before the first file is read.
    QTimer::singleShot(0, window.get(), [&] { duringLoad = window->Text4()->text(); });
    loadKiss({&first, &second});

    EXPECT_TRUE(duringLoad.contains("(file 1 of 2)")) << duringLoad.toStdString();
    // Once the batch ends, the counter is gone and the status line shows no "file" text.
    EXPECT_FALSE(window->Text4()->text().contains("file")) << window->Text4()->text().toStdString();
    // Two files of two frames each give four records.
    EXPECT_EQ(window->Text2()->text(), "#1 / 4");
}

TEST_F(LoadingTest, CommandsAreRefusedWhileABatchIsBeingLoaded) {
    const TempFile capture(beaconCapture(2));
    bool ranDuringLoad = false;
    QTimer::singleShot(0, window.get(), [&] {
        // Confirms the queued lambda ran while the load was still in progress, so the refusals
        // below really happened during it.
        ranDuringLoad = session->loading;
        window->MnuOpenCSV()->trigger();
        window->MnuOpenKissFile()->trigger();
        window->WriteTLMFile()->trigger();
        window->WriteCSVFile()->trigger();
        click(window->Command1());
    });
    loadKiss({&capture});

    ASSERT_TRUE(ranDuringLoad);
    EXPECT_EQ(fake.dialogRequests.size(), 1u);       // no second dialog
    EXPECT_TRUE(fake.startedPrograms.empty());       // no screenshot
    EXPECT_EQ(latin1(window->Text4()->text()), capture.path());  // no export wrote its status
    EXPECT_EQ(window->Text2()->text(), "#1 / 2");
}

// Paths given to loadCaptureFiles and CSV files dropped on the window load without any dialog,
// each by its own kind.
TEST_F(LoadingTest, FilesGivenToTheWindowLoadAsIfChosenInTheDialogOfTheirKind) {
    const TempFile capture(beaconCapture(4));
    ASSERT_TRUE(window->loadCaptureFiles({QString::fromStdString(capture.path())}));
    EXPECT_TRUE(fake.dialogRequests.empty());
    EXPECT_EQ(window->Text2()->text(), "#1 / 4");
    // The loaded path is recorded in the view's List3.
    ASSERT_EQ(session->view.List3.size(), 1u);
    EXPECT_EQ(session->view.List3[0], capture.path());

    const TempFile exportFile(csvLine("2020-11-26 10:00:01", beaconFrame(9)), ".csv");
    QMimeData mime;
    mime.setUrls({QUrl::fromLocalFile(QString::fromStdString(exportFile.path()))});
    // The dropped .csv loads as an export: the single record shows frame 9's first value.
    EXPECT_TRUE(dropOn(*window, mime));
    EXPECT_EQ(window->Text2()->text(), "#1 / 1");
    EXPECT_EQ(window->Text1(0)->text(), "9");
    EXPECT_EQ(latin1(window->Text4()->text()), exportFile.path());
}

// A second load once took the time of the first one's last frame for its
// frames read before its own first time frame, and showed the first one's
// text message: its records and CSV then differed from the same capture
// decoded alone. Within one load the frames still carry what came before.
TEST_F(LoadingTest, ALoadStartsWithNothingOfTheLoadBefore) {
    // A frame of data type 3 carrying "ABC" at offset 39, which the window shows in Label8.
    TelemetryFrame message = beaconFrame(1);
    message.dataType(3).at(37, {5}).at(39, {'A', 'B', 'C'});
    const std::string firstBytes = kissTelemetryFrame(message) + beaconCapture(2);
    const std::string untimed = kissTelemetryFrame(beaconFrame(7));
    // Two untimed frames around a time frame give two beacons; the first has no time of its own.
    const std::string secondBytes = untimed + kissTimeFrame(1'606'500'000'000ULL) + untimed;
    const TempFile first(firstBytes);
    const TempFile second(secondBytes);

    loadKiss({&first});
    ASSERT_FALSE(session->core.store.beaconAt(3).time.empty());
    EXPECT_EQ(latin1(window->Label8()->text()), "ABC");
    loadKiss({&second});
    ASSERT_EQ(session->core.store.count(ChannelGroup::Beacon), 2);
    // The first beacon of the second load gets no time from the previous load's frames.
    EXPECT_EQ(session->core.store.beaconAt(1).time, "") << "no time of the load before";
    EXPECT_EQ(session->core.store.beaconAt(2).time, "2020-11-27 18:00:00.000 UTC");
    EXPECT_EQ(latin1(window->Label8()->text()), "");
    // Both files in one load (read in the order of their names): the second's
    // untimed frame carries the first's last time, as before.
    TempFolder folder;
    ASSERT_TRUE(window->loadCaptureFiles(
        {QString::fromStdString(folder.put("1.kss", firstBytes)), QString::fromStdString(folder.put("2.kss", secondBytes))}));
    // Loaded together, the three frames of the first file plus two of the second give five
    // beacons.
    ASSERT_EQ(session->core.store.count(ChannelGroup::Beacon), 5);
    // The second file's leading untimed frame takes the first file's last time, because both files
    // are in one load.
    EXPECT_EQ(session->core.store.beaconAt(4).time, session->core.store.beaconAt(3).time);
}

TEST_F(LoadingTest, DebugTabGrowsWithTheEchoOfTickedFrameKindsAndKeepsEarlierLines) {
    // Index 3 is the Debug tab.
    window->SSTab1()->setCurrentIndex(3);
    // Clicking Check3 turns on the echo of that frame kind in the session.
    click(window->Check3());
    ASSERT_TRUE(session->core.debugEcho.Check3);
    TelemetryFrame message = beaconFrame(1);
    message.dataType(3).at(37, {5}).at(39, {'A', 'B', 'C'});
    const TempFile capture(kissTelemetryFrame(message) + kissTelemetryFrame(message));

    loadKiss({&capture});
    const QString afterFirst = window->Text5()->toPlainText();
    EXPECT_EQ(window->Label8()->text(), "ABC");
    // Two echoed frames give two lines.
    EXPECT_EQ(afterFirst.count('\n'), 2);
    loadKiss({&capture});
    const QString afterSecond = window->Text5()->toPlainText();
    // The second load appends to the echo instead of clearing it.
    EXPECT_TRUE(afterSecond.startsWith(afterFirst));
    EXPECT_EQ(afterSecond.count('\n'), 4);
    // The text box shows the session's echo text with carriage returns removed.
    EXPECT_EQ(afterSecond, QString::fromLatin1(session->core.debugEcho.text).remove('\r'));

    // A second click turns the echo off again.
    click(window->Check3());
    EXPECT_FALSE(session->core.debugEcho.Check3);
}

}  // namespace
}  // namespace skarna::test
