#pragma once

#include <optional>
#include <string>
#include <vector>

namespace skarna {

// The small interfaces through which the logic reaches the platform, in the
// logic's own terms. The window implements them with Qt, the command line
// with the defaults (which do nothing), and the tests with fakes. Every text
// crossing them is single-byte (Latin-1); paths are in the file system's encoding.

class EventPump {
public:
    virtual ~EventPump() = default;
    // Lets pending window events run (and the window show the current display state).
    virtual void runPendingEvents() = 0;
};

class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    // A modal message box with the information icon and an OK button.
    virtual void showInformation(const std::string& text, const std::string& title) = 0;
    // A modal question with Yes and No; true for Yes. Without a user to ask (the
    // command line names its outputs itself) the answer is Yes.
    virtual bool askYesNo(const std::string& text, const std::string& title) = 0;
    // Whether askYesNo reaches a user; without one, nothing needs to be found
    // out before asking.
    virtual bool hasUserToAsk() const { return true; }
};

// One entry of a file dialog's type list: "KISS Files" with the pattern "*.kss".
struct FileTypeFilter {
    std::string description;
    std::string pattern;
    bool operator==(const FileTypeFilter&) const = default;
};

struct FileOpenRequest {
    std::vector<FileTypeFilter> filters;  // the command's own file type first, then all files
    std::string startFolder;              // empty: the dialog's own choice
    std::string title;                    // empty: the dialog's own ("Open")
};

class FileOpenDialog {
public:
    virtual ~FileOpenDialog() = default;
    // The full paths of the files the user chose (one or several), or none when
    // the dialog was cancelled.
    virtual std::optional<std::vector<std::string>> chooseFiles(const FileOpenRequest& request) = 0;
};

// The keys that turn a channel click into a vector chart.
struct ModifierKeys {
    bool shift = false;
    bool rightButton = false;
    bool any() const { return shift || rightButton; }
};

class KeyStateQuery {
public:
    virtual ~KeyStateQuery() = default;
    // The keys that are down now and were pressed since the previous query; a
    // key held down since then does not count again. Every query starts a new
    // "since" for all keys.
    virtual ModifierKeys newlyPressedKeys() = 0;
};

class PointerControl {
public:
    virtual ~PointerControl() = default;
    virtual void setBusyPointer(bool busy) = 0;
};

class ScreenCapture {
public:
    virtual ~ScreenCapture() = default;
    // Copies the window's client area (from its top-left corner, as large as the
    // canvas) into the canvas's image.
    virtual bool copyClientAreaToCanvas() = 0;
    enum class ImageFormat { Bmp, Png };
    // The canvas's image as the bytes of a file of the format, made by the
    // program's own image writer; empty when it cannot be made. The logic
    // writes the file, as it writes the exports.
    virtual std::string canvasImage(ImageFormat format) = 0;
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    enum class Outcome { NotFound, Failed, Finished };
    // Runs a program without a shell and waits (a bounded time) for it to end:
    // NotFound when it is not installed, Failed when it could not start, crashed,
    // ended with a non-zero status or took too long.
    virtual Outcome runToEnd(const std::string& program, const std::vector<std::string>& arguments) = 0;
};

// Tells the window that a control outside the normal redraw changed at once
// (Check1 and Command1 hidden or shown around a screenshot).
class ViewRefresh {
public:
    virtual ~ViewRefresh() = default;
    virtual void refreshView() = 0;
};

// The platform as the logic sees it. Every member is set; the defaults do nothing
// (the dialog cancels, no key is down, nothing can be copied or started).
struct Platform {
    EventPump* events;
    MessageBoxes* messages;
    FileOpenDialog* fileDialog;
    KeyStateQuery* keys;
    PointerControl* pointer;
    ScreenCapture* screen;
    ProgramStarter* programs;
    ViewRefresh* view;

    Platform();
};

}  // namespace skarna
