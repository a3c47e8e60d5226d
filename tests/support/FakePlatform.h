#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "core/Platform.h"

namespace skarna::test {

// Every platform interface, faked: it records what the logic asked for and
// answers what the test has queued.
class FakePlatform final : public EventPump,
                           public MessageBoxes,
                           public FileOpenDialog,
                           public KeyStateQuery,
                           public PointerControl,
                           public ScreenCapture,
                           public ProgramStarter,
                           public ViewRefresh {
public:
    struct Message {
        std::string text;
        std::string title;
    };
    struct StartedProgram {
        std::string program;
        std::vector<std::string> arguments;
    };

    // Points every member of the platform at this fake.
    void install(Platform& platform);

    void runPendingEvents() override;
    void showInformation(const std::string& text, const std::string& title) override;
    FileDialogAnswer runOpenDialog(const FileDialogRequest& request) override;
    std::int16_t getAsyncKeyState(int virtualKey) override;
    void setBusyPointer(bool busy) override;
    bool copyClientAreaToCanvas() override;
    bool saveCanvasAsBmp(const std::string& path) override;
    bool startDetached(const std::string& program, const std::vector<std::string>& arguments) override;
    void refreshView() override { ++viewRefreshes; }

    // Answers of the next dialogs, in order; a dialog with none queued is cancelled.
    std::deque<FileDialogAnswer> dialogAnswers;
    std::vector<FileDialogRequest> dialogRequests;
    // Queued answers of the key-state query per virtual key; 0 once used up.
    std::map<int, std::deque<std::int16_t>> keyAnswers;
    std::vector<int> keyQueries;
    // Run, and then dropped, by the next runPendingEvents (a user's click while events run).
    std::vector<std::function<void()>> pendingEventHooks;
    int pendingEventRuns = 0;
    std::vector<Message> messages;
    std::vector<bool> busyPointerChanges;
    int canvasCopies = 0;
    bool canCopy = true;
    bool canSaveBmp = true;
    std::vector<std::string> savedBmps;
    bool converterFound = true;
    std::vector<StartedProgram> startedPrograms;
    int viewRefreshes = 0;
};

// Chooses files in the next dialog: one full path, or a directory and names
// joined with NUL as the platform's dialog returns several.
FileDialogAnswer chosenFiles(const std::string& directory, const std::vector<std::string>& names);
FileDialogAnswer chosenFile(const std::string& fullPath);

}  // namespace skarna::test
