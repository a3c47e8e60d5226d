// What a desktop user expects of the window: it fits the screen, keys and
// menus work as elsewhere, it remembers files and settings per user, and its
// command line reads like other programs'.
#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QMimeData>
#include <QScreen>
#include <QSettings>
#include <QScrollArea>
#include <QSplitter>
#include <QStyle>
#include <QTest>
#include <QTimer>
#include <filesystem>
#include <optional>
#include <set>
#include <qcustomplot.h>
#include <sys/stat.h>
#include <unistd.h>

#include "WindowFixture.h"
#include "app/Version.h"
#include "app/window/DisplayCheck.h"
#include "app/window/FormLayout.h"
#include "app/window/PathText.h"
#include "app/window/QtPlatform.h"
#include "app/window/TabControl.h"
#include "app/window/ViewerCommandLine.h"
#include "app/window/WindowSettings.h"
#include "support/FileContents.h"
#include "support/TempFolder.h"

namespace skarna::test {
namespace {

// A user at the file dialog that the window opens next: types `name` into its
// name field (or keeps the one offered) and presses Return. A message box the
// dialog then shows is answered `answer` (or OK) and its text kept; a dialog
// still open after that is cancelled.
class FileDialogUser {
public:
    explicit FileDialogUser(const QString& name, QMessageBox::StandardButton answer = QMessageBox::Ok) {
        QObject::connect(&timer_, &QTimer::timeout, [this, name, answer] {
            QWidget* modal = QApplication::activeModalWidget();
            if (auto* box = qobject_cast<QMessageBox*>(modal)) {
                messages << box->text();
                QAbstractButton* button = box->button(answer) ? box->button(answer) : box->button(QMessageBox::Ok);
                button->click();
            } else if (auto* dialog = qobject_cast<QFileDialog*>(modal)) {
                if (typed_) {
                    dialog->reject();
                    return;
                }
                typed_ = true;
                folder = dialog->directory().absolutePath();
                auto* field = dialog->findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
                if (!name.isNull()) field->setText(name);
                // Pressed once this tick is over: the timer ticks again while a message box is open.
                QMetaObject::invokeMethod(field, [field] { QTest::keyClick(field, Qt::Key_Return); }, Qt::QueuedConnection);
            }
        });
        timer_.start(1);
    }
    QStringList messages;
    QString folder;  // the dialog's when the name was typed

private:
    QTimer timer_;
    bool typed_ = false;
};

class DesktopHabitsTest : public WindowTest {
protected:
    void loadBeacons(int count) {
        capture = std::make_unique<TempFile>(beaconCapture(count));
        ASSERT_TRUE(window->loadCaptureFiles({QString::fromStdString(capture->path())}));
    }
    std::unique_ptr<TempFile> capture;
};

TEST_F(DesktopHabitsTest, WindowOpensInsideTheScreenAndTheChartTakesTheRoomThePanelLeaves) {
    openWindow();
    // The offscreen platform may shift a window by a pixel once it is shown.
    const QRect available = window->screen()->availableGeometry().adjusted(-1, -1, 1, 1);
    EXPECT_TRUE(available.contains(window->frameGeometry()))
        << "screen " << available.width() << "x" << available.height() << " at " << available.x() << "," << available.y() << ", window "
        << window->frameGeometry().width() << "x" << window->frameGeometry().height() << " at " << window->frameGeometry().x() << "," << window->frameGeometry().y();
    EXPECT_GE(window->Frame1()->height(), window::twipsToPixels(window::CHART_FRAME_LEAST_HEIGHT, window->logicalDpiY()));
    // The panel keeps its size and scrolls where the screen is too small for it.
    EXPECT_EQ(window->panel()->height(), window::twipsToPixels(window::PANEL.height, window->logicalDpiY()));
    const bool panelFits = window->panelScrollArea()->viewport()->height() >= window->panel()->height();
    EXPECT_EQ(window->panelScrollArea()->verticalScrollBar()->maximum() > 0, !panelFits);

    // A larger window gives all its height to the chart once the panel is whole.
    const int chartBefore = window->Frame1()->height();
    window->resize(window->width(), window->height() + 200);
    QCoreApplication::processEvents();
    EXPECT_GT(window->Frame1()->height(), chartBefore);
    EXPECT_LE(window->panelScrollArea()->height(), window->panel()->height() + window->style()->pixelMetric(QStyle::PM_ScrollBarExtent));
}

TEST_F(DesktopHabitsTest, KeysStepThroughRecordsAndChannels) {
    openWindow();
    loadBeacons(30);
    ASSERT_EQ(window->Text2()->text(), "#1 / 30");
    struct Case {
        Qt::Key key;
        const char* position;
    };
    const Case cases[] = {
        {Qt::Key_Right, "#2 / 30"}, {Qt::Key_PageDown, "#12 / 30"}, {Qt::Key_Left, "#11 / 30"},
        {Qt::Key_End, "#30 / 30"},  {Qt::Key_PageDown, "#30 / 30"}, {Qt::Key_PageUp, "#20 / 30"},
        {Qt::Key_Home, "#1 / 30"},
    };
    for (const Case& c : cases) {
        QTest::keyClick(window.get(), c.key);
        EXPECT_EQ(window->Text2()->text(), c.position) << QKeySequence(c.key).toString().toStdString();
        EXPECT_EQ(window->Text1(9)->text(), window->Text2()->text().section(' ', 0, 0).mid(1));  // RX Seq Number k
    }

    // Down and Up select the next and the previous channel, showing its tab.
    QTest::keyClick(window.get(), Qt::Key_Down);
    EXPECT_EQ(session->view.selectedChannel, 6);
    EXPECT_TRUE(window->Option1(6)->isChecked());
    click(window->Option1(15));
    QTest::keyClick(window.get(), Qt::Key_Down);
    EXPECT_EQ(session->view.selectedChannel, 16);
    EXPECT_EQ(window->SSTab1()->currentIndex(), 0);
    QTest::keyClick(window.get(), Qt::Key_Up);
    EXPECT_EQ(session->view.selectedChannel, 15);
}

TEST_F(DesktopHabitsTest, MenuCommandsHaveTheirShortcutsAndExitClosesTheWindow) {
    openWindow();
    struct Case {
        QAction* action;
        const char* keys;
    };
    const Case cases[] = {
        {window->MnuOpenKissFile(), "Ctrl+O"}, {window->MnuOpenCSV(), "Ctrl+Shift+O"}, {window->WriteTLMFile(), "Ctrl+T"},
        {window->WriteCSVFile(), "Ctrl+E"},    {window->MenuFileExit(), "Ctrl+Q"},
    };
    for (const Case& c : cases) EXPECT_EQ(c.action->shortcut().toString(), c.keys) << c.action->objectName().toStdString();

    QTest::keyClick(window.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(fake.dialogRequests.size(), 1u);
    window->MenuFileExit()->trigger();
    EXPECT_FALSE(window->isVisible());
}

TEST_F(DesktopHabitsTest, RecentFilesAndTheOpenFolderAreKeptForTheNextRun) {
    openWindow();
    EXPECT_FALSE(window->MnuRecent()->isEnabled());
    TempFolder folder;
    const std::string first = folder.put("first.kss", beaconCapture(2));
    const std::string second = folder.put("second.kss", beaconCapture(3));
    window->loadCaptureFiles({QString::fromStdString(first)});
    window->loadCaptureFiles({QString::fromStdString(second)});

    // A new window, as at the next start: File > Recent lists the newest first and loads it.
    window.reset();
    session = std::make_unique<DecoderSession>();
    openWindow();
    const QList<QAction*> entries = window->MnuRecent()->actions();
    ASSERT_GE(entries.size(), 2);
    EXPECT_EQ(entries[0]->toolTip().toStdString(), second);
    EXPECT_EQ(entries[1]->toolTip().toStdString(), first);
    entries[1]->trigger();
    EXPECT_EQ(window->Text2()->text(), "#1 / 2");
    fake.dialogAnswers.push_back(CANCELLED);
    window->MnuOpenCSV()->trigger();
    EXPECT_EQ(fake.dialogRequests.back().startFolder, folder.path());
}

TEST_F(DesktopHabitsTest, ConfIniOfTheUserWinsOverTheOneBesideTheProgram) {
    writeProgramFile("conf.ini", "IMAGE_PATH = /program/shots/\r\nSCREENSHOT = yes\r\n");
    ASSERT_TRUE(QDir().mkpath(userConfigFolder()));
    QFile user(userConfigFolder() + "/conf.ini");
    ASSERT_TRUE(user.open(QIODevice::WriteOnly));
    user.write("SCREENSHOT = no\n");
    user.close();
    openWindow();
    EXPECT_EQ(session->config.imagePath, "/program/shots/");
    EXPECT_TRUE(window->Command1()->isHidden());
}

TEST_F(DesktopHabitsTest, TheEmptyWindowSaysWhatToDoFirstAndAnEmptyGroupSaysSo) {
    openWindow();
    EXPECT_TRUE(window->ChartHint()->isVisible());
    EXPECT_FALSE(window->MSChart1()->isVisible());
    EXPECT_EQ(window->ChartHint()->text(),
              "Open a KISS capture (Ctrl+O) or a SatNOGS export (Ctrl+Shift+O), or drop files here");
    loadBeacons(3);
    EXPECT_TRUE(window->MSChart1()->isVisible());
    click(window->Option1(30));
    EXPECT_TRUE(window->ChartHint()->isVisible());
    EXPECT_EQ(window->ChartHint()->text(), "No EPS records in the files loaded");
}

// Frames of a capture without time frames have no time: placed by their time
// they once gave an empty chart on an axis of 1970, without a word why.
TEST_F(DesktopHabitsTest, RecordsWithoutATimeOnTheTimeAxisSaySo) {
    openWindow();
    TempFolder folder;
    const std::string untimed = kissTelemetryFrame(TelemetryFrame{}.dataType(7));
    window->loadCaptureFiles({QString::fromStdString(folder.put("untimed.kss", untimed + untimed))});
    click(window->KeyAxis()->second());
    EXPECT_TRUE(window->ChartHint()->isVisible());
    EXPECT_TRUE(window->ChartHint()->text().startsWith("None of these records carries a time")) << window->ChartHint()->text().toStdString();
    click(window->KeyAxis()->first());
    EXPECT_TRUE(window->MSChart1()->isVisible());
    // Records that have a time chart on the time axis as before.
    click(window->KeyAxis()->second());
    loadBeacons(3);
    EXPECT_TRUE(window->MSChart1()->isVisible());
}

// A capture named in Latin-1 on a UTF-8 system ("p\xE4ss.kss") was "not
// found" by the window while the command line read it: the toolkit made its
// byte U+FFFD. Such a name is passed on whole, as the command line passes it.
TEST_F(DesktopHabitsTest, AFileNamedInAnyEncodingIsLoaded) {
    openWindow();
    TempFolder folder;
    const std::string capture = beaconCapture(3);
    const struct {
        std::string name;
        QString shown;  // in File > Recent, as the status line shows it
    } cases[] = {
        {"p\xE4ss.kss", QString::fromUtf8("p\xC3\xA4ss.kss")},
        {"p\xC3\xA4ss.kss", QString::fromUtf8("p\xC3\xA4ss.kss")},
        {"\xFF\xFE.kss", QString::fromUtf8("\xC3\xBF\xC3\xBE.kss")},
        {"R&D.kss", "R&&D.kss"},  // "&" shown, not the entry's key
    };
    for (const auto& [name, shown] : cases) {
        SCOPED_TRACE(name);
        const std::string path = folder.put(name, capture);
        EXPECT_EQ(window::logicPath(window::pathText(path)), path);
        ASSERT_TRUE(window->loadCaptureFiles({window::pathText(path)}));
        EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), 3) << session->view.Text4;
        EXPECT_EQ(session->inputPath, path);
        // File > Recent keeps the name whole and opens it again.
        const QStringList recent = window::WindowSettings().recentFiles();
        ASSERT_FALSE(recent.isEmpty());
        EXPECT_EQ(window::logicPath(recent.front()), path);
        EXPECT_EQ(window->MnuRecent()->actions().front()->text(), "&1  " + shown);
        session->core.store.resetCounts();
        window->MnuRecent()->actions().front()->trigger();
        EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), 3) << session->view.Text4;
    }
}

