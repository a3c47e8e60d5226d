#include "export/ScreenshotSaver.h"

#include <cstdio>
#include <sys/stat.h>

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

bool isFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// The BMP path, moved off the capture files: neither the BMP nor the PNG beside
// it may name one ("-screenshot" is added to the name as often as needed).
std::string pictureAvoidingInputs(std::string bmpPath, std::vector<std::string> inputs, const std::string& inputPath) {
    inputs.push_back(inputPath);
    const auto isInput = [&inputs](const std::string& path) {
        for (const std::string& input : inputs)
            if (sameFile(path, input)) return true;
        return false;
    };
    while (isInput(bmpPath) || isInput(withExtension(bmpPath, "png")))
        bmpPath.insert(bmpPath.size() - 4, "-screenshot");
    return bmpPath;
}

}  // namespace

std::string picturePath(const std::string& imagePath, const std::string& inputPath) {
    return imagePath + baseNameOf(inputPath) + ".bmp";
}

std::string picturePath(const std::string& imagePath, const ExportTarget& target) {
    if (target.serverFolder) return imagePath + serverExportName(target.inputPath) + ".bmp";
    return picturePath(imagePath, target.inputPath);
}

ScreenshotOutcome saveScreenshot(MainWindowView& view, const Platform& platform, const std::string& imagePath,
                                 const ExportTarget& target) {
    const std::string& inputPath = target.inputPath;
    if (inputPath.empty()) {
        view.Text4 = "no input file";
        return ScreenshotOutcome::NoInputFile;
    }
    showScreenshotControls(view, platform, false);
    platform.events->runPendingEvents();  // the window is drawn without the two controls

    const std::string bmpPath = pictureAvoidingInputs(picturePath(imagePath, target), target.batchInputs, inputPath);
    if (!platform.screen->copyClientAreaToCanvas() || !platform.screen->saveCanvasAsBmp(bmpPath)) {
        showScreenshotControls(view, platform, true);
        view.Text4 = bmpPath + " could not be saved";
        return ScreenshotOutcome::NotSaved;
    }
    view.Text4 = bmpPath + " saved";
    showScreenshotControls(view, platform, true);

    // The converter gets the path as one argument, with no shell in between, so
    // blanks and shell characters in it are passed as they stand.
    const std::string pngPath = withExtension(bmpPath, "png");
    std::remove(pngPath.c_str());  // a PNG of an earlier screenshot must not pass for this one
    const std::vector<std::string> arguments = {"-out", "png", "-transpcolor", "240", "240", "240",
                                                "-colors", "256", "-quiet", "-D", bmpPath};
    const auto converted = platform.programs->runToEnd(CONVERTER, arguments);
    if (converted == ProgramStarter::Outcome::Finished && isFile(pngPath)) {
        view.Text4 = pngPath + " converted and saved";
        return ScreenshotOutcome::SavedAndConverted;
    }
    const std::string why = converted == ProgramStarter::Outcome::NotFound
                                ? std::string(CONVERTER) + " is not installed"
                                : std::string(CONVERTER) + " wrote no PNG";
    if (platform.screen->saveCanvasAsPng(pngPath)) {
        view.Text4 = pngPath + " saved (" + why + "; the PNG was written without it)";
        return ScreenshotOutcome::SavedAndConverted;
    }
    view.Text4 = bmpPath + " saved; " + why + " and " + pngPath + " could not be written";
    return ScreenshotOutcome::SavedNotConverted;
}

}  // namespace skarna
