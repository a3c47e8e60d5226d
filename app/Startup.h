#pragma once

#include <string>

namespace skarna {

struct DecoderSession;

// What loading the main window does, before it is shown: the catalogue into the
// panel, imagePath set to the program's directory, conf.ini read.
void startUp(DecoderSession& session, const std::string& programDirectory);
// Reads programDirectory + "/conf.ini" into the session's AppConfig.
void loadConfig(DecoderSession& session, const std::string& programDirectory);

}  // namespace skarna
