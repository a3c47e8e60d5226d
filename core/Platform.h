#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace skarna {

// The small interfaces through which the logic reaches the platform. The window
// layer implements them with Qt, the command line with the no-op defaults below,
// and the tests with fakes. Every text crossing them is single-byte (Latin-1).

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
};

enum class DialogOutcome { Chosen, Cancelled, TooLong, Failed };

struct FileDialogRequest {
    std::string filter;           // "KISS Files (*.kss)|*.kss|All Files (*.*)|*.*"
    std::string initialFileName;  // empty
    std::uint32_t flags = 0x80200;  // explorer style with multiple selection
    std::size_t maxSelectionLength = 2048;
};

struct FileDialogAnswer {
    DialogOutcome outcome = DialogOutcome::Cancelled;
    // One full path, or the directory, NUL, name1, NUL, name2 ... (no NUL at the end).
    std::string selection;
};

class FileOpenDialog {
public:
    virtual ~FileOpenDialog() = default;
    virtual FileDialogAnswer runOpenDialog(const FileDialogRequest& request) = 0;
};

// Virtual-key codes and answers of the asynchronous key-state query.
inline constexpr int VK_RBUTTON = 0x02;
inline constexpr int VK_SHIFT = 0x10;
inline constexpr std::int16_t KEY_DOWN_AND_NEWLY_PRESSED = -32767;  // 0x8001
inline constexpr std::int16_t KEY_DOWN_ALREADY_REPORTED = -32768;   // 0x8000

class KeyStateQuery {
public:
    virtual ~KeyStateQuery() = default;
    // Top bit: the key is down now; lowest bit: pressed since the previous query.
    virtual std::int16_t getAsyncKeyState(int virtualKey) = 0;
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
    // Saves the canvas's image as a BMP file, replacing an existing one.
    virtual bool saveCanvasAsBmp(const std::string& path) = 0;
};

class ProgramStarter {
public:
    virtual ~ProgramStarter() = default;
    // Starts a program without a shell and without waiting for it; false when
    // it cannot be started (not found).
    virtual bool startDetached(const std::string& program, const std::vector<std::string>& arguments) = 0;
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
