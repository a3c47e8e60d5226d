/*
 * Supplies the do-nothing defaults. A single NoPlatform object implements all eight interfaces.
 * Each Platform starts with every member pointing at that shared object, so no member is null.
 */
#include "core/Platform.h"

namespace skarna {
namespace {

class NoPlatform final : public EventPump,
                         public MessageBoxes,
                         public FileOpenDialog,
                         public KeyStateQuery,
                         public PointerControl,
                         public ScreenCapture,
                         public ProgramStarter,
                         public ViewRefresh {
public:
    void runPendingEvents() override {}
    void showInformation(const std::string&, const std::string&) override {}
    // Without a user to ask, the answer is Yes. hasUserToAsk returning false tells callers there
    // is nothing to find out first.
    bool askYesNo(const std::string&, const std::string&) override { return true; }
    bool hasUserToAsk() const override { return false; }
    std::optional<std::vector<std::string>> chooseFiles(const FileOpenRequest&) override { return std::nullopt; }
    ModifierKeys newlyPressedKeys() override { return {}; }
    void setBusyPointer(bool) override {}
    // Nothing can be copied, and canvasImage gives empty bytes, so no image is made.
    bool copyClientAreaToCanvas() override { return false; }
    std::string canvasImage(ImageFormat) override { return {}; }
    // Every program reads as not installed.
    Outcome runToEnd(const std::string&, const std::vector<std::string>&) override { return Outcome::NotFound; }
    void refreshView() override {}
};

NoPlatform& noPlatform() {
    // A function-local static is made on first call, so it exists before any Platform points at it
    // and lasts until the program ends.
    static NoPlatform instance;
    return instance;
}

}  // namespace

Platform::Platform()
    : events(&noPlatform()), messages(&noPlatform()), fileDialog(&noPlatform()), keys(&noPlatform()),
      pointer(&noPlatform()), screen(&noPlatform()), programs(&noPlatform()), view(&noPlatform()) {}

}  // namespace skarna
