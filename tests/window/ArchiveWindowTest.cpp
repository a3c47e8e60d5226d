#include <QAction>
#include <QDateTimeEdit>
#include <QDialogButtonBox>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <qcustomplot.h>

#include "WindowFixture.h"
#include "app/ArchiveSession.h"
#include "app/window/ArchivePeriodDialog.h"
#include "archive/ArchiveWriter.h"
#include "archive/MissionArchive.h"
#include "support/TempFolder.h"

namespace skarna::test {
namespace {

constexpr std::int64_t PASS_START_MS = 1'795'945'260'000;  // 2026-11-29 09:41:00 UTC
constexpr int FRAMES = 10050;
constexpr int LAST_PASS = 30;  // the last frames, an hour after the others

class ArchiveWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        openWindow();
        auto archive = MissionArchive::open(archivePath, ArchiveAccess::Write).archive;
        ASSERT_NE(archive, nullptr);
        ArchiveWriter writer(*archive);
        for (int k = 1; k <= FRAMES; ++k) {
            const std::int64_t ms = PASS_START_MS + 1000LL * k + (k > FRAMES - LAST_PASS ? 3'600'000 : 0);
            writer.addFrame(beaconFrame(k).bytes, ms, "a.kss", "");
            if (k == FRAMES) writer.addFrame(beaconFrame(k).bytes, ms + 1500, "b.csv", "Lindvik VHF");
        }
        writer.commit();
    }
    void openArchive(const std::string& path) {
        fake.dialogAnswers.push_back(std::vector<std::string>{path});
        window->MnuOpenArchive()->trigger();
    }
    QAction* periodAction(const QString& name) const {
        for (QAction* action : window->MnuArchive()->actions())
            if (QString(action->text()).remove('&') == name) return action;
        return nullptr;
    }

    TempFolder folder{"skarna-archive-window"};
    std::string archivePath = folder.at("mission.db");
};

TEST_F(ArchiveWindowTest, OpenArchiveShowsTheNewestFramesAndChartsTheWholeMissionFromTheArchive) {
    openArchive(archivePath);

    EXPECT_TRUE(window->MnuArchive()->isEnabled());
    EXPECT_EQ(window->HScroll1()->maximum(), 10000);
    EXPECT_EQ(session->core.store.beaconAt(1).time, "2026-11-29 09:41:51.000 UTC");  // frame 51
    EXPECT_EQ(window->Text1(9)->text(), "51");  // RX Seq Number: the frame's number
    // Two lines, least and largest, one point per pixel column.
    ASSERT_EQ(window->MSChart1()->graphCount(), 2);
    QTest::qWait(50);  // a chart whose plot width changed with its axis labels is drawn again for that width
    EXPECT_EQ(window->MSChart1()->graph(0)->dataCount(), window->MSChart1()->axisRect()->width());
    const std::string summary = latin1(window->LoadSummary()->text());
    EXPECT_NE(summary.find("Archive 10 050 frames"), std::string::npos) << summary;
    EXPECT_NE(summary.find("records: the newest 10 000, chart: all"), std::string::npos) << summary;
    EXPECT_EQ(session->view.Text4, archivePath + ": 1 reception (a.kss)");

    // The last record was heard twice.
    window->HScroll1()->triggerAction(QAbstractSlider::SliderToMaximum);
    EXPECT_EQ(session->view.Text4, archivePath + ": 2 receptions (a.kss; b.csv: Lindvik VHF), spread 1.500 s");
}

// The archive chosen in the dialog came back to the window as a text read as
// UTF-8: an archive named in Latin-1 was not found.
TEST_F(ArchiveWindowTest, AnArchiveNamedInAnyEncodingOpens) {
    const std::string latin1Path = folder.at("m\xE4rz.db");
    ASSERT_EQ(std::rename(archivePath.c_str(), latin1Path.c_str()), 0);
    openArchive(latin1Path);

    EXPECT_TRUE(window->MnuArchive()->isEnabled()) << session->view.Text4;
    EXPECT_EQ(session->view.Text4, latin1Path + ": 1 reception (a.kss)");
}

TEST_F(ArchiveWindowTest, LastPassFitsTheStoreAndIsChartedFromItsRecords) {
    openArchive(archivePath);
    periodAction("Last Pass")->trigger();

    EXPECT_EQ(window->HScroll1()->maximum(), LAST_PASS);
    EXPECT_EQ(window->Text1(9)->text(), QString::number(FRAMES - LAST_PASS + 1));
    auto* bars = qobject_cast<QCPBars*>(window->MSChart1()->plottable(0));
    ASSERT_NE(bars, nullptr);
    EXPECT_EQ(bars->dataCount(), LAST_PASS);
    EXPECT_NE(latin1(window->LoadSummary()->text()).find("period 30 frames"), std::string::npos);
}

TEST_F(ArchiveWindowTest, APeriodWithoutFramesShowsNoRecordOfAnEarlierPeriod) {
    openArchive(archivePath);
    ASSERT_FALSE(window->Label3()->text().isEmpty());
    window->archive().choosePeriod(*session, ArchivePeriod{PASS_START_MS - 2 * DAY_MS, PASS_START_MS - DAY_MS}, 400);
    window->showView();

    EXPECT_EQ(window->Text2()->text(), "#0 / 0");
    EXPECT_EQ(window->Label3()->text(), "") << "the time of a record of the earlier period";
    EXPECT_EQ(session->view.Label8, "");
    EXPECT_EQ(window->ChartHint()->text(), "No beacon records in the archive's period");
}

