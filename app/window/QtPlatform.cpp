/*
 * Implements the logic's platform interfaces with Qt: event pumping, message boxes, the open
 * dialog, the busy pointer, client-area capture, running external programs and view refresh.
 * QtPlatform owns one object for each interface, and install points the session's Platform at
 * them, so the QtPlatform must outlive every use made through that Platform. The event pump and
 * the view refresh both call the same showView callback. Message texts go through logicText
 * because they may contain UTF-8 file names among Latin-1 words.
 */
#include "app/window/QtPlatform.h"

#include <QApplication>
#include <QBuffer>
#include <QMessageBox>
#include <QProcess>
#include <QStandardPaths>

#include "app/window/ExactNameFileDialog.h"
#include "app/window/PathText.h"
#include "app/window/ScreenFit.h"

namespace skarna::window {

void QtEventPump::runPendingEvents() {
    // The view is pushed to the widgets first, so the repaints that processEvents runs draw the
    // current state.
    showView_();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtMessageBoxes::showInformation(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(title), logicText(text), QMessageBox::Ok,
                    parent_);
    box.exec();
}

bool QtMessageBoxes::askYesNo(const std::string& text, const std::string& title) {
    // No is the default button, so only an explicit Yes returns true.
    return QMessageBox::question(parent_, QString::fromLatin1(title), logicText(text),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

QStringList qtNameFilters(const std::vector<FileTypeFilter>& filters) {
    QStringList names;
    for (const FileTypeFilter& filter : filters)
        names << QString::fromLatin1(filter.description) + QStringLiteral(" (") + QString::fromLatin1(filter.pattern) +
                     QLatin1Char(')');
    return names;
}

std::optional<std::vector<std::string>> QtFileOpenDialog::chooseFiles(const FileOpenRequest& request) {
    ExactNameFileDialog dialog(parent_);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(qtNameFilters(request.filters));
    if (!request.startFolder.empty()) dialog.startIn(request.startFolder);
    // The title is read as UTF-8 here, while message box titles are read as Latin-1.
    if (!request.title.empty()) dialog.setWindowTitle(QString::fromStdString(request.title));
    fitDialogIntoScreen(&dialog);
    // Both cancelling and an empty selection give nullopt, so any returned list holds at least one
    // file.
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    std::vector<std::string> chosen = dialog.chosenFiles();
    if (chosen.empty()) return std::nullopt;
    return chosen;
}

QtPointerControl::~QtPointerControl() {
    // A pointer still busy at destruction is restored, but only while an application object
    // exists.
    if (busy_ && QGuiApplication::instance()) QApplication::restoreOverrideCursor();
}

void QtPointerControl::setBusyPointer(bool busy) {
    // Qt's override cursors stack, so this guard keeps one set for every restore and repeated
    // calls with the same value do nothing.
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

bool QtScreenCapture::copyClientAreaToCanvas() {
    // Returns false once the client area widget is gone (QPointer cleared) or when there is no
    // canvas to draw into.
    if (!clientArea_ || canvas_.isNull()) return false;
    // The source pixels replace the canvas's: no blending with what it held.
    canvas_.fill(Qt::transparent);
    // Only a region of the canvas's size, taken from the client area's top-left corner, is
    // rendered; the rest is clipped.
    clientArea_->render(&canvas_, QPoint(), QRegion(QRect(QPoint(), canvas_.size())), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return true;
}

std::string QtScreenCapture::canvasImage(ImageFormat format) {
    if (canvas_.isNull()) return {};
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    // Bmp selects BMP and every other format PNG; a null canvas or a failed encoding yields an
    // empty string.
    if (!canvas_.save(&buffer, format == ImageFormat::Bmp ? "BMP" : "PNG")) return {};
    return bytes.toStdString();
}

ProgramStarter::Outcome QtProgramStarter::runToEnd(const std::string& program, const std::vector<std::string>& arguments) {
    const QString found = QStandardPaths::findExecutable(displayPath(program));
    if (found.isEmpty()) return Outcome::NotFound;
    QStringList qtArguments;
    for (const std::string& argument : arguments) qtArguments << displayPath(argument);
    QProcess process;
    process.start(found, qtArguments);
    // Waits at most 30 s. A failure to start or a timeout kills the process and waits up to 1 s
    // more before reporting Failed.
    if (!process.waitForStarted() || !process.waitForFinished(30000)) {
        process.kill();
        process.waitForFinished(1000);
        return Outcome::Failed;
    }
    // Finished requires a normal exit with code 0; a crash or a nonzero code is Failed.
    return process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0 ? Outcome::Finished : Outcome::Failed;
}

// events is declared before view, so events copies showView before view moves it, and both hold
// the callback.
QtPlatform::QtPlatform(QWidget* window, QWidget* clientArea, QImage& canvas, std::function<void()> showView)
    : events(showView), messages(window), fileDialog(window), keys(), screen(clientArea, canvas),
      view(std::move(showView)) {}

// Overwrites all eight interface pointers; a caller may replace any of them afterwards.
void QtPlatform::install(Platform& platform) {
    platform.events = &events;
    platform.messages = &messages;
    platform.fileDialog = &fileDialog;
    platform.keys = &keys;
    platform.pointer = &pointer;
    platform.screen = &screen;
    platform.programs = &programs;
    platform.view = &view;
}

}  // namespace skarna::window
