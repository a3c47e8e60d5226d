// The window during a live pass: File > Connect to KISS Server and Follow
// Capture File, records shown as they arrive, "Go to newest", the indicator in
// the status line, reconnecting and Disconnect. The server is a QTcpServer on
// 127.0.0.1 in the test's own event loop, on a port the system chooses.

#include <QAction>
#include <cstdio>
#include <fstream>
#include <functional>
#include <QDialog>
#include <QDialogButtonBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSettings>
#include <QSpinBox>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTest>
#include <QTimer>
#include <qcustomplot.h>

#include "WindowFixture.h"
#include "app/window/ConnectDialog.h"
#include "app/window/ElidedLabel.h"
#include "app/window/LiveControls.h"
#include "app/window/PathText.h"
#include "app/window/WindowSettings.h"
#include "support/TempFolder.h"

namespace skarna::test {
namespace {

constexpr int WAIT_MS = 20000;  // far beyond what any step needs, so that a loaded machine passes

// Runs the window's events until the condition holds; false when it never
// does. (Qt's QTRY_ macros report to a QTest run: in these tests a condition
// that never came returned from the test as if it had passed.)
bool eventually(const std::function<bool()>& condition) { return QTest::qWaitFor(condition, WAIT_MS); }

// Serves each client the bytes given to it, as the test says, in the event loop.
class TestServer {
public:
    TestServer() {
        server_.listen(QHostAddress::LocalHost, 0);
        QObject::connect(&server_, &QTcpServer::newConnection, [this] {
            while (QTcpSocket* client = server_.nextPendingConnection()) {
                client_ = client;
                ++connections;
                if (!firstBytes.empty()) send(firstBytes);
                if (closeAfterFirst) client_->disconnectFromHost();
            }
        });
    }
    ServerAddress address() const { return {"127.0.0.1", server_.serverPort()}; }
    // Later connections are refused.
    void stopListening() { server_.close(); }
    void send(const std::string& bytes) {
        if (client_) client_->write(bytes.data(), static_cast<qint64>(bytes.size()));
    }

    std::string firstBytes;
    bool closeAfterFirst = false;
    int connections = 0;

private:
    QTcpServer server_;
    QPointer<QTcpSocket> client_;
};

class LiveWindowTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        openWindow();
        live = window->live();
        live->askForServer = [this] { return std::optional<ServerAddress>(server.address()); };
    }
    int chartRows() const {
        auto* bars = qobject_cast<QCPBars*>(window->MSChart1()->plottable(0));
        return bars ? bars->dataCount() : -1;
    }
    std::string indicator() const { return latin1(live->indicator()->toolTip()); }
    // The window shows this record of the arrived ones, once they have come.
    ::testing::AssertionResult arrivesAt(const char* position) const {
        if (eventually([&] { return window->Text2()->text() == QLatin1String(position); }))
            return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "the window shows " << latin1(window->Text2()->text()) << ", not "
                                             << position << "; " << indicator();
    }

    TestServer server;
    window::LiveControls* live = nullptr;
};

TEST_F(LiveWindowTest, RecordsAppearAsTheyArriveAndGoToNewestBringsBackAUserWhoMovedAway) {
    server.firstBytes = beaconCapture(3);
    live->MnuConnect()->trigger();
    ASSERT_TRUE(arrivesAt("#3 / 3"));
    EXPECT_EQ(window->Frame1()->title(), "TX PA Volt (V)");
    EXPECT_EQ(chartRows(), 3);
    const std::string connected = "connected to 127.0.0.1:" + std::to_string(server.address().port) + ", 3 frames, last ";
    EXPECT_EQ(indicator().rfind(connected, 0), 0u) << indicator();
    EXPECT_TRUE(live->indicator()->isVisible());
    EXPECT_FALSE(live->goToNewestButton()->isVisible());

    // The user steps back a record, then two more arrive.
    window->HScroll1()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    ASSERT_EQ(window->Text2()->text(), "#2 / 3");
    server.send(beaconCapture(2, 1'606'400'100'000ULL));
    ASSERT_TRUE(eventually([&] { return live->goToNewestButton()->isVisible(); })) << indicator();
    EXPECT_EQ(live->goToNewestButton()->text(), "Go to newest (2 new)");
    EXPECT_EQ(window->Text2()->text(), "#2 / 5");
    EXPECT_EQ(chartRows(), 5) << "the chart grows while the user looks at an older record";

    click(live->goToNewestButton());
    EXPECT_EQ(window->Text2()->text(), "#5 / 5");
    EXPECT_FALSE(live->goToNewestButton()->isVisible());
}

