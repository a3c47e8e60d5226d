/*
 * Tests that batches of KISS captures and SatNOGS CSV exports are loaded into a DecoderSession
 * through the open commands and through loadCaptureFiles. A FakePlatform, installed into the
 * session in SetUp before any command runs, answers the file dialogs from a queue, records
 * messages and busy-pointer changes, and runs queued hooks whenever the code lets pending events
 * run. Each test queues its dialog answers before calling a command. Hooks observe the session
 * between files. Both capture helpers write the RF ID into every beacon, so rfIdsOfBeacons shows
 * which file each stored record came from.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "app/DecoderSession.h"
#include "app/ExportCommands.h"
#include "export/CsvExporter.h"
#include "export/TlmReportWriter.h"
#include "app/OpenCommands.h"
#include "support/TempFolder.h"
#include "support/FakePlatform.h"
#include "support/TestFrames.h"
#include "viewer/ChannelCatalogue.h"

namespace skarna {
namespace {

using test::chosenFile;
using test::chosenFiles;
using test::FakePlatform;
using test::TelemetryFrame;

// The filter lists the KISS and CSV dialogs are expected to ask for, compared with the recorded
// dialog requests.
const std::vector<FileTypeFilter> KISS_FILTER = {{"KISS Files", "*.kss"}, {"All Files", "*"}};
const std::vector<FileTypeFilter> CSV_FILTER = {{"CSV Files", "*.csv"}, {"All Files", "*"}};

// A folder of capture files that goes with the test.
struct CaptureFolder : test::TempFolder {
    // Every test of the fixture gets its own folder, created with the prefix skarna-batch.
    CaptureFolder() : TempFolder("skarna-batch") {}
};

// A capture of `frames` beacon frames (Data Type 0) whose RF ID names the file.
std::string kissCapture(std::uint8_t rfId, int frames) {
    // One time frame first, then the beacons; each beacon carries rfId at position 17 and Data
    // Type 0.
    std::string bytes = test::kissTimeFrame(1'600'000'000'000ULL);
    for (int i = 0; i < frames; ++i) bytes += test::kissTelemetryFrame(TelemetryFrame{}.at(17, {rfId}).dataType(0));
    return bytes;
}

// A SatNOGS export of `frames` beacon frames with the RF ID, one line each.
std::string satnogsExport(std::uint8_t rfId, int frames) {
    const TelemetryFrame frame = TelemetryFrame{}.at(17, {rfId}).dataType(0);
    const std::string hex = test::hexText(frame);
    std::string text;
    // The seconds digit cycles through 0 to 9, and every line ends in CRLF. For example, i = 12
    // gives "18:31:52".
    for (int i = 0; i < frames; ++i) text += "2020-11-26 18:31:5" + std::to_string(i % 10) + "|" + hex + "\r\n";
    return text;
}

std::vector<double> rfIdsOfBeacons(const TelemetryStore& store) {
    std::vector<double> ids;
    // Beacons are numbered from 1 to count inclusive; values[0] holds the RF ID, as the expected
    // lists such as {1, 2, 2, 3, 3, 3} show.
    for (int n = 1; n <= store.count(ChannelGroup::Beacon); ++n) ids.push_back(store.beaconAt(n).values[0]);
    return ids;
}

// Runs the action every time pending events run (the hooks of the fake run
// once, so the hook puts itself back).
struct RepeatingHook {
    FakePlatform* fake;
    std::function<void()> action;
    // The fake drops a hook after running it, so the hook pushes a copy of itself back after its
    // action and fires again on the next run.
    void operator()() const {
        action();
        fake->pendingEventHooks.push_back(*this);
    }
};

void onEveryPendingRun(FakePlatform& fake, std::function<void()> action) {
    fake.pendingEventHooks.push_back(RepeatingHook{&fake, std::move(action)});
}

class BatchLoading : public ::testing::Test {
protected:
    void SetUp() override {
        fake.install(session->platform);
        // Fills the panel rows that the tests read by index (rows 3, 5 and 100).
        applyCatalogue(session->view.panel);
    }

    std::unique_ptr<DecoderSession> session = std::make_unique<DecoderSession>();
    FakePlatform fake;
    CaptureFolder folder;
};

// The names b, A, c are read as A, b, c. With 1, 2 and 3 beacons that gives the RF IDs 1, 2, 2, 3,
// 3, 3, and a scroll maximum of 1 before b.kss, 3 before c.kss and 6 at the end.
TEST_F(BatchLoading, KissBatchResetsEverythingAndReadsTheFilesSortedWithoutRegardToCase) {
    const std::string dir = folder.path();
    folder.put("b.kss", kissCapture(2, 2));
    folder.put("A.kss", kissCapture(1, 1));
    folder.put("c.kss", kissCapture(3, 3));
    session->view.panel.rows[100].valueText = "left from before";
    session->core.sectionListing.lines.add({.messageId = 1});

    // Between the files, the data of the files read so far are already shown.
    std::vector<int> scrollMaximumBeforeFile;
    std::vector<std::string> inputPathBeforeFile;
    onEveryPendingRun(fake, [&] {
        scrollMaximumBeforeFile.push_back(session->view.HScroll1.maximum);
        inputPathBeforeFile.push_back(session->inputPath);
        // inputPath and Text4 already name the file about to be read when pending events run for
        // it.
        EXPECT_EQ(session->view.Text4, session->inputPath);
    });
    fake.dialogAnswers.push_back(chosenFiles(dir, {"b.kss", "A.kss", "c.kss"}));
    openKissFiles(*session);

    ASSERT_EQ(fake.dialogRequests.size(), 1u);
    EXPECT_EQ(fake.dialogRequests[0].filters, KISS_FILTER);
    // No capture has been read yet, so the dialog starts in no folder.
    EXPECT_EQ(fake.dialogRequests[0].startFolder, "");

    const std::vector<std::string> expectedList = {dir + "/A.kss", dir + "/b.kss", dir + "/c.kss"};
    EXPECT_EQ(session->view.List3.entries(), expectedList);
    EXPECT_EQ(inputPathBeforeFile, expectedList);
    EXPECT_EQ(rfIdsOfBeacons(session->core.store), (std::vector<double>{1, 2, 2, 3, 3, 3}));
    EXPECT_EQ(session->inputPath, dir + "/c.kss");
    EXPECT_EQ(session->view.Text4, dir + "/c.kss");

    ASSERT_EQ(scrollMaximumBeforeFile.size(), 3u);
    EXPECT_EQ(scrollMaximumBeforeFile[1], 1);  // the scroll bar covers the beacons of A.kss
    EXPECT_EQ(scrollMaximumBeforeFile[2], 3);  // and then of A.kss and b.kss
    EXPECT_EQ(session->view.HScroll1.maximum, 6);
    EXPECT_EQ(session->view.selectedChannel, 5);
    EXPECT_TRUE(session->view.panel.rows[5].chosen);
    EXPECT_EQ(session->view.Frame1, "TX PA Volt (V)");

    // A KISS batch clears both the panel values left from before and the section listing.
    EXPECT_TRUE(session->view.panel.rows[100].valueText.empty());
    EXPECT_TRUE(session->core.sectionListing.lines.empty());
    // The busy pointer is set and cleared once around each of the three files.
    EXPECT_EQ(fake.busyPointerChanges, (std::vector<bool>{true, false, true, false, true, false}));
    EXPECT_FALSE(session->view.busyPointer);
    EXPECT_FALSE(session->loading);
}

// A KISS load comes first so that there are counts to reset. The CSV batch must then replace the 4
// beacons with the 3 from the export, while the panel value and the listing entry survive.
TEST_F(BatchLoading, CsvBatchResetsOnlyTheCountsAndShowsTheLineBeingRead) {
    const std::string kiss = folder.put("pass.kss", kissCapture(1, 4));
    fake.dialogAnswers.push_back(chosenFile(kiss));
    openKissFiles(*session);
    ASSERT_EQ(session->core.store.count(ChannelGroup::Beacon), 4);
    session->view.panel.rows[100].valueText = "kept";
    session->core.sectionListing.lines.add({.messageId = 7});

    const std::string csv = folder.put("pass.csv", satnogsExport(7, 3));
    std::vector<std::string> lineTexts;
    onEveryPendingRun(fake, [&] { lineTexts.push_back(session->view.Text2); });
    fake.dialogAnswers.push_back(chosenFile(csv));
    openCsvFiles(*session);

    EXPECT_EQ(fake.dialogRequests.back().filters, CSV_FILTER);
    EXPECT_EQ(session->view.List3.entries(), std::vector<std::string>{csv});
    EXPECT_EQ(rfIdsOfBeacons(session->core.store), (std::vector<double>{7, 7, 7}));
    EXPECT_EQ(session->inputPath, csv);
    // The runs before the file, then one per line, the last line first.
    EXPECT_EQ(std::vector<std::string>(lineTexts.begin() + 1, lineTexts.end()),
              (std::vector<std::string>{"2", "1", "0"}));
    EXPECT_EQ(session->view.panel.rows[100].valueText, "kept");
    EXPECT_EQ(session->core.sectionListing.lines,
              (std::vector<std::string>{"-------", "MSG ID: 7", "1st part Frame: 0"}));
    EXPECT_EQ(session->view.Text2, "#1 / 3");
}

// A cancelled dialog must not reset anything: no busy pointer, no counts known, and the old panel
// value stays.
TEST_F(BatchLoading, CancellingTheFirstDialogChangesNothing) {
    session->view.panel.rows[3].valueText = "old";
    fake.dialogAnswers.push_back(test::CANCELLED);
    openKissFiles(*session);

    EXPECT_EQ(fake.dialogRequests.size(), 1u);
    EXPECT_TRUE(session->view.List3.empty());
    EXPECT_EQ(session->inputPath, "");
    EXPECT_EQ(session->view.Text4, "");
    EXPECT_TRUE(fake.busyPointerChanges.empty());
    EXPECT_FALSE(session->core.store.countsKnown());
    EXPECT_EQ(session->view.panel.rows[3].valueText, "old");
}

TEST_F(BatchLoading, CancellingAfterALoadLeavesTheLoadAsItWas) {
    const std::string kiss = folder.put("pass.kss", kissCapture(1, 4));
    fake.dialogAnswers.push_back(chosenFile(kiss));
    openKissFiles(*session);
    ASSERT_EQ(session->core.store.count(ChannelGroup::Beacon), 4);

    struct Case {
        const char* name;
        // Both open commands take a progress callback and an action that runs before the load.
        // Cancelling must skip that action.
        void (*command)(DecoderSession&, const BatchProgressCallback&, const std::function<void()>&);
        int beacons;
    };
    const Case cases[] = {
        {"the KISS command", openKissFiles, 4},
        {"the CSV command", openCsvFiles, 4},
    };
    const std::string panelValue = session->view.panel.rows[5].valueText;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.busyPointerChanges.clear();
        fake.dialogAnswers.push_back(test::CANCELLED);
        bool beforeLoadRan = false;
        c.command(*session, {}, [&beforeLoadRan] { beforeLoadRan = true; });
        // Each command's dialog opens in the folder of the capture read last.
        EXPECT_FALSE(beforeLoadRan) << "what comes before a load (the end of a live pass) waits for chosen files";
        // The dialog starts in the folder of the capture read last.
        EXPECT_EQ(fake.dialogRequests.back().startFolder, folder.path());
        EXPECT_EQ(session->view.List3.entries(), std::vector<std::string>{kiss});
        EXPECT_EQ(session->inputPath, kiss);
        EXPECT_TRUE(fake.busyPointerChanges.empty());
        EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), c.beacons);
        EXPECT_EQ(session->view.panel.rows[5].valueText, panelValue);
    }
}

TEST_F(BatchLoading, ASelectionTooLongForTheDialogShowsTheMessageAndReadsNothing) {
    const std::string kiss = folder.put("pass.kss", kissCapture(1, 2));
    fake.dialogAnswers.push_back(chosenFile(kiss));
    openKissFiles(*session);

    struct Case {
        const char* name;
        std::optional<std::vector<std::string>> answer;
    };
    const Case cases[] = {
        {"one chosen file of 2049 characters", chosenFile("/" + std::string(2048, 'x'))},
        // "/caps", then NUL and each name: 5 + 1001 + 1051 characters
        {"names that make the selection 2057 characters long",
         chosenFiles("/caps", {std::string(1000, 'a'), std::string(1050, 'b')})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake.messages.clear();
        fake.busyPointerChanges.clear();
        fake.dialogAnswers.push_back(c.answer);
        openKissFiles(*session);
        // A selection longer than the limit gives exactly one message with no title. No busy
        // pointer is shown, and the earlier load stays as it was.
        ASSERT_EQ(fake.messages.size(), 1u);
        EXPECT_EQ(fake.messages[0].text, "Es wurden zu viele Dateien ausgew\xE4hlt!");
        EXPECT_EQ(fake.messages[0].title, "");
        EXPECT_TRUE(fake.busyPointerChanges.empty());
        EXPECT_EQ(session->view.List3.entries(), std::vector<std::string>{kiss});
        EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), 2);
    }
}

TEST_F(BatchLoading, ASelectionOfExactly2048CharactersIsTaken) {
    // 13 characters of prefix plus 2035 make exactly 2048, so the limit itself is still accepted.
    const std::string path = "/nonexistent/" + std::string(2048 - 13, 'n');
    ASSERT_EQ(path.size(), 2048u);
    fake.dialogAnswers.push_back(chosenFile(path));
    openKissFiles(*session);
    EXPECT_TRUE(fake.messages.empty());
    EXPECT_EQ(session->view.List3.entries(), std::vector<std::string>{path});
    // The path does not exist, yet it is listed and becomes inputPath.
    EXPECT_EQ(session->inputPath, path);  // a file that cannot be read yields no records, the batch goes on
}

TEST(SelectionTextLength, OnePathOrTheSharedFolderAndEachName) {
    struct Case {
        const char* name;
        std::vector<std::string> paths;
        std::size_t length;
    };
    // A single path counts whole. Several paths count the folder they share plus, for each name,
    // one separator and the name relative to that folder. For example, "/caps" with "x/a.kss" and
    // "y/b.kss" gives 5 + 8 + 8.
    const Case cases[] = {
        {"one full path", {"/caps/pass.kss"}, 14},
        {"folder and names", {"/caps/b.kss", "/caps/a.kss"}, 5 + 6 + 6},
        {"files in the root folder", {"/a.kss", "/b.kss"}, 1 + 6 + 6},
        {"files of two folders, named from the folder they share", {"/caps/x/a.kss", "/caps/y/b.kss"}, 5 + 8 + 8},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(selectionTextLength(c.paths), c.length);
    }
}

TEST_F(BatchLoading, CommandsAreRefusedWhileABatchIsLoadingAndTheBatchGoesOn) {
    folder.put("a.kss", kissCapture(1, 2));
    const std::string second = folder.put("b.kss", kissCapture(2, 2));
    fake.dialogAnswers.push_back(chosenFiles(folder.path(), {"a.kss", "b.kss"}));
    // A user's clicks while the first file is about to be read.
    bool refusedLoad = false;
    // This hook runs only once, before the first file, while loading is true. The nested open
    // commands must not open a dialog, loadCaptureFiles must return false, and both writers must
    // refuse.
    fake.pendingEventHooks.push_back([&] {
        EXPECT_TRUE(session->loading);
        fake.dialogAnswers.push_back(chosenFile(second));
        openKissFiles(*session);
        openCsvFiles(*session);
        refusedLoad = !loadCaptureFiles(*session, CaptureKind::Kiss, {second});
        EXPECT_FALSE(writeTlmCommand(*session));
        EXPECT_FALSE(writeCsvCommand(*session));
    });
    openKissFiles(*session);

    EXPECT_TRUE(refusedLoad);
    EXPECT_EQ(fake.dialogRequests.size(), 1u);
    // The refused commands add nothing: only a.kss and b.kss are stored, once each.
    EXPECT_EQ(rfIdsOfBeacons(session->core.store), (std::vector<double>{1, 1, 2, 2}));
    EXPECT_EQ(session->view.Text4, second);
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/a.tlm"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() + "/a.csv"));
    EXPECT_FALSE(session->loading);

    // Once the batch is over, the commands work again.
    fake.dialogAnswers.clear();
    fake.dialogAnswers.push_back(chosenFile(second));
    openKissFiles(*session);
    EXPECT_EQ(fake.dialogRequests.size(), 2u);
    EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), 2);
}

TEST_F(BatchLoading, FramesThatFoundTheirTableFullAreNamedWhenTheLoadEnds) {
    // CAPACITY - 1 plus 3 frames is CAPACITY + 2, so the table fills and 2 frames are counted as
    // not stored. That count appears in Text4 only at the end of the load.
    folder.put("a.kss", kissCapture(1, CAPACITY - 1));
    const std::string second = folder.put("b.kss", kissCapture(2, 3));
    fake.dialogAnswers.push_back(chosenFiles(folder.path(), {"a.kss", "b.kss"}));
    openKissFiles(*session);

    EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), CAPACITY);
    EXPECT_EQ(session->view.Text4, second + " (2 frames not stored: 10000 records per table)");

    // A load that fits says the path alone.
    fake.dialogAnswers.push_back(chosenFile(second));
    openKissFiles(*session);
    EXPECT_EQ(session->view.Text4, second);
}

TEST_F(BatchLoading, AGivenListOfPathsLoadsAsIfChosenAndTellsItsProgress) {
    const std::string a = folder.put("a.kss", kissCapture(1, 2));
    const std::string c = folder.put("C.kss", kissCapture(3, 1));
    session->view.panel.rows[3].valueText = "old";
    session->core.sectionListing.lines.add({.messageId = 1});

    std::vector<BatchProgress> told;
    std::vector<std::string> toldPaths;
    // The given order C, a is sorted to a, C without a dialog, just as a chosen selection would
    // be.
    ASSERT_TRUE(loadCaptureFiles(*session, CaptureKind::Kiss, {c, a}, [&](const BatchProgress& progress) {
        told.push_back(progress);
        toldPaths.push_back(progress.path ? *progress.path : "(end)");
    }));

    EXPECT_TRUE(fake.dialogRequests.empty());
    EXPECT_EQ(session->view.List3.entries(), (std::vector<std::string>{a, c}));
    EXPECT_EQ(rfIdsOfBeacons(session->core.store), (std::vector<double>{1, 1, 3}));
    EXPECT_EQ(session->inputPath, c);
    EXPECT_TRUE(session->core.sectionListing.lines.empty());

    // Progress is reported once before each file and once at the end without a path. fileNumber
    // runs 1 to fileCount + 1. framesSoFar is the number of frames stored before that point: 0,
    // then 2 after a.kss, then 3 after C.kss.
    ASSERT_EQ(told.size(), 3u);
    EXPECT_EQ(toldPaths, (std::vector<std::string>{a, c, "(end)"}));
    EXPECT_EQ(told[0].fileNumber, 1u);
    EXPECT_EQ(told[1].fileNumber, 2u);
    EXPECT_EQ(told[2].fileNumber, 3u);
    for (const BatchProgress& p : told) EXPECT_EQ(p.fileCount, 2u);
    EXPECT_EQ(told[0].framesSoFar, 0);
    EXPECT_EQ(told[1].framesSoFar, 2);
    EXPECT_EQ(told[2].framesSoFar, 3);
}

}  // namespace
}  // namespace skarna
