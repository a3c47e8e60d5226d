#include "export/ScreenshotSaver.h"

#include <vector>

#include "core/Platform.h"
#include "export/ExportFile.h"
#include "viewer/MainWindowView.h"

namespace skarna {
namespace {

constexpr const char* CONVERTER = "nconvert";

void showScreenshotControls(MainWindowView& view, const Platform& platform, bool shown) {
    view.Check1Visible = shown;
    view.Command1Visible = shown;
    platform.view->refreshView();
}

std::string baseNameOf(const std::string& inputPath) {
    const std::string name = fileNameOf(inputPath);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

}  // namespace

std::string picturePath(const std::string& imagePath, const std::string& inputPath) {
    return imagePath + baseNameOf(inputPath) + ".bmp";
}

ScreenshotOutcome saveScreenshot(MainWindowView& view, const Platform& platform, const std::string& imagePath,
                                 const std::string& inputPath) {
    if (inputPath.empty()) {
        view.Text4 = "no input file";
        return ScreenshotOutcome::NoInputFile;
    }
    showScreenshotControls(view, platform, false);
    platform.events->runPendingEvents();  // the window is drawn without the two controls

    const std::string bmpPath = picturePath(imagePath, inputPath);
    if (!platform.screen->copyClientAreaToCanvas() || !platform.screen->saveCanvasAsBmp(bmpPath)) {
        showScreenshotControls(view, platform, true);
        view.Text4 = bmpPath + " could not be saved";
        return ScreenshotOutcome::NotSaved;
    }
    view.Text4 = bmpPath + " saved";
    showScreenshotControls(view, platform, true);

    // The converter gets the path as one argument, with no shell in between, so
    // blanks and shell characters in it are passed as they stand.
    const std::vector<std::string> arguments = {"-out", "png", "-transpcolor", "240", "240", "240",
                                                "-colors", "256", "-quiet", "-D", bmpPath};
    if (!platform.programs->startDetached(CONVERTER, arguments)) {
        platform.messages->showInformation("nconvert.exe not found", "Error");
        return ScreenshotOutcome::SavedNotConverted;
    }
    const std::string pngPath = bmpPath.substr(0, bmpPath.size() - 3) + "png";
    view.Text4 = pngPath + " converted and saved";
    return ScreenshotOutcome::SavedAndConverted;
}

}  // namespace skarna
