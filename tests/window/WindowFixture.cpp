/*
 * Builds the beacon frames and KISS captures the window tests load, and delivers a drag-and-drop
 * to a widget. It also gives WindowTest its set-up: cleared settings and a new DecoderSession
 * before each test, then a MainWindow opened on that session with its file-dialog, message and
 * program hooks pointed at the fake, torn down window first and session second. Opens through the
 * menus queue an answer in the fake's dialogAnswers before triggering the action, so the dialog it
 * raises takes that answer. addEps and addObc instead append records straight to the session's
 * store.
 */
#include "WindowFixture.h"

#include <QAction>
#include <QDragEnterEvent>
#include <QDropEvent>
#include <QDir>
#include <QFile>
#include <QSettings>
#include <QStandardPaths>
#include <QTest>

namespace skarna::test {

// Puts k % 250 at byte 17, 16 at byte 24, and k as two bytes, low first, at byte 30. For k = 300
// that is 50, 16, 0x2C, 0x01.
TelemetryFrame beaconFrame(int k) {
    TelemetryFrame frame;
    frame.at(17, {static_cast<std::uint8_t>(k % 250)})
        .at(24, {16})
        .at(30, {static_cast<std::uint8_t>(k & 0xFF), static_cast<std::uint8_t>((k >> 8) & 0xFF)})
        .dataType(0);
    return frame;
}

std::string beaconCapture(int frames, std::uint64_t firstMillis) {
    std::string capture;
    for (int k = 1; k <= frames; ++k) {
        // Each telemetry frame is preceded by a time frame 1000 ms after the last: frame 3 is
        // stamped firstMillis + 2000.
        capture += kissTimeFrame(firstMillis + static_cast<std::uint64_t>(k - 1) * 1000);
        capture += kissTelemetryFrame(beaconFrame(k));
    }
    return capture;
}

bool dropOn(QWidget& target, const QMimeData& mime) {
    QDragEnterEvent enter(QPoint(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &enter);
    // A target that refuses the drag gets no drop event, and false is returned.
    if (!enter.isAccepted()) return false;
    QDropEvent drop(QPointF(50, 50), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(&target, &drop);
    QCoreApplication::processEvents();  // the drop loads once it has finished
    return true;
}

void WindowTest::SetUp() {
    ASSERT_TRUE(programDir.isValid());
    // Each test starts as on a first run: no recent files, no saved window place.
    QSettings(QSettings::IniFormat, QSettings::UserScope, "skarna", "skarna-viewer").clear();
    // Also removes the program's folder under the user configuration location, so files kept there
    // by an earlier test are gone too.
    QDir(userConfigFolder()).removeRecursively();
    session = std::make_unique<DecoderSession>();
}

void WindowTest::TearDown() {
    // The window goes first, since it was built on the session.
    window.reset();
    session.reset();
}

void WindowTest::openWindow() {
    window = std::make_unique<window::MainWindow>(*session);
    // The hooks point at the fake before load, so anything load or a later action asks of a
    // dialog, message box or program goes to the fake.
    session->platform.fileDialog = &fake;
    session->platform.messages = &fake;
    session->platform.programs = &fake;
    window->load(programDir.path());
    window->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(window.get()));
}

QString WindowTest::userConfigFolder() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + "/skarna";
}

void WindowTest::writeProgramFile(const std::string& name, const std::string& bytes) {
    QFile file(programDir.filePath(QString::fromStdString(name)));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(bytes.data(), static_cast<qint64>(bytes.size()));
}

namespace {

std::optional<std::vector<std::string>> answerFor(const std::vector<const TempFile*>& files) {
    // One file is answered by its full path. Several are answered as names relative to "/tmp",
    // which relies on every path starting with "/tmp/".
    if (files.size() == 1) return chosenFile(files.front()->path());
    std::vector<std::string> names;
    for (const TempFile* file : files) names.push_back(file->path().substr(5));  // after "/tmp/"
    return chosenFiles("/tmp", names);
}

}  // namespace

void WindowTest::loadKiss(const std::vector<const TempFile*>& files) {
    // The answer must be queued before the trigger, because the open dialog is raised and answered
    // inside trigger().
    fake.dialogAnswers.push_back(answerFor(files));
    window->MnuOpenKissFile()->trigger();
}

void WindowTest::loadCsv(const std::vector<const TempFile*>& files) {
    fake.dialogAnswers.push_back(answerFor(files));
    window->MnuOpenCSV()->trigger();
}

void WindowTest::addEps(std::initializer_list<std::pair<int, double>> values, const std::string& time) {
    TelemetryStore& store = session->core.store;
    // appendRecord returns the new record's index, which epsAt turns into a reference to fill.
    EpsRecord& record = store.epsAt(store.appendRecord(ChannelGroup::Eps));
    record.time = time;
    for (const auto& [channel, value] : values) record.values.store(channel, value);
}

void WindowTest::addObc(const std::string& time, std::initializer_list<std::pair<int, double>> values) {
    TelemetryStore& store = session->core.store;
    ObcRecord& record = store.obcAt(store.appendRecord(ChannelGroup::Obc));
    record.time = time;
    for (const auto& [channel, value] : values) record.values.store(channel, value);
}

void WindowTest::click(QAbstractButton* button, Qt::KeyboardModifiers modifiers) {
    // Clicks 6 px from the left edge, halfway down the button, with the given modifiers, e.g.
    // Shift for a vector chart.
    QTest::mouseClick(button, Qt::LeftButton, modifiers, QPoint(6, button->height() / 2));
}

}  // namespace skarna::test
