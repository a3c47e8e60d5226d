#pragma once

#include <optional>
#include <string>

namespace skarna {

// The settings read from conf.ini at start-up.
struct AppConfig {
    std::string imagePath;                   // leading part of screenshot paths; no separator is added after it
    // The user's pictures folder while screenshots go there by default: made
    // when the first one is saved, as a new account may not have it yet.
    std::string picturesFolder;
    std::optional<bool> screenshotButton;    // unset: Command1 keeps the visibility the window gives it
};

}  // namespace skarna
