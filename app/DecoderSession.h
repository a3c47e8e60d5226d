#pragma once

#include <optional>
#include <string>

#include "app/AppConfig.h"
#include "core/Platform.h"
#include "decode/TelemetryCore.h"
#include "export/ExportFile.h"
#include "viewer/MainWindowView.h"
#include "viewer/Viewer.h"

namespace skarna {

// The one owner of everything that outlives a window event: the store, the frame
// buffer, the Debug echo and the section listing (in core), the window's display
// state, the settings, the capture file being read and the platform. It is
// created when the program starts and lives until it ends; the layers below
// are handed the parts they use.
struct DecoderSession {
    TelemetryCore core;
    MainWindowView view;
    AppConfig config;
    DisplaySettings display;
    TextEncoding exportEncoding = TextEncoding::Latin1;  // how the report and the export write their texts
    std::string inputPath;  // the capture file being read, or read last; a KISS server's address after a pass from it
    std::string openFolder;  // where the Open dialogs start before any capture file was read
    std::string homeFolder;  // the user's home folder
    // The KISS server read last and the folder its exports go into.
    struct ServerInput {
        std::string address;
        std::string exportFolder;
    };
    std::optional<ServerInput> server;
    Platform platform;
    bool loading = false;   // a batch of capture files is being read
    // Whether an export to a FIFO that nobody reads waits for its reader (the
    // command line) or is refused (the window, which must go on answering).
    FifoWithoutReader fifoWithoutReader = FifoWithoutReader::Wait;

    DecoderSession();
    DecoderSession(const DecoderSession&) = delete;
    DecoderSession& operator=(const DecoderSession&) = delete;

    // The record browser's and the charts' view of the session.
    Viewer viewer() { return {core.store, view, display, *platform.events, *platform.keys}; }
    // Where an export of the session goes: beside the capture file read last,
    // never over a capture file of the batch; after a pass from a KISS server,
    // into the server's export folder, named after the server.
    ExportTarget exportTarget(const std::optional<std::string>& requestedPath = std::nullopt) const;
    // A pass from a KISS server begins to be read: inputPath becomes its
    // address. Its exports go into the folder of the capture file read last
    // (of this run, else of an earlier one: openFolder), else into the home
    // folder; a server that follows a server keeps that folder.
    void beginServerInput(const std::string& address);
    bool inputIsServer() const { return server && inputPath == server->address; }
    // Where a dialog choosing capture files starts: the folder of the capture
    // read last (after a pass from a server, its export folder), before any
    // the folder of an earlier run (openFolder).
    std::string captureDialogFolder() const;
};

// What a load (a batch of files, a live pass, an archive's period) starts
// from, as a program just started does: a frame buffer without a time or
// bytes, so that frames read before their capture's first time frame, or
// shorter than a whole frame, carry nothing of data read before, and no
// text message of an earlier record on view. Within a load they still carry
// what the frames before them left.
void startFromScratch(DecoderSession& session);

}  // namespace skarna
