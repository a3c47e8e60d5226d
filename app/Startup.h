#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace skarna {

struct DecoderSession;

// What loading the main window does, before it is shown: the catalogue into the
// panel, imagePath set to the program's directory (the pictures folder when
// the program's is not writable or is where installed programs lie: /usr/...,
// /bin, /sbin, /opt/.../bin), then conf.ini read from the program's directory,
// from the system's configuration folders (systemConfigFolders, the most
// important first: /etc/xdg/skarna) and from the user's configuration folder
// (~/.config/skarna), each file read later winning where it sets a key.
void startUp(DecoderSession& session, const std::string& programDirectory, const std::string& userConfigFolder = {},
             const std::string& picturesFolder = {}, const std::vector<std::string>& systemConfigFolders = {});
// Reads programDirectory + "/conf.ini" into the session's AppConfig; a missing
// or unreadable file leaves the settings as they are.
void loadConfig(DecoderSession& session, const std::string& programDirectory);
// The same from the file's bytes: lines end at CR LF or LF; empty lines and
// lines starting with "#" are skipped; KEY = value, the key without regard to
// case. Any bytes are safe here.
void loadConfigText(DecoderSession& session, std::string_view text);

}  // namespace skarna
