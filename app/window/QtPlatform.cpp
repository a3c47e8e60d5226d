#include "app/window/QtPlatform.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QProcess>
#include <QRegularExpression>

#include "app/window/CaptureSelection.h"

namespace skarna::window {

void QtEventPump::runPendingEvents() {
    showView_();
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

void QtMessageBoxes::showInformation(const std::string& text, const std::string& title) {
    QMessageBox box(QMessageBox::Information, QString::fromLatin1(title), QString::fromLatin1(text), QMessageBox::Ok,
                    parent_);
    box.exec();
}

QStringList qtNameFilters(const std::string& filter) {
    const QStringList parts = QString::fromLatin1(filter).split(QLatin1Char('|'));
    QStringList filters;
    for (int i = 0; i + 1 < parts.size(); i += 2) {
        QString description = parts[i];
        description.remove(QRegularExpression(QStringLiteral("\\s*\\([^)]*\\)\\s*$")));
        QStringList patterns = parts[i + 1].split(QLatin1Char(';'), Qt::SkipEmptyParts);
        for (QString& pattern : patterns)
            if (pattern == QLatin1String("*.*")) pattern = QStringLiteral("*");
        filters << description + QStringLiteral(" (") + patterns.join(QLatin1Char(' ')) + QLatin1Char(')');
    }
    return filters;
}

FileDialogAnswer QtFileOpenDialog::runOpenDialog(const FileDialogRequest& request) {
    QFileDialog dialog(parent_);
    dialog.setFileMode(QFileDialog::ExistingFiles);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setNameFilters(qtNameFilters(request.filter));
    if (!request.initialFileName.empty()) dialog.selectFile(QString::fromLatin1(request.initialFileName));
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty()) return {DialogOutcome::Cancelled, {}};
    std::string selection = selectionTextFor(dialog.selectedFiles());
    if (selection.size() > request.maxSelectionLength) return {DialogOutcome::TooLong, {}};
    return {DialogOutcome::Chosen, std::move(selection)};
}

QtPointerControl::~QtPointerControl() {
    if (busy_ && QGuiApplication::instance()) QApplication::restoreOverrideCursor();
}

void QtPointerControl::setBusyPointer(bool busy) {
    if (busy == busy_) return;
    busy_ = busy;
    if (busy) QApplication::setOverrideCursor(Qt::WaitCursor);
    else QApplication::restoreOverrideCursor();
}

bool QtScreenCapture::copyClientAreaToCanvas() {
    if (!clientArea_ || canvas_.isNull()) return false;
    // The source pixels replace the canvas's: no blending with what it held.
    canvas_.fill(Qt::transparent);
    clientArea_->render(&canvas_, QPoint(), QRegion(QRect(QPoint(), canvas_.size())), QWidget::DrawWindowBackground | QWidget::DrawChildren);
    return true;
}

bool QtScreenCapture::saveCanvasAsBmp(const std::string& path) {
    if (canvas_.isNull()) return false;
    return canvas_.save(displayPath(path), "BMP");
}

bool QtProgramStarter::startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    QStringList qtArguments;
    for (const std::string& argument : arguments) qtArguments << displayPath(argument);
    return QProcess::startDetached(displayPath(program), qtArguments);
}

QtPlatform::QtPlatform(QWidget* window, QWidget* clientArea, QImage& canvas, std::function<void()> showView)
    : events(showView), messages(window), fileDialog(window), keys(), screen(clientArea, canvas),
      view(std::move(showView)) {}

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
