#include "export/ScreenshotSaver.h"

#include <vector>

#include "app/DecoderSession.h"
#include "export/ExportFile.h"

namespace skarna {
namespace {

constexpr const char* CONVERTER = "nconvert";

// Check1 and Command1 are left out of the picture.
void showScreenshotControls(DecoderSession& session, bool shown) {
    session.view.Check1Visible = shown;
    session.view.Command1Visible = shown;
    session.platform.view->refreshView();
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

void saveScreenshot(DecoderSession& session) {
    if (session.inputPath.empty()) {
        session.view.Text4 = "no input file";
        return;
    }
    showScreenshotControls(session, false);
    session.platform.events->runPendingEvents();  // the window is drawn without the two controls

    const std::string bmpPath = picturePath(session.config.imagePath, session.inputPath);
    if (!session.platform.screen->copyClientAreaToCanvas() || !session.platform.screen->saveCanvasAsBmp(bmpPath)) {
        showScreenshotControls(session, true);
        session.view.Text4 = bmpPath + " could not be saved";
        return;
    }
    session.view.Text4 = bmpPath + " saved";
    showScreenshotControls(session, true);

    // The converter gets the path as one argument, with no shell in between, so
    // blanks and shell characters in it are passed as they stand.
    const std::vector<std::string> arguments = {"-out", "png", "-transpcolor", "240", "240", "240",
                                                "-colors", "256", "-quiet", "-D", bmpPath};
    if (!session.platform.programs->startDetached(CONVERTER, arguments)) {
        session.platform.messages->showInformation("nconvert.exe not found", "Error");
        return;
    }
    const std::string pngPath = bmpPath.substr(0, bmpPath.size() - 3) + "png";
    session.view.Text4 = pngPath + " converted and saved";
}

}  // namespace skarna
