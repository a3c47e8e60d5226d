#pragma once

#include <string>

namespace skarna {

struct DecoderSession;

// The screenshot button: copies the client area into the canvas, saves it as
// BMP named after the capture file and starts the converter nconvert.
void saveScreenshot(DecoderSession& session);

// imagePath, the capture file's name without its extension, and ".bmp".
std::string picturePath(const std::string& imagePath, const std::string& inputPath);

}  // namespace skarna
