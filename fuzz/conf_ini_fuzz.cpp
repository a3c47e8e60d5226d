// Any bytes as conf.ini: read into the settings, which then name a screenshot.
#include <memory>

#include "app/DecoderSession.h"
#include "app/Startup.h"
#include "export/ScreenshotSaver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const auto session = std::make_unique<skarna::DecoderSession>();
    session->config = {};
    skarna::loadConfigText(*session, {reinterpret_cast<const char*>(data), size});
    const std::string path = skarna::picturePath(session->config.imagePath, "/captures/pass.kss");
    return path.empty() ? 1 : 0;
}
