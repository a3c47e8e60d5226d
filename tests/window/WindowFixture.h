#pragma once

#include <QMimeData>
#include <QString>
#include <QWidget>
#include <QTemporaryDir>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>

#include "app/DecoderSession.h"
#include "app/window/MainWindow.h"
#include "support/FakePlatform.h"
#include "support/TestFrames.h"

// Test messages show a QString as its text.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }

namespace skarna::test {

// A beacon frame whose header gives each record recognisable values: RF ID k,
// TX PA Volt code 16 (3 V), RX Seq Number k, Data Type 0.
TelemetryFrame beaconFrame(int k);
// A KISS capture of `frames` beacon frames, each after a time frame one second
// later than the one before.
std::string beaconCapture(int frames, std::uint64_t firstMillis = 1'606'400'000'000ULL);

// Drags what `mime` holds over the widget and drops it there, as a file
// manager does; whether the widget took the drag in. The events of the drop
// have run when it returns.
bool dropOn(QWidget& target, const QMimeData& mime);

// The real window on a fresh session, with the program's directory a fresh
// temporary folder (so conf.ini and the screenshots stay there). The file
// dialog, the message boxes and the converter start are the fake's; events,
// key state, screen capture and busy pointer are the window's own.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // Creates and shows the window; a test that writes conf.ini first calls it itself.
    void openWindow();
    std::string programDirectory() const { return programDir.path().toStdString(); }
    void writeProgramFile(const std::string& name, const std::string& bytes);
    // ~/.config/skarna, under the tests' own configuration folder.
    static QString userConfigFolder();

    // Chooses the files in the next Open dialog and runs the menu entry.
    void loadKiss(const std::vector<const TempFile*>& files);
    void loadCsv(const std::vector<const TempFile*>& files);
    // Clicks a button as the user does, with the left button unless told.
    void click(QAbstractButton* button, Qt::KeyboardModifiers modifiers = Qt::NoModifier);

    // Records of the EPS and OBC groups, as a load of their frames leaves them;
    // the window shows them once a channel of their group is selected.
    void addEps(std::initializer_list<std::pair<int, double>> values, const std::string& time = "2020-11-26 10:00:00");
    void addObc(const std::string& time, std::initializer_list<std::pair<int, double>> values);

    static std::string latin1(const QString& text) { return text.toLatin1().toStdString(); }

    QTemporaryDir programDir;
    FakePlatform fake;
    std::unique_ptr<DecoderSession> session;
    std::unique_ptr<window::MainWindow> window;
};

}  // namespace skarna::test