TEST_F(LiveWindowTest, APassStartsWithoutTheSummaryOfTheLoadBeforeIt) {
    const TempFile capture(beaconCapture(4));
    loadKiss({&capture});
    ASSERT_EQ(window->LoadSummary()->text(), "1 file, 4 frames");
    server.firstBytes = beaconCapture(2);
    live->MnuConnect()->trigger();
    ASSERT_TRUE(arrivesAt("#2 / 2"));
    EXPECT_TRUE(window->LoadSummary()->text().isEmpty()) << latin1(window->LoadSummary()->text());
    EXPECT_TRUE(window->LoadSummary()->toolTip().isEmpty());

    // The pass's own summary comes when it ends.
    live->MnuDisconnect()->trigger();
    EXPECT_EQ(window->LoadSummary()->text(), "1 connection, 2 frames");
}

TEST_F(LiveWindowTest, TheIndicatorIsWholeAtTheDefaultSizeAndCutOnlyAtItsEnd) {
    const QSize defaultSize = window->size();
    const std::string address = server.address().text();
    server.firstBytes = beaconCapture(19);
    server.closeAfterFirst = true;
    live->MnuConnect()->trigger();
    ASSERT_TRUE(arrivesAt("#19 / 19"));
    server.stopListening();
    ASSERT_TRUE(eventually([&] { return indicator().find("(Connection refused)") != std::string::npos; })) << indicator();

    const std::string whole = indicator();
    const std::string reconnecting = whole.substr(0, whole.find(')') + 1);
    ASSERT_EQ(reconnecting.rfind("reconnecting to " + address + " in ", 0), 0u) << whole;
    EXPECT_EQ(latin1(live->indicator()->text()).rfind(reconnecting, 0), 0u)
        << "at " << defaultSize.width() << " px: " << latin1(live->indicator()->text());

    // Where the room runs out, the text is cut at its end, the rest in the tool tip.
    window->resize(420, defaultSize.height());
    ASSERT_TRUE(eventually([&] { return live->indicator()->text().endsWith(QChar(0x2026)); })) << indicator();
    const QString shown = live->indicator()->text().chopped(1);
    EXPECT_TRUE(live->indicator()->toolTip().startsWith(shown)) << latin1(live->indicator()->text());
}

TEST_F(LiveWindowTest, ABurstOfFramesIsShownAtOnceNotFrameByFrame) {
    live->MnuConnect()->trigger();
    ASSERT_TRUE(eventually([&] { return indicator().find("no frame yet") != std::string::npos; })) << indicator();
    const int before = live->refreshes();
    server.send(beaconCapture(200));
    ASSERT_TRUE(arrivesAt("#200 / 200"));
    // 200 frames that come together are drawn once or twice, not 200 times.
    EXPECT_LE(live->refreshes() - before, 3);
}

TEST_F(LiveWindowTest, AClosedConnectionIsTriedAgainUntilDisconnectWhichKeepsTheRecords) {
    server.firstBytes = beaconCapture(2);
    server.closeAfterFirst = true;
    live->MnuConnect()->trigger();
    ASSERT_TRUE(eventually([&] { return indicator().rfind("reconnecting to 127.0.0.1:", 0) == 0; })) << indicator();
    EXPECT_NE(indicator().find(" in 1 s"), std::string::npos) << indicator();
    EXPECT_NE(indicator().find("2 frames"), std::string::npos) << indicator();
    // The server has taken the connection again, and its frames have come.
    ASSERT_TRUE(eventually([&] {
        return server.connections >= 2 && session->core.store.count(ChannelGroup::Beacon) == 2 * server.connections;
    })) << indicator();
    EXPECT_TRUE(live->MnuDisconnect()->isEnabled());

    live->MnuDisconnect()->trigger();
    EXPECT_FALSE(live->indicator()->isVisible());
    EXPECT_FALSE(live->MnuDisconnect()->isEnabled());
    QTest::qWait(1500);  // no more attempts come after Disconnect
    const int connections = server.connections;
    QTest::qWait(1500);
    EXPECT_EQ(server.connections, connections);
    EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), 2 * connections);
    EXPECT_EQ(window->Text2()->text().endsWith(QStringLiteral(" / ") + QString::number(2 * connections)), true);
    // Each connection is a source of the pass; none of them was a file.
    EXPECT_EQ(latin1(window->LoadSummary()->text()),
              std::to_string(connections) + " connections, " + std::to_string(2 * connections) + " frames");
}