// A file manager drags files as a text/uri-list of their bytes, escaped:
// "file:///tmp/p%E4ss.kss". Qt's URLs read those bytes as UTF-8 and made the
// Latin-1 letter U+FFFD, so that a dropped capture was "not found".
TEST_F(DesktopHabitsTest, FilesNamedInAnyEncodingDroppedOnTheWindowAreLoaded) {
    openWindow();
    TempFolder folder;
    std::vector<std::string> paths;
    QByteArray uriList;
    for (const std::string name : {"p\xE4ss.kss", "p\xC3\xA4ss.kss", "\xFF\xFE.kss"}) {
        paths.push_back(folder.put(name, beaconCapture(2)));
        uriList += "file://" + QByteArray::fromStdString(paths.back()).toPercentEncoding("/") + "\r\n";
    }
    QMimeData mime;
    mime.setData(QStringLiteral("text/uri-list"), uriList);
    EXPECT_TRUE(dropOn(*window, mime));

    EXPECT_EQ(session->view.List3.entries(), paths);
    EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), 6) << session->view.Text4;
}

// Qt reads a name as UTF-8. A native dialog gave a Latin-1 name back with
// U+FFFD for its letter; Qt's own dialog does not list such a file, and took
// its name typed as it reads ("p\u00E4ss.kss") for no file: "File not found".
TEST_F(DesktopHabitsTest, AFileNamedInAnyEncodingIsChosenInTheOpenDialog) {
    openWindow();
    TempFolder folder;
    for (const char* name : {"p\xE4ss.kss", "p\xC3\xA4ss.csv", "r\xE4w\xF6.kss", "r\xF6w\xE4.kss"}) folder.put(name, "");
    struct Case {
        const char* name;
        QString typed;
        std::optional<std::vector<std::string>> chosen;
        QStringList saidParts;
    };
    const Case cases[] = {
        {"as a native dialog gives it", QStringLiteral("p\uFFFDss.kss"), chosenFile(folder.at("p\xE4ss.kss")), {}},
        {"typed as it reads", QStringLiteral("p\u00E4ss.kss"), chosenFile(folder.at("p\xE4ss.kss")), {}},
        {"a UTF-8 name", QStringLiteral("p\u00E4ss.csv"), chosenFile(folder.at("p\xC3\xA4ss.csv")), {}},
        {"two names shown alike are not guessed", QStringLiteral("r\uFFFDw\uFFFD.kss"), CANCELLED,
         {QStringLiteral("Several names"), QStringLiteral("\"r\u00E4w\u00F6.kss\""), QStringLiteral("\"r\u00F6w\u00E4.kss\"")}},
        {"a name of no file", QStringLiteral("none.kss"), CANCELLED, {QStringLiteral("File not found")}},
    };
    FileOpenRequest request;
    request.filters = {{"KISS Files", "*.kss"}, {"All Files", "*"}};
    request.startFolder = folder.path();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FileDialogUser user(c.typed);
        EXPECT_EQ(window::QtFileOpenDialog(window.get()).chooseFiles(request), c.chosen);
        EXPECT_EQ(user.messages.size(), c.saidParts.isEmpty() ? 0 : 1);
        for (const QString& part : c.saidParts) EXPECT_TRUE(user.messages.join(QString()).contains(part)) << part.toStdString();
    }

    // Qt cannot be in a folder named in Latin-1: the dialog starts in the one above it.
    ASSERT_EQ(::mkdir(folder.at("m\xE4rz").c_str(), 0700), 0);
    const std::string inside = folder.put("m\xE4rz/p\xE4ss.kss", "");
    request.startFolder = folder.at("m\xE4rz");
    FileDialogUser user(QStringLiteral("m\u00E4rz/p\u00E4ss.kss"));
    EXPECT_EQ(window::QtFileOpenDialog(window.get()).chooseFiles(request), chosenFile(inside));
    EXPECT_EQ(user.folder.toStdString(), folder.path());
}

