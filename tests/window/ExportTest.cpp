/*
 * Tests the window's TLM and CSV exports, its screenshot and its chart saving. Each test opens the
 * window through the WindowTest fixture, loads a beacon capture held in a temporary file, and
 * triggers a command. It then checks the status line (Text4), the files on disk, and what the fake
 * recorded of started programs and messages. Two tests put a FIFO where the CSV export goes, so
 * that an unread FIFO or a reader that leaves must end in a status message rather than a hang or a
 * killed window. Another test caps the file size so that a chart write fails, then checks that the
 * earlier file is kept whole.
 */
#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QImage>

#include "WindowFixture.h"
#include "support/FileSizeLimit.h"
#include "support/LateFifoReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

namespace skarna::test {
namespace {

// The background colour that the screenshot must show where the hidden Command1 stood.
const QColor FORM_GREY(240, 240, 240);

// The file that the status line names before its closing words.
std::string statusFile(const QString& status, const char* closing) {
    const QString suffix = QString::fromLatin1(closing);
    // Returns an empty string when the closing words are absent, so callers can assert on
    // emptiness; for example "/tmp/a.csv has been written" with " has been written" gives
    // "/tmp/a.csv".
    if (!status.endsWith(suffix)) return {};
    return status.left(status.size() - suffix.size()).toStdString();
}

bool allPixelsAre(const QImage& image, const QRect& area, const QColor& colour) {
    // Both bounds are inclusive, so a 4x4 QRect checks 16 pixels; the loop stops at the first
    // pixel of another colour.
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (image.pixelColor(x, y) != colour) return false;
    return true;
}

class ExportTest : public WindowTest {
protected:
    void loadSample() {
        // The TempFile is kept in a member so that the capture outlives the load, and its path
        // names the exports written beside it.
        capture = std::make_unique<TempFile>(beaconCapture(3));
        loadKiss({capture.get()});
    }
    std::unique_ptr<TempFile> capture;
};

TEST_F(ExportTest, BothExportsAreWrittenAndNamedInTheStatusLine) {
    openWindow();
    loadSample();
    struct Case {
        QAction* command;
        const char* extension;
    };
    // Each export is read back from the status line, checked, and then removed so that the next
    // case starts without it.
    for (const Case& c : {Case{window->WriteTLMFile(), ".tlm"}, Case{window->WriteCSVFile(), ".csv"}}) {
        SCOPED_TRACE(c.extension);
        c.command->trigger();
        const std::string written = statusFile(window->Text4()->text(), " has been written");
        ASSERT_FALSE(written.empty()) << window->Text4()->text().toStdString();
        EXPECT_TRUE(QString::fromStdString(written).endsWith(c.extension));
        QFile file(QString::fromStdString(written));
        EXPECT_TRUE(file.exists());
        EXPECT_GT(file.size(), 0);
        file.remove();
    }
}

// Write CSV File once held the window, unanswering, until some program read
// the FIFO that stood at the export's path.
TEST_F(ExportTest, AnExportToAFifoThatNobodyReadsIsRefusedAndTheWindowGoesOn) {
    openWindow();
    loadSample();
    // The CSV export is written beside the capture with the extension swapped, for example
    // "/tmp/abc.kss" becomes "/tmp/abc.csv", so the FIFO is made at that path.
    const std::string csv = capture->path().substr(0, capture->path().rfind('.')) + ".csv";
    ASSERT_EQ(::mkfifo(csv.c_str(), 0600), 0);
    {
        LateFifoReader unblock(csv);
        // The export runs while the reader object is alive, and the status is read only after that
        // scope ends.
        window->WriteCSVFile()->trigger();
    }
    const std::string status = latin1(window->Text4()->text());
    ::unlink(csv.c_str());
    EXPECT_NE(status.find(csv), std::string::npos) << status;
    EXPECT_NE(status.find("no program reads from it"), std::string::npos) << status;
}

// A program that read the start of the export and then went away ended the
// window with SIGPIPE, and all its records with it.
TEST_F(ExportTest, AnExportWhoseReaderGoesAwaySaysSoAndTheWindowGoesOn) {
    openWindow();
    capture = std::make_unique<TempFile>(beaconCapture(3000));  // an export far larger than a FIFO holds
    loadKiss({capture.get()});
    const std::string csv = capture->path().substr(0, capture->path().rfind('.')) + ".csv";
    ASSERT_EQ(::mkfifo(csv.c_str(), 0600), 0);
    // O_NONBLOCK lets this read-only open of the FIFO return at once instead of waiting for a
    // writer.
    const int readEnd = ::open(csv.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(readEnd, 0);
    // The reader waits up to 10 s for data, takes at most 100 bytes, and closes its end. The
    // window's later writes then meet a FIFO without a reader and fail with EPIPE, "Broken pipe".
    std::thread reader([readEnd] {
        pollfd readable{readEnd, POLLIN, 0};
        if (::poll(&readable, 1, 10'000) > 0) {
            char start[100];
            [[maybe_unused]] const ssize_t got = ::read(readEnd, start, sizeof start);
        }
        ::close(readEnd);
    });
    window->WriteCSVFile()->trigger();
    reader.join();
    ::unlink(csv.c_str());
    EXPECT_NE(session->view.Text4.find("could not be written: Broken pipe"), std::string::npos) << session->view.Text4;
    // All 3000 records are still loaded, which shows that the window survived the failed write.
    EXPECT_EQ(session->core.store.count(ChannelGroup::Beacon), 3000);
}

TEST_F(ExportTest, ScreenshotWritesTheClientAreaWithoutCheck1AndCommand1AndStartsTheConverter) {
    openWindow();
    loadSample();
    fake.converterWritesPng = true;
    click(window->Command1());

    // The capture's file name without folder or extension; for example "/tmp/x/pass.kss" gives
    // start 8 and length 4, which is "pass".
    const std::string base = capture->path().substr(capture->path().rfind('/') + 1, capture->path().rfind('.') - capture->path().rfind('/') - 1);
    const std::string bmp = programDirectory() + "/" + base + ".bmp";
    ASSERT_EQ(fake.startedPrograms.size(), 1u);
    EXPECT_EQ(fake.startedPrograms[0].program, "nconvert");
    EXPECT_EQ(fake.startedPrograms[0].arguments.back(), bmp);
    EXPECT_EQ(latin1(window->Text4()->text()), programDirectory() + "/" + base + ".png converted and saved");
    EXPECT_TRUE(window->Command1()->isVisible());
    EXPECT_FALSE(window->Check1()->isHidden());

    const QImage picture(QString::fromStdString(bmp));
    ASSERT_FALSE(picture.isNull());
    EXPECT_EQ(picture.size(), window->clientArea()->size());
    // Where Command1 stands, the picture shows only the form's grey.
    const QRect command1(window->Command1()->mapTo(window->clientArea(), QPoint(0, 0)), window->Command1()->size());
    EXPECT_TRUE(allPixelsAre(picture, command1, FORM_GREY));
    // The panel is in the picture: the selected value box shows its light yellow.
    const QRect valueBox(window->Text1(5)->mapTo(window->clientArea(), QPoint(window->Text1(5)->width() - 8, 4)), QSize(4, 4));
    EXPECT_TRUE(allPixelsAre(picture, valueBox, QColor(255, 255, 192)));
}

TEST_F(ExportTest, WithoutTheConverterTheWindowWritesThePngItselfAndSaysSo) {
    openWindow();
    // With nothing loaded, the screenshot only reports that there is no input file.
    click(window->Command1());
    EXPECT_EQ(window->Text4()->text(), "no input file");

    loadSample();
    fake.converterFound = false;
    click(window->Command1());
    EXPECT_TRUE(fake.messages.empty());
    const QString status = window->Text4()->toolTip();
    EXPECT_TRUE(status.contains("nconvert is not installed")) << status.toStdString();
    // The PNG path is the tooltip's text up to and including ".png", which is the index of ".png"
    // plus 4 characters.
    const QString png = status.left(status.indexOf(".png") + 4);
    const QImage picture(png);
    ASSERT_FALSE(picture.isNull()) << png.toStdString();
    EXPECT_EQ(picture.size(), window->clientArea()->size());
}

// "Save chart as..." once wrote the file in place: a failed write left half
// a picture where an earlier one had been, and a capture of the batch could be
// named as the chart's file.
TEST_F(ExportTest, TheChartIsSavedWholeOrNotAtAllAndNeverOverACapture) {
    openWindow();
    loadSample();
    QTemporaryDir folder;
    const QString chart = folder.filePath("chart.png");
    window->saveChartTo(chart);
    EXPECT_EQ(window->Text4()->toolTip(), chart + " has been written");
    QFile written(chart);
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_TRUE(written.read(4) == "\x89PNG");
    written.close();

    ASSERT_TRUE(written.open(QIODevice::WriteOnly));
    written.write("an earlier chart");
    written.close();
    {
        // The one-byte size limit applies only inside this block, so only this save fails, with
        // "File too large".
        const FileSizeLimit full(1);
        window->saveChartTo(chart);
    }
    EXPECT_EQ(window->Text4()->toolTip(), chart + " could not be written: File too large");
    ASSERT_TRUE(written.open(QIODevice::ReadOnly));
    EXPECT_EQ(written.readAll(), "an earlier chart");
    written.close();
    // Listing hidden files as well shows that the failed save left no partial or temporary file
    // beside the chart.
    EXPECT_EQ(QDir(folder.path()).entryList(QDir::Files | QDir::Hidden), QStringList{"chart.png"});

    const QString capture = QString::fromStdString(this->capture->path());
    // The capture's bytes before the refused save, compared afterwards to show that the capture
    // was not touched.
    const QByteArray before = [&] { QFile f(capture); f.open(QIODevice::ReadOnly); return f.readAll(); }();
    window->saveChartTo(capture);
    EXPECT_TRUE(window->Text4()->toolTip().endsWith("could not be written: it is a capture file of the batch"))
        << window->Text4()->toolTip().toStdString();
    QFile kept(capture);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), before);
}

TEST_F(ExportTest, ConfIniHidesTheScreenshotButton) {
    writeProgramFile("conf.ini", "# settings\r\nscreenshot = no\r\n");
    openWindow();
    EXPECT_TRUE(window->Command1()->isHidden());
    EXPECT_FALSE(session->view.Command1Visible);
}

}  // namespace
}  // namespace skarna::test
