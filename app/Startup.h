#pragma once

#include <string>
#include <string_view>

namespace skarna {

struct DecoderSession;

// What loading the main window does, before it is shown: the catalogue into the
// panel, imagePath set to the program's directory (the pictures folder when
// the program's is not writable or is where installed programs lie: /usr/...,
// /opt/..., /bin, /sbin), then conf.ini read from the program's
// directory and from the user's configuration folder (~/.config/skarna), the
// user's file read last so that its settings win.
void startUp(DecoderSession& session, const std::string& programDirectory, const std::string& userConfigFolder = {},
             const std::string& picturesFolder = {});
// Reads programDirectory + "/conf.ini" into the session's AppConfig; a missing
// or unreadable file leaves the settings as they are.
void loadConfig(DecoderSession& session, const std::string& programDirectory);
// The same from the file's bytes: lines end at CR LF or LF; empty lines and
// lines starting with "#" are skipped; KEY = value, the key without regard to
// case. Any bytes are safe here.
void loadConfigText(DecoderSession& session, std::string_view text);

}  // namespace skarna