TEST_F(LiveWindowTest, ASilentServerLeavesTheWindowWorkingAndOpeningFilesEndsThePass) {
    live->MnuConnect()->trigger();
    ASSERT_TRUE(eventually([&] { return indicator().find("no frame yet") != std::string::npos; })) << indicator();
    click(window->Option1(7));
    EXPECT_EQ(window->Frame1()->title(), "Battery Volt (V)");

    const TempFile capture(beaconCapture(4));
    loadKiss({&capture});
    EXPECT_FALSE(live->indicator()->isVisible());
    EXPECT_EQ(window->Text2()->text(), "#1 / 4");
    EXPECT_EQ(latin1(window->Text4()->text()), capture.path());
}

TEST_F(LiveWindowTest, AnOpenDialogCancelledDuringAPassLeavesThePassRunning) {
    server.firstBytes = beaconCapture(2);
    live->MnuConnect()->trigger();
    ASSERT_TRUE(arrivesAt("#2 / 2"));

    for (QAction* open : {window->MnuOpenKissFile(), window->MnuOpenCSV()}) {
        fake.dialogAnswers.push_back(std::nullopt);
        open->trigger();
    }
    // An archive that is refused loads nothing either.
    QTemporaryDir folder;
    QFile notes(folder.filePath(QStringLiteral("notes.db")));
    ASSERT_TRUE(notes.open(QIODevice::WriteOnly));
    notes.write("not an archive\n");
    notes.close();
    EXPECT_FALSE(window->openArchive(notes.fileName()));
    EXPECT_TRUE(live->indicator()->isVisible());
    server.send(beaconCapture(1, 1'606'400'100'000ULL));
    ASSERT_TRUE(arrivesAt("#3 / 3"));
    EXPECT_EQ(indicator().find("3 frames") != std::string::npos, true) << indicator();
}

TEST_F(LiveWindowTest, FollowingACaptureShowsWhatIsWrittenToIt) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("pass.kss"));
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    const std::string first = beaconCapture(2);
    file.write(first.data(), static_cast<qint64>(first.size()));
    file.flush();
    const TempFile earlier(beaconCapture(1));
    loadKiss({&earlier});
    fake.dialogAnswers.push_back(chosenFile(path.toStdString()));
    live->MnuFollow()->trigger();
    ASSERT_TRUE(arrivesAt("#2 / 2"));
    // The dialog says what it is for and starts where the Open dialogs would.
    EXPECT_EQ(fake.dialogRequests.back().title, "Follow Capture File");
    EXPECT_EQ(fake.dialogRequests.back().startFolder, folderOf(earlier.path()));

    const std::string more = beaconCapture(3, 1'606'400'100'000ULL);
    file.write(more.data(), static_cast<qint64>(more.size()));
    file.flush();
    ASSERT_TRUE(arrivesAt("#5 / 5"));
    EXPECT_EQ(indicator().rfind("following " + path.toStdString() + ", 5 frames", 0), 0u) << indicator();
}

// Following a file that holds no telemetry said "no frame yet" for ever.
TEST_F(LiveWindowTest, TheIndicatorSaysWhyAFollowedFileGivesNoFrame) {
    QTemporaryDir folder;
    const std::string notes = folder.filePath(QStringLiteral("notes.txt")).toStdString();
    std::ofstream(notes) << "a shopping list\n";
    fake.dialogAnswers.push_back(chosenFile(notes));
    live->MnuFollow()->trigger();
    const std::string why = "not a KISS capture of Skarna-1, or only noise";
    const std::string expected = "following " + notes + " (" + why + "), no frame yet";
    ASSERT_TRUE(eventually([&] { return indicator() == expected; })) << indicator();
    EXPECT_EQ(latin1(window->Text4()->toolTip()), notes + ": no telemetry frame so far (" + why + ")");
}

// A followed file that was deleted went on as if it were still being written.
TEST_F(LiveWindowTest, TheIndicatorSaysWhatBecameOfTheFollowedFile) {
    QTemporaryDir folder;
    const std::string pass = folder.filePath(QStringLiteral("pass.kss")).toStdString();
    std::ofstream(pass, std::ios::binary) << beaconCapture(2);
    fake.dialogAnswers.push_back(chosenFile(pass));
    live->MnuFollow()->trigger();
    ASSERT_TRUE(arrivesAt("#2 / 2"));
    std::remove(pass.c_str());
    const std::string deleted = "following " + pass + " (deleted: waiting for a new file of that name), 2 frames";
    ASSERT_TRUE(eventually([&] { return indicator().rfind(deleted, 0) == 0; })) << indicator();
    // The recorder's next pass, in a new file of the same name.
    std::ofstream(pass, std::ios::binary) << beaconCapture(3, 1'606'400'100'000ULL);
    ASSERT_TRUE(arrivesAt("#5 / 5"));
    EXPECT_EQ(indicator().rfind("following " + pass + " (replaced: the new file is read from its start), 5 frames", 0), 0u)
        << indicator();
}

