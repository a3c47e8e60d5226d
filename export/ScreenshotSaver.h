#pragma once

#include <string>

namespace skarna {

struct MainWindowView;
struct Platform;

enum class ScreenshotOutcome { NoInputFile, NotSaved, SavedNotConverted, SavedAndConverted };

// The screenshot button: copies the client area into the canvas, saves it as
// BMP named after the capture file into the image folder and starts the
// converter nconvert. Check1 and Command1 are left out of the picture; the
// status line Text4 says what happened.
ScreenshotOutcome saveScreenshot(MainWindowView& view, const Platform& platform, const std::string& imagePath,
                                 const std::string& inputPath);

// imagePath, the capture file's name without its extension, and ".bmp".
std::string picturePath(const std::string& imagePath, const std::string& inputPath);

}  // namespace skarna
