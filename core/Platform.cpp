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
    FileDialogAnswer runOpenDialog(const FileDialogRequest&) override { return {}; }
    std::int16_t getAsyncKeyState(int) override { return 0; }
    void setBusyPointer(bool) override {}
    bool copyClientAreaToCanvas() override { return false; }
    bool saveCanvasAsBmp(const std::string&) override { return false; }
    bool startDetached(const std::string&, const std::vector<std::string>&) override { return false; }
    void refreshView() override {}
};

NoPlatform& noPlatform() {
    static NoPlatform instance;
    return instance;
}

}  // namespace

Platform::Platform()
    : events(&noPlatform()), messages(&noPlatform()), fileDialog(&noPlatform()), keys(&noPlatform()),
      pointer(&noPlatform()), screen(&noPlatform()), programs(&noPlatform()), view(&noPlatform()) {}

}  // namespace skarna
