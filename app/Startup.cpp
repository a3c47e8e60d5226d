#include "app/Startup.h"

#include <cstdlib>
#include <unistd.h>

#include "app/DecoderSession.h"
#include "intake/FileBytes.h"
#include "viewer/ChannelCatalogue.h"

namespace skarna {
namespace {

std::string withClosingSlash(const std::string& directory) {
    if (!directory.empty() && directory.back() == '/') return directory;
    return directory + "/";
}

std::string_view trimBlanks(std::string_view text) {
    const auto blank = [](char c) { return c == ' ' || c == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    return text;
}

std::string upperCased(std::string_view text) {
    std::string upper(text);
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
    }
    return upper;
}

void takeSetting(DecoderSession& session, std::string_view line) {
    if (line.empty() || line.front() == '#') return;
    const std::size_t equals = line.find('=');
    if (equals == std::string_view::npos) return;
    const std::string key = upperCased(trimBlanks(line.substr(0, equals)));
    const std::string_view value = trimBlanks(line.substr(equals + 1));
    if (key == "IMAGE_PATH") {
        // Kept as written: the file systems here tell upper and lower case
        // apart. A leading "~/" is the home folder, as in a shell.
        const char* home = std::getenv("HOME");
        session.config.imagePath = value.starts_with("~/") && home && *home ? home + std::string(value.substr(1)) : std::string(value);
        session.config.picturesFolder.clear();  // the user's own folder is not made for them
    } else if (key == "SCREENSHOT") {
        const bool shown = upperCased(value) == "YES";
        session.config.screenshotButton = shown;
        session.view.Command1Visible = shown;
    }
}

// Where installed programs lie (/usr/..., /bin, /sbin, /opt/.../bin): a place
// for programs, not for pictures, even for root, who may write there; a build
// folder under /opt is none.
bool isInstalledProgramsFolder(const std::string& directory) {
    std::string folder = directory;
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    return folder == "/bin" || folder == "/sbin" || folder.starts_with("/usr/") ||
           (folder.starts_with("/opt/") && folder.ends_with("/bin"));
}

}  // namespace

void startUp(DecoderSession& session, const std::string& programDirectory, const std::string& userConfigFolder,
             const std::string& picturesFolder, const std::vector<std::string>& systemConfigFolders) {
    applyCatalogue(session.view.panel);
    // Pictures go beside the program where they may (a build folder), else where the user keeps pictures.
    const bool besideProgram = ::access(programDirectory.c_str(), W_OK) == 0 && !isInstalledProgramsFolder(programDirectory);
    if (besideProgram || picturesFolder.empty()) {
        session.config.imagePath = withClosingSlash(programDirectory);
    } else {
        session.config.imagePath = withClosingSlash(picturesFolder);
        session.config.picturesFolder = picturesFolder;
    }
    loadConfig(session, programDirectory);
    for (auto folder = systemConfigFolders.rbegin(); folder != systemConfigFolders.rend(); ++folder) loadConfig(session, *folder);
    // Read last, so that the user's own settings win over the program's and the system's.
    if (!userConfigFolder.empty()) loadConfig(session, userConfigFolder);
}

void loadConfig(DecoderSession& session, const std::string& programDirectory) {
    const auto text = readFileBytes(withClosingSlash(programDirectory) + "conf.ini");
    if (text) loadConfigText(session, *text);
}

void loadConfigText(DecoderSession& session, std::string_view text) {
    std::size_t start = 0;
    while (start < text.size()) {
        std::size_t end = text.find('\n', start);
        if (end == std::string_view::npos) end = text.size();
        std::string_view line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        takeSetting(session, line);
        start = end + 1;
    }
}

}  // namespace skarna
