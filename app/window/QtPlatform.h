#pragma once

#include <QImage>
#include <QPointer>
#include <QWidget>
#include <functional>

#include "app/window/KeyStateTracker.h"
#include "core/Platform.h"

namespace skarna::window {

// Lets pending window events run, after the widgets show the current view.
class QtEventPump final : public EventPump {
public:
    explicit QtEventPump(std::function<void()> showView) : showView_(std::move(showView)) {}
    void runPendingEvents() override;

private:
    std::function<void()> showView_;
};

class QtMessageBoxes final : public MessageBoxes {
public:
    explicit QtMessageBoxes(QWidget* parent) : parent_(parent) {}
    void showInformation(const std::string& text, const std::string& title) override;
    bool askYesNo(const std::string& text, const std::string& title) override;

private:
    QPointer<QWidget> parent_;
};

// Qt's open dialog with multiple selection.
class QtFileOpenDialog final : public FileOpenDialog {
public:
    explicit QtFileOpenDialog(QWidget* parent) : parent_(parent) {}
    std::optional<std::vector<std::string>> chooseFiles(const FileOpenRequest& request) override;

private:
    QPointer<QWidget> parent_;
};

// The dialog's type list as Qt's name filters: "KISS Files (*.kss)", "All Files (*)".
QStringList qtNameFilters(const std::vector<FileTypeFilter>& filters);

class QtPointerControl final : public PointerControl {
public:
    ~QtPointerControl() override;
    void setBusyPointer(bool busy) override;

private:
    bool busy_ = false;
};

// Copies the client area into Picture2's image and saves that as BMP.
class QtScreenCapture final : public ScreenCapture {
public:
    QtScreenCapture(QWidget* clientArea, QImage& canvas) : clientArea_(clientArea), canvas_(canvas) {}
    bool copyClientAreaToCanvas() override;
    std::string canvasImage(ImageFormat format) override;

private:
    QPointer<QWidget> clientArea_;
    QImage& canvas_;
};

// Runs a program found on the PATH and waits for it, at most half a minute.
class QtProgramStarter final : public ProgramStarter {
public:
    Outcome runToEnd(const std::string& program, const std::vector<std::string>& arguments) override;
};

class QtViewRefresh final : public ViewRefresh {
public:
    explicit QtViewRefresh(std::function<void()> showView) : showView_(std::move(showView)) {}
    void refreshView() override { showView_(); }

private:
    std::function<void()> showView_;
};

// Every platform interface of the window, installed into the session's Platform.
struct QtPlatform {
    QtPlatform(QWidget* window, QWidget* clientArea, QImage& canvas, std::function<void()> showView);
    void install(Platform& platform);

    QtEventPump events;
    QtMessageBoxes messages;
    QtFileOpenDialog fileDialog;
    KeyStateTracker keys;
    QtPointerControl pointer;
    QtScreenCapture screen;
    QtProgramStarter programs;
    QtViewRefresh view;
};

}  // namespace skarna::window