// A file followed was not in File > Recent, where the files loaded are.
TEST_F(LiveWindowTest, AFollowedFileIsFoundAgainInRecentWhichLoadsIt) {
    TempFolder folder;
    for (const std::string name : {"pass.kss", "p\xE4ss.kss"}) {
        SCOPED_TRACE(name);
        const std::string path = folder.put(name, beaconCapture(2));
        fake.dialogAnswers.push_back(chosenFile(path));
        live->MnuFollow()->trigger();
        ASSERT_TRUE(arrivesAt("#2 / 2"));
        const QStringList recent = window::WindowSettings().recentFiles();
        ASSERT_FALSE(recent.isEmpty());
        EXPECT_EQ(window::logicPath(recent.front()), path) << "kept for the next run, in any encoding";

        // Chosen from Recent after the pass, the file is loaded whole, as it is now.
        live->MnuDisconnect()->trigger();
        std::ofstream(path, std::ios::binary | std::ios::app) << beaconCapture(1, 1'606'400'100'000ULL);
        window->MnuRecent()->actions().front()->trigger();
        EXPECT_EQ(window->LoadSummary()->text(), "1 file, 3 frames");
        EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), 3);
        EXPECT_EQ(session->inputPath, path);
    }
}

TEST(ConnectDialog, OffersTheServerUsedLastAndRefusesAHostItCannotTake) {
    // The tests' own configuration folder, without a server kept by an earlier test.
    QSettings(QSettings::IniFormat, QSettings::UserScope, QStringLiteral("skarna"), QStringLiteral("skarna-viewer"))
        .remove(QStringLiteral("live"));
    window::WindowSettings settings;
    EXPECT_EQ(settings.liveServer().text(), "127.0.0.1:8100");

    // The dialog answered as a user would, once it is up.
    std::vector<std::string> offered;
    std::string problemShown;
    const auto answer = [&](const QString& host, int port, bool cancelAfterProblem) {
        QTimer::singleShot(0, [&, host, port, cancelAfterProblem] {
            auto* dialog = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(dialog, nullptr);
            auto* hostBox = dialog->findChild<QLineEdit*>(QStringLiteral("host"));
            auto* portBox = dialog->findChild<QSpinBox*>(QStringLiteral("port"));
            offered.push_back(hostBox->text().toStdString() + " " + std::to_string(portBox->value()));
            hostBox->setText(host);
            portBox->setValue(port);
            auto* buttons = dialog->findChild<QDialogButtonBox*>();
            buttons->button(QDialogButtonBox::Ok)->click();
            if (cancelAfterProblem && dialog->isVisible()) {
                problemShown = dialog->findChild<QLabel*>(QStringLiteral("problem"))->text().toStdString();
                buttons->button(QDialogButtonBox::Cancel)->click();
            }
        });
    };
    answer(QStringLiteral("::1"), 8001, false);
    const auto chosen = window::askForServer(nullptr, settings);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(chosen->text(), "[::1]:8001");
    EXPECT_EQ(window::WindowSettings().liveServer().text(), "[::1]:8001") << "kept for the next run";

    answer(QStringLiteral("my host"), 8001, true);
    EXPECT_FALSE(window::askForServer(nullptr, settings));
    EXPECT_EQ(problemShown, "\"my host\" is not a host name or address");
    EXPECT_EQ(offered, (std::vector<std::string>{"127.0.0.1 8100", "::1 8001"}));
    EXPECT_EQ(settings.liveServer().text(), "[::1]:8001");

    // A whole HOST:PORT in the host field gives both: "127.0.0.1:8002" was
    // taken for an IPv6 host and tried for ever, "[::1]:8003" was refused.
    const std::pair<const char*, const char*> wholes[] = {
        {"127.0.0.1:8002", "127.0.0.1:8002"}, {"[::1]:8003", "[::1]:8003"}, {"ground.local:8004", "ground.local:8004"}};
    for (const auto& [written, expected] : wholes) {
        answer(QString::fromLatin1(written), 8001, true);  // a refusal ends the dialog: no wait for ever
        const auto whole = window::askForServer(nullptr, settings);
        ASSERT_TRUE(whole) << written;
        EXPECT_EQ(whole->text(), expected);
    }
}

}  // namespace
}  // namespace skarna::test
