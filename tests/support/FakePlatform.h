#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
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
    bool askYesNo(const std::string& text, const std::string& title) override;
    std::optional<std::vector<std::string>> chooseFiles(const FileOpenRequest& request) override;
    ModifierKeys newlyPressedKeys() override;
    void setBusyPointer(bool busy) override;
    bool copyClientAreaToCanvas() override;
    std::string canvasImage(ImageFormat format) override;
    Outcome runToEnd(const std::string& program, const std::vector<std::string>& arguments) override;
    void refreshView() override { ++viewRefreshes; }

    // Answers of the next dialogs, in order (none: cancelled); a dialog with none queued is cancelled.
    std::deque<std::optional<std::vector<std::string>>> dialogAnswers;
    std::vector<FileOpenRequest> dialogRequests;
    // Queued answers of the key-state query; no key once used up.
    std::deque<ModifierKeys> keyAnswers;
    int keyQueries = 0;
    // Run, and then dropped, by the next runPendingEvents (a user's click while events run).
    std::vector<std::function<void()>> pendingEventHooks;
    int pendingEventRuns = 0;
    std::vector<Message> messages;
    // Answers of the next questions, in order; a question with none queued is answered No.
    std::deque<bool> questionAnswers;
    std::vector<Message> questions;
    std::vector<bool> busyPointerChanges;
    int canvasCopies = 0;
    bool canCopy = true;
    bool canMakeBmp = true;
    bool canMakePng = true;
    std::vector<ImageFormat> madeImages;  // the pictures asked for, in order
    bool converterFound = true;
    // The converter writes the PNG beside the BMP it is given (its last argument).
    bool converterWritesPng = false;
    // ... only where no file of that name is yet, as a converter that never overwrites.
    bool converterKeepsExistingFiles = false;
    std::vector<StartedProgram> startedPrograms;
    int viewRefreshes = 0;
};

// The answer of a dialog in which the user chose the named files of a folder, or one file.
std::optional<std::vector<std::string>> chosenFiles(const std::string& directory, const std::vector<std::string>& names);
std::optional<std::vector<std::string>> chosenFile(const std::string& fullPath);
// The answer of a cancelled dialog.
inline constexpr std::nullopt_t CANCELLED = std::nullopt;

}  // namespace skarna::test