// The chart of a capture named in Latin-1, in a folder so named, was offered
// under names Qt had made U+FFFD of: the folder was not found, or a file of
// another name was written.
TEST_F(DesktopHabitsTest, TheChartOfACaptureNamedInAnyEncodingIsSavedBesideIt) {
    openWindow();
    TempFolder folder;
    ASSERT_EQ(::mkdir(folder.at("m\xE4rz").c_str(), 0700), 0);
    const std::string capture = folder.put("m\xE4rz/p\xE4ss.kss", beaconCapture(3));
    ASSERT_TRUE(window->loadCaptureFiles({window::pathText(capture)}));
    QAction* saveChart = nullptr;
    for (QAction* action : window->chartMenu()->actions())
        if (action->text().startsWith(QStringLiteral("&Save chart"))) saveChart = action;
    ASSERT_NE(saveChart, nullptr);

    const std::string chart = folder.at("m\xE4rz/p\xE4ss-chart.png");
    {
        FileDialogUser user{QString()};  // keeps the name offered
        saveChart->trigger();
        EXPECT_TRUE(user.messages.isEmpty()) << user.messages.join(QString()).toStdString();
    }
    EXPECT_EQ(session->view.Text4, chart + " has been written");
    std::set<std::string> written;
    for (const auto& entry : std::filesystem::directory_iterator(folder.at("m\xE4rz"))) written.insert(entry.path().filename().string());
    EXPECT_EQ(written, (std::set<std::string>{"p\xE4ss.kss", "p\xE4ss-chart.png"}));

    // Kept again: the file found is replaced only when the user says so.
    struct stat before {};
    ASSERT_EQ(::stat(chart.c_str(), &before), 0);
    session->view.Text4.clear();
    {
        FileDialogUser user{QString(), QMessageBox::No};
        saveChart->trigger();
        ASSERT_EQ(user.messages.size(), 1);
        EXPECT_TRUE(user.messages.front().contains(QStringLiteral("p\u00E4ss-chart.png already exists"))) << user.messages.front().toStdString();
    }
    EXPECT_TRUE(session->view.Text4.empty()) << session->view.Text4;
}

