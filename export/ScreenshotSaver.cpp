#include "export/ScreenshotSaver.h"

#include <cstdio>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "core/Platform.h"
#include "core/UserOwnedFiles.h"
#include "export/ExportFile.h"
#include "viewer/MainWindowView.h"

namespace skarna {
namespace {

constexpr const char* CONVERTER = "nconvert";

void showScreenshotControls(MainWindowView& view, const Platform& platform, bool shown) {
    view.Check1Visible = shown;
    view.Command1Visible = shown;
    platform.view->refreshView();
}

std::string baseNameOf(const std::string& inputPath) {
    const std::string name = fileNameOf(inputPath);
    const std::size_t dot = name.rfind('.');
    return dot == std::string::npos ? name : name.substr(0, dot);
}

// What tells one file at a path from another, or a file from its own earlier
// state: none when nothing is there.
struct FileState {
    bool exists = false;
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    timespec modified{};
    bool operator==(const FileState& other) const {
        return exists == other.exists && device == other.device && inode == other.inode && size == other.size &&
               modified.tv_sec == other.modified.tv_sec && modified.tv_nsec == other.modified.tv_nsec;
    }
};

FileState fileStateOf(const std::string& path) {
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return {};
    return {true, info.st_dev, info.st_ino, info.st_size, info.st_mtim};
}

// An earlier picture moved aside under a hidden name in its folder while a new
// one is made: it cannot pass for the new one, and it comes back unless a new
// one took its place.
class EarlierPicture {
public:
    explicit EarlierPicture(std::string path) : path_(std::move(path)) {
        if (!fileStateOf(path_).exists) return;
        aside_ = hiddenBeside(path_, ".earlier-" + std::to_string(::getpid()));
        if (std::rename(path_.c_str(), aside_.c_str()) != 0) aside_.clear();
    }
    ~EarlierPicture() {
        if (!aside_.empty()) std::rename(aside_.c_str(), path_.c_str());
    }
    EarlierPicture(const EarlierPicture&) = delete;
    EarlierPicture& operator=(const EarlierPicture&) = delete;
    // A new picture is in place: the earlier one goes.
    void replaced() {
        if (!aside_.empty()) std::remove(aside_.c_str());
        aside_.clear();
    }

private:
    std::string path_;
    std::string aside_;
};

// Writes the canvas's picture to `path` as the exports are written: an earlier
// picture is replaced only by a complete one. Returns why it failed, or nothing.
std::optional<std::string> writePicture(const Platform& platform, const std::string& path, ScreenCapture::ImageFormat format,
                                        FifoWithoutReader fifoWithoutReader) {
    const std::string bytes = platform.screen->canvasImage(format);
    if (bytes.empty()) return "the picture could not be made";
    ReplacingFile file(path, TextEncoding::Latin1, fifoWithoutReader);
    file.writeEncoded(bytes);
    if (file.commit()) {
        handToOwnerOfFolder({path});  // root's picture in a user's folder is the user's
        return std::nullopt;
    }
    return file.failureReason().empty() ? "the file could not be written" : file.failureReason();
}

// The BMP path, moved off the capture files: neither the BMP nor the PNG beside
// it may name one ("-screenshot" is added to the name as often as needed).
std::string pictureAvoidingInputs(std::string bmpPath, std::vector<std::string> inputs, const std::string& inputPath) {
    inputs.push_back(inputPath);
    const auto isInput = [&inputs](const std::string& path) {
        for (const std::string& input : inputs)
            if (sameFile(path, input)) return true;
        return false;
    };
    while (isInput(bmpPath) || isInput(withExtension(bmpPath, "png")))
        bmpPath.insert(bmpPath.size() - 4, "-screenshot");
    return bmpPath;
}

}  // namespace

std::string picturePath(const std::string& imagePath, const std::string& inputPath) {
    return imagePath + baseNameOf(inputPath) + ".bmp";
}

std::string picturePath(const std::string& imagePath, const ExportTarget& target) {
    if (target.serverFolder) return imagePath + serverExportName(target.inputPath) + ".bmp";
    return picturePath(imagePath, target.inputPath);
}

ScreenshotOutcome saveScreenshot(MainWindowView& view, const Platform& platform, const std::string& imagePath,
                                 const ExportTarget& target) {
    const std::string& inputPath = target.inputPath;
    if (inputPath.empty()) {
        view.Text4 = "no input file";
        return ScreenshotOutcome::NoInputFile;
    }
    showScreenshotControls(view, platform, false);
    platform.events->runPendingEvents();  // the window is drawn without the two controls

    const std::string bmpPath = pictureAvoidingInputs(picturePath(imagePath, target), target.batchInputs, inputPath);
    const std::optional<std::string> bmpFailure =
        platform.screen->copyClientAreaToCanvas() ? writePicture(platform, bmpPath, ScreenCapture::ImageFormat::Bmp, target.fifoWithoutReader)
                                                  : "the window could not be copied";
    if (bmpFailure) {
        showScreenshotControls(view, platform, true);
        view.Text4 = bmpPath + " could not be saved: " + *bmpFailure;
        return ScreenshotOutcome::NotSaved;
    }
    view.Text4 = bmpPath + " saved";
    showScreenshotControls(view, platform, true);

    // The converter gets the path as one argument, with no shell in between, so
    // blanks and shell characters in it are passed as they stand. A PNG of an
    // earlier screenshot must not pass for this one (it is set aside while the
    // converter runs, and where it cannot be, it counts only when changed), nor
    // be lost when no new one comes.
    const std::string pngPath = withExtension(bmpPath, "png");
    EarlierPicture earlier(pngPath);
    const FileState before = fileStateOf(pngPath);
    const std::vector<std::string> arguments = {"-out", "png", "-transpcolor", "240", "240", "240",
                                                "-colors", "256", "-quiet", "-D", bmpPath};
    const auto converted = platform.programs->runToEnd(CONVERTER, arguments);
    const FileState png = fileStateOf(pngPath);
    if (converted == ProgramStarter::Outcome::Finished && png.exists && !(png == before)) {
        earlier.replaced();
        handToOwnerOfFolder({pngPath});
        view.Text4 = pngPath + " converted and saved";
        return ScreenshotOutcome::SavedAndConverted;
    }
    const std::string why = converted == ProgramStarter::Outcome::NotFound
                                ? std::string(CONVERTER) + " is not installed"
                                : std::string(CONVERTER) + " wrote no PNG";
    const std::optional<std::string> pngFailure = writePicture(platform, pngPath, ScreenCapture::ImageFormat::Png, target.fifoWithoutReader);
    if (!pngFailure) {
        earlier.replaced();
        view.Text4 = pngPath + " saved (" + why + "; the PNG was written without it)";
        return ScreenshotOutcome::SavedAndConverted;
    }
    view.Text4 = bmpPath + " saved; " + why + " and " + pngPath + " could not be written: " + *pngFailure;
    return ScreenshotOutcome::SavedNotConverted;
}

}  // namespace skarna
