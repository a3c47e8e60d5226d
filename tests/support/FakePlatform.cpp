#include "support/FakePlatform.h"

#include <cstdio>
#include <fstream>

namespace skarna::test {
namespace {

// Success here means that both the open and the close succeeded.
bool writeMark(const std::string& path, const char* mark) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) return false;
    std::fputs(mark, file);
    return std::fclose(file) == 0;
}

}  // namespace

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
    // Hooks are moved out and the member cleared before any runs. A hook queued while running
    // therefore waits for the next call instead of growing the list being walked.
    auto hooks = std::move(pendingEventHooks);
    pendingEventHooks.clear();
    for (auto& hook : hooks) hook();
}

void FakePlatform::showInformation(const std::string& text, const std::string& title) {
    messages.push_back({text, title});
}

bool FakePlatform::askYesNo(const std::string& text, const std::string& title) {
    questions.push_back({text, title});
    // An empty queue answers no.
    if (questionAnswers.empty()) return false;
    const bool answer = questionAnswers.front();
    questionAnswers.pop_front();
    return answer;
}

std::optional<std::vector<std::string>> FakePlatform::chooseFiles(const FileOpenRequest& request) {
    dialogRequests.push_back(request);
    // With no scripted answer the dialog returns no choice at all.
    if (dialogAnswers.empty()) return std::nullopt;
    auto answer = dialogAnswers.front();
    dialogAnswers.pop_front();
    return answer;
}

ModifierKeys FakePlatform::newlyPressedKeys() {
    ++keyQueries;
    if (keyAnswers.empty()) return {};
    const ModifierKeys answer = keyAnswers.front();
    keyAnswers.pop_front();
    return answer;
}

void FakePlatform::setBusyPointer(bool busy) { busyPointerChanges.push_back(busy); }

bool FakePlatform::copyClientAreaToCanvas() {
    ++canvasCopies;
    return canCopy;
}

std::string FakePlatform::canvasImage(ImageFormat format) {
    madeImages.push_back(format);
    if (format == ImageFormat::Bmp) return canMakeBmp ? "BM" : "";
    return canMakePng ? "PNG" : "";
}

ProgramStarter::Outcome FakePlatform::runToEnd(const std::string& program, const std::vector<std::string>& arguments) {
    // Returns NotFound before logging, so startedPrograms lists only programs that actually ran.
    if (!converterFound) return Outcome::NotFound;
    startedPrograms.push_back({program, arguments});
    if (converterWritesPng && !arguments.empty()) {
        const std::string& bmp = arguments.back();
        // Swaps the last argument's extension, so "out/plot.bmp" becomes "out/plot.png". With no
        // dot, rfind gives npos and ".png" is appended to the whole text.
        const std::string png = bmp.substr(0, bmp.rfind('.')) + ".png";
        // An existing PNG is kept only when converterKeepsExistingFiles is set.
        if (!converterKeepsExistingFiles || !std::ifstream(png).good()) writeMark(png, "PNG");
    }
    return Outcome::Finished;
}

// Joins each name to the directory with "/". An empty name list still gives a present, empty list,
// not nullopt.
std::optional<std::vector<std::string>> chosenFiles(const std::string& directory, const std::vector<std::string>& names) {
    std::vector<std::string> paths;
    for (const std::string& name : names) paths.push_back(directory + "/" + name);
    return paths;
}

std::optional<std::vector<std::string>> chosenFile(const std::string& fullPath) {
    return std::vector<std::string>{fullPath};
}

}  // namespace skarna::test