// Kept as offered, the chart of p\xE4ss.kss went over another file that Qt
// shows alike (p\xF6ss-chart.png, after asking of that one); with a folder
// named alike beside its own (m\xF6rz), the dialog said that it could not
// tell them apart and wrote nothing.
TEST_F(DesktopHabitsTest, TheChartGoesToTheFileOfferedNotToAnotherShownAlike) {
    openWindow();
    TempFolder folder;
    ASSERT_EQ(::mkdir(folder.at("m\xE4rz").c_str(), 0700), 0);
    const std::string capture = folder.put("m\xE4rz/p\xE4ss.kss", beaconCapture(3));
    const std::string other = folder.put("m\xE4rz/p\xF6ss-chart.png", "another pass's chart");
    ASSERT_TRUE(window->loadCaptureFiles({window::pathText(capture)}));
    QAction* saveChart = nullptr;
    for (QAction* action : window->chartMenu()->actions())
        if (action->text().startsWith(QStringLiteral("&Save chart"))) saveChart = action;
    ASSERT_NE(saveChart, nullptr);
    const auto saveAsOffered = [&] {
        session->view.Text4.clear();
        FileDialogUser user{QString(), QMessageBox::Yes};  // keeps the name offered; replaces a file found
        saveChart->trigger();
        return user.messages.join(QStringLiteral("\n")).toStdString();
    };

    const std::string chart = folder.at("m\xE4rz/p\xE4ss-chart.png");
    EXPECT_EQ(saveAsOffered(), "");
    EXPECT_EQ(session->view.Text4, chart + " has been written");
    EXPECT_TRUE(readWhole(other) == "another pass's chart") << "the other file was replaced";

    // The chart written before is asked of by its own name.
    ASSERT_EQ(::mkdir(folder.at("m\xF6rz").c_str(), 0700), 0);
    EXPECT_EQ(saveAsOffered(), "p\u00E4ss-chart.png already exists.\nDo you want to replace it?");
    EXPECT_EQ(session->view.Text4, chart + " has been written");
    EXPECT_TRUE(readWhole(other) == "another pass's chart") << "the other file was replaced";
}

