#include "support/FakePlatform.h"

#include <cstdio>

namespace skarna::test {

void FakePlatform::install(Platform& platform) {
    platform.events = this;
    platform.messages = this;
    platform.fileDialog = this;
    platform.keys = this;
    platform.pointer = this;
    platform.screen = this;
    platform.programs = this;
    platform.view = this;
}

void FakePlatform::runPendingEvents() {
    ++pendingEventRuns;
    auto hooks = std::move(pendingEventHooks);
    pendingEventHooks.clear();
    for (auto& hook : hooks) hook();
}

void FakePlatform::showInformation(const std::string& text, const std::string& title) {
    messages.push_back({text, title});
}

FileDialogAnswer FakePlatform::runOpenDialog(const FileDialogRequest& request) {
    dialogRequests.push_back(request);
    if (dialogAnswers.empty()) return {DialogOutcome::Cancelled, {}};
    FileDialogAnswer answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
}

std::int16_t FakePlatform::getAsyncKeyState(int virtualKey) {
    keyQueries.push_back(virtualKey);
    auto& answers = keyAnswers[virtualKey];
    if (answers.empty()) return 0;
    const std::int16_t answer = answers.front();
    answers.pop_front();
    return answer;
}

void FakePlatform::setBusyPointer(bool busy) { busyPointerChanges.push_back(busy); }

bool FakePlatform::copyClientAreaToCanvas() {
    ++canvasCopies;
    return canCopy;
}

bool FakePlatform::saveCanvasAsBmp(const std::string& path) {
    if (!canSaveBmp) return false;
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fputs("BM", file);
    std::fclose(file);
    savedBmps.push_back(path);
    return true;
}

bool FakePlatform::startDetached(const std::string& program, const std::vector<std::string>& arguments) {
    if (!converterFound) return false;
    startedPrograms.push_back({program, arguments});
    return true;
}

FileDialogAnswer chosenFiles(const std::string& directory, const std::vector<std::string>& names) {
    std::string selection = directory;
    for (const std::string& name : names) {
        selection += '\0';
        selection += name;
    }
    return {DialogOutcome::Chosen, selection};
}

FileDialogAnswer chosenFile(const std::string& fullPath) { return {DialogOutcome::Chosen, fullPath}; }

}  // namespace skarna::test
