#pragma once

#include <optional>
#include <string>

namespace skarna {

// The settings read from conf.ini at start-up.
struct AppConfig {
    std::string imagePath;                   // leading part of screenshot paths; no separator is added after it
    std::optional<bool> screenshotButton;    // unset: Command1 keeps the visibility the window gives it
};

}  // namespace skarna