// Each period chosen once went back to TX PA Volt, the channel a load selects.
TEST_F(ArchiveWindowTest, AnotherPeriodKeepsTheChannelLookedAt) {
    constexpr int RX_SEQ_NUMBER = 9;
    openArchive(archivePath);
    click(window->Option1(RX_SEQ_NUMBER));
    for (const QString& period : {QStringLiteral("Last Pass"), QStringLiteral("Whole Mission")}) {
        SCOPED_TRACE(period.toStdString());
        periodAction(period)->trigger();
        EXPECT_TRUE(window->Option1(RX_SEQ_NUMBER)->isChecked());
        EXPECT_FALSE(window->Option1(5)->isChecked());
        EXPECT_TRUE(window->Frame1()->title().startsWith(QStringLiteral("RX Seq Number"))) << window->Frame1()->title().toStdString();
    }
    EXPECT_EQ(window->Text1(RX_SEQ_NUMBER)->text(), QString::number(51));  // the newest 10 000: from frame 51 on
    // An archive opened anew starts as any load does.
    openArchive(archivePath);
    EXPECT_TRUE(window->Option1(5)->isChecked());
}

// The CSV export of a period that holds more frames than the store was said
// as written, like a whole one.
TEST_F(ArchiveWindowTest, TheExportOfALongPeriodSaysWhichFramesItHolds) {
    openArchive(archivePath);
    window->WriteCSVFile()->trigger();
    const std::string csv = folder.at("mission.csv");
    EXPECT_EQ(session->view.Text4, csv + " has been written (the newest 10 000 of the period's 10 050 frames)");
    periodAction("Last Pass")->trigger();
    std::filesystem::remove(csv);  // else kept, as it holds more records
    window->WriteCSVFile()->trigger();
    EXPECT_EQ(session->view.Text4, csv + " has been written");
}

// An archive found damaged after it was opened once ended the window
// ("terminate called after throwing an instance of 'skarna::SqliteError'").
TEST_F(ArchiveWindowTest, AnArchiveThatCannotBeReadIsSaidAndTheWindowGoesOn) {
    openArchive(archivePath);
    {
        // Another connection commits, so that the window reads the file anew,
        // whose pages are then overwritten.
        auto archive = MissionArchive::open(archivePath, ArchiveAccess::Write).archive;
        ASSERT_NE(archive, nullptr);
        ArchiveWriter writer(*archive);
        writer.addFrame(beaconFrame(1).bytes, PASS_START_MS, "c.kss", "");
        writer.commit();
        std::fstream file(archivePath, std::ios::in | std::ios::out | std::ios::binary);
        file.seekp(4096);
        const std::string noise(std::filesystem::file_size(archivePath) - 4096, '\x5A');
        file.write(noise.data(), static_cast<std::streamsize>(noise.size()));
    }
    for (const QString& period : {QStringLiteral("Whole Mission"), QStringLiteral("Last Pass")}) {
        SCOPED_TRACE(period.toStdString());
        periodAction(period)->trigger();
        const std::string status = latin1(window->Text4()->text());
        EXPECT_EQ(status.rfind(archivePath + ": ", 0), 0u) << status;
        EXPECT_NE(status.find("malformed"), std::string::npos) << status;
        // Nothing said of the period shown before stands as if it were this one's.
        EXPECT_EQ(latin1(window->LoadSummary()->text()), "");
    }
    EXPECT_TRUE(window->isVisible());
}

TEST(ArchivePeriodDialog, AFromAfterToIsNamedAndCannotBeChosen) {
    window::ArchivePeriodDialog dialog(ArchivePeriod{PASS_START_MS, PASS_START_MS + DAY_MS});
    QPushButton* ok = dialog.buttons()->button(QDialogButtonBox::Ok);
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(dialog.reversedNote()->isHidden());

    dialog.from()->setDateTime(dialog.to()->dateTime().addSecs(1));
    EXPECT_FALSE(ok->isEnabled());
    EXPECT_FALSE(dialog.reversedNote()->isHidden());
    dialog.to()->setDateTime(dialog.from()->dateTime());  // one second is a period
    EXPECT_TRUE(ok->isEnabled());
    EXPECT_TRUE(dialog.reversedNote()->isHidden());
}

TEST_F(ArchiveWindowTest, FileThatIsNoArchiveIsRefusedWithItsReasonAndChangesNothing) {
    const TempFile capture(beaconCapture(3));
    loadKiss({&capture});
    const std::string notArchive = folder.put("notes.db", "notes\n");
    openArchive(notArchive);

    ASSERT_EQ(fake.messages.size(), 1u);
    EXPECT_NE(fake.messages[0].text.find("is not a Skarna-1 archive"), std::string::npos);
    EXPECT_EQ(window->HScroll1()->maximum(), 3);
    EXPECT_FALSE(window->MnuArchive()->isEnabled());
}

}  // namespace
}  // namespace skarna::test
