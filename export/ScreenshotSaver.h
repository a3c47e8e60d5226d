#pragma once

#include <string>

namespace skarna {

struct ExportTarget;
struct MainWindowView;
struct Platform;

enum class ScreenshotOutcome { NoInputFile, NotSaved, SavedNotConverted, SavedAndConverted };

// The screenshot button: copies the client area into the canvas, saves it as
// BMP named after the capture file into the image folder and has the converter
// nconvert turn it into PNG; where the converter is missing or writes nothing,
// the program writes the PNG itself. Check1 and Command1 are left out of the
// picture; the status line Text4 says what happened and where the picture is.
// No picture ever replaces a capture file of the batch (batchInputs).
// A pass from a KISS server gives the picture the server's export name.
ScreenshotOutcome saveScreenshot(MainWindowView& view, const Platform& platform, const std::string& imagePath,
                                 const ExportTarget& target);

// imagePath, the capture file's name without its extension, and ".bmp".
std::string picturePath(const std::string& imagePath, const std::string& inputPath);
// The same for an export target: a server's export name in place of the file's name.
std::string picturePath(const std::string& imagePath, const ExportTarget& target);

}  // namespace skarna