TEST_F(DesktopHabitsTest, ALongStatusIsElidedInTheMiddleWithTheWholeTextInTheToolTip) {
    openWindow();
    TempFolder folder;
    const std::string deep = folder.path() + "/" + std::string(60, 'a') + "/" + std::string(60, 'b');
    ASSERT_TRUE(QDir().mkpath(QString::fromStdString(deep)));
    const std::string path = deep + "/pass.kss";
    QFile file(QString::fromStdString(path));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(QByteArray::fromStdString(beaconCapture(1)));
    file.close();
    window->resize(500, window->height());
    window->loadCaptureFiles({QString::fromStdString(path)});

    const QString shown = window->Text4()->text();
    EXPECT_EQ(window->Text4()->toolTip().toStdString(), path);
    EXPECT_TRUE(shown.contains(QChar(0x2026))) << shown.toStdString();
    EXPECT_TRUE(shown.endsWith("pass.kss")) << shown.toStdString();
    EXPECT_TRUE(shown.startsWith("/tmp/")) << shown.toStdString();
    EXPECT_LE(window->Text4()->fontMetrics().horizontalAdvance(shown), window->Text4()->width());
}

TEST_F(DesktopHabitsTest, TheRecordPositionOfAFullTableIsShownWhole) {
    openWindow();
    session->view.Text2 = "#10000 / 10000";
    window->showView();
    EXPECT_LE(window->Text2()->fontMetrics().horizontalAdvance(window->Text2()->text()),
              window->Text2()->width() - 2 * window->Text2()->style()->pixelMetric(QStyle::PM_DefaultFrameWidth));
}

