/*
 * Builds a session's export target and dialog folders from its input state, and resets what a load
 * starts from. The constructor registers the subsystem decoders into core. exportTarget and
 * captureDialogFolder use inputIsServer to tell a KISS server from a file.
 */
#include "app/DecoderSession.h"

#include "core/FilePath.h"
#include "decode/SubsystemDecoders.h"
#include "viewer/RecordBrowser.h"

namespace skarna {

DecoderSession::DecoderSession() { registerSubsystemDecoders(core); }

ExportTarget DecoderSession::exportTarget(const std::optional<std::string>& requestedPath) const {
    ExportTarget target;
    target.inputPath = inputPath;
    target.batchInputs = view.List3.entries();
    target.requestedPath = requestedPath;
    target.encoding = exportEncoding;
    target.fifoWithoutReader = fifoWithoutReader;
    if (inputIsServer()) target.serverFolder = server->exportFolder;
    return target;
}

void DecoderSession::beginServerInput(const std::string& address) {
    std::string folder;
    // The folder is worked out from the old inputPath before the address replaces it below.
    if (inputIsServer()) {
        folder = server->exportFolder;
    } else if (!inputPath.empty()) {
        folder = folderOf(inputPath);
    } else {
        // openFolder is used unless it is empty, then homeFolder.
        folder = !openFolder.empty() ? openFolder : homeFolder;
    }
    server = ServerInput{address, folder};
    inputPath = address;
}

void startFromScratch(DecoderSession& session) {
    session.core.frameBuffer = FrameBuffer{};
    forgetMessage(session.view);
}

std::string DecoderSession::captureDialogFolder() const {
    if (inputPath.empty()) return openFolder;
    return inputIsServer() ? server->exportFolder : folderOf(inputPath);
}

}  // namespace skarna