// Root with a user's HOME (sudo keeping it) made the user's settings file
// root's, and the user's own runs then saved theirs nowhere, silently.
TEST(WindowSettingsFile, RootWritingIntoAUsersHomeLeavesTheFilesToTheUser) {
    if (::geteuid() != 0) GTEST_SKIP() << "only root can give files away";
    TempFolder home;
    static constexpr uid_t USER = 65534;
    ASSERT_EQ(::chown(home.path().c_str(), USER, USER), 0);
    const QString configFolder = QString::fromStdString(home.at(".config"));
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, configFolder);
    const auto ownedByTheUser = [&home] {
        for (const std::string path : {".config", ".config/skarna", ".config/skarna/skarna-viewer.ini"}) {
            struct stat owner {};
            ASSERT_EQ(::stat(home.at(path).c_str(), &owner), 0) << path;
            EXPECT_EQ(owner.st_uid, USER) << path;
        }
    };
    {
        window::WindowSettings settings;
        settings.setTimeAxis(true);
        // Already before the window ends: a program killed meanwhile (SIGTERM, a crash) left the file root's.
        ownedByTheUser();
        settings.setLastFolder(QStringLiteral("/tmp"));
        ownedByTheUser();
    }
    ownedByTheUser();
    QSettings::setPath(QSettings::IniFormat, QSettings::UserScope, QString::fromLocal8Bit(std::getenv("XDG_CONFIG_HOME")));
}

TEST(ViewerCommandLine, HelpVersionFilesAndUnknownOptions) {
    using Action = window::ViewerCommandLine::Action;
    struct Case {
        QStringList arguments;
        Action action;
        QStringList files;
        const char* says;
    };
    const Case cases[] = {
        {{"skarna-viewer"}, Action::OpenWindow, {}, ""},
        {{"skarna-viewer", "a.kss", "b.csv"}, Action::OpenWindow, {"a.kss", "b.csv"}, ""},
        {{"skarna-viewer", "--", "-odd.kss"}, Action::OpenWindow, {"-odd.kss"}, ""},
        {{"skarna-viewer", "--help"}, Action::ShowHelp, {}, "Usage: skarna-viewer [options] [FILE...]"},
        {{"skarna-viewer", "--version"}, Action::ShowVersion, {}, "skarna-viewer "},
        {{"skarna-viewer", "--csv", "a.kss"}, Action::UsageError, {}, "csv"},
        {{"skarna-viewer", "-x"}, Action::UsageError, {}, "Try 'skarna-viewer --help'"},
        // The toolkit's own options are left to it, with their values, and are no files.
        {{"skarna-viewer", "-platform", "offscreen", "a.kss"}, Action::OpenWindow, {"a.kss"}, ""},
        {{"skarna-viewer", "--style=Windows", "-reverse", "a.kss"}, Action::OpenWindow, {"a.kss"}, ""},
        {{"skarna-viewer", "--help-all"}, Action::ShowHelp, {}, "-platform <name[:options]>"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments.join(' ').toStdString());
        const window::ViewerCommandLine parsed = window::parseViewerCommandLine(c.arguments);
        EXPECT_EQ(parsed.action, c.action);
        EXPECT_EQ(parsed.files, c.files);
        EXPECT_TRUE(parsed.text.contains(c.says)) << parsed.text.toStdString();
    }
    EXPECT_EQ(window::parseViewerCommandLine({"skarna-viewer", "--version"}).text,
              QString("skarna-viewer %1\n").arg(programVersion()));
    EXPECT_FALSE(window::parseViewerCommandLine({"skarna-viewer", "--help"}).text.contains("-platform"));
    const window::ViewerCommandLine toolkit =
        window::parseViewerCommandLine({"skarna-viewer", "--platform=vnc:size=800x600", "-style", "Windows", "-display", ":3"});
    EXPECT_EQ(toolkit.platform, "vnc:size=800x600");
    EXPECT_EQ(toolkit.display, ":3");
    // The toolkit reads its values as the next word only.
    EXPECT_EQ(toolkit.toolkitArguments,
              (QStringList{"-platform", "vnc:size=800x600", "-style", "Windows", "-display", ":3"}));
    EXPECT_EQ(window::parseViewerCommandLine({"skarna-viewer", "-reverse", "a.kss"}).toolkitArguments,
              QStringList{"-reverse"});
    EXPECT_EQ(toolkit.style, "Windows");
}

TEST(DisplayCheck, WithoutAWindowSystemTheProgramSaysSo) {
    struct Case {
        const char* platform;
        const char* display;
        const char* wayland;
        bool refused;
    };
    for (const Case& c : {Case{"", "", "", true}, Case{"", ":0", "", false}, Case{"", "", "wayland-0", false},
                          Case{"offscreen", "", "", false}, Case{"xcb", "", "", true}, Case{"xcb", "", "wayland-0", true},
                          Case{"wayland", ":0", "", true}, Case{"wayland;xcb", ":0", "", false},
                          Case{"vnc:size=800x600", "", "", false}}) {
        SCOPED_TRACE(std::string(c.platform) + "|" + c.display + "|" + c.wayland);
        const QString text = window::missingDisplayText(c.platform, c.display, c.wayland);
        EXPECT_EQ(!text.isEmpty(), c.refused);
        if (c.refused) {
            EXPECT_TRUE(text.startsWith("skarna-viewer: no display")) << text.toStdString();
        }
    }
}

}  // namespace
}  // namespace skarna::test
