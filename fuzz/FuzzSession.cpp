#include "FuzzSession.h"

#include <cstdlib>
#include <memory>
#include <string>

#include <cstdio>

#include "app/DecoderSession.h"
#include "app/ExportCommands.h"
#include "app/OpenCommands.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/ChannelChart.h"
#include "viewer/RecordBrowser.h"

namespace skarna::fuzz {
namespace {

struct FuzzState {
    std::unique_ptr<DecoderSession> session = std::make_unique<DecoderSession>();
    std::string folder;

    FuzzState() {
        // A memory file system keeps the exports' fsync cheap over millions of runs.
        char pattern[] = "/dev/shm/skarna-fuzz-XXXXXX";
        folder = mkdtemp(pattern) ? pattern : "/tmp";
        applyCatalogue(session->view.panel);
        session->core.debugEcho.Check3 = true;
        session->core.debugEcho.Check4 = true;
        session->core.debugEcho.Check5 = true;
    }
};

FuzzState& state() {
    static FuzzState instance;
    return instance;
}

void browse(DecoderSession& session) {
    const Viewer viewer = session.viewer();
    // One channel of each display form and chart kind: beacon, EPS, both OBC sets, GNSS.
    const int channels[] = {5, 12, 45, 61, 94, 110, 123};
    for (const int channel : channels) {
        session.view.panel.rows[static_cast<std::size_t>(channel)].chosen = true;
        selectChannel(viewer, channel);
        session.view.HScroll1.position = session.view.HScroll1.maximum;
        onScroll(viewer);
    }
    session.view.Check1 = !session.view.Check1;
    drawChannel(viewer, session.view.selectedChannel);
    drawVectorChart(viewer, 93, 94, 95);
}

}  // namespace

void loadBrowseAndExport(CaptureKind kind, std::string_view bytes) {
    FuzzState& fuzz = state();
    DecoderSession& session = *fuzz.session;
    // The debug text is emptied only to keep memory flat over millions of inputs.
    session.core.debugEcho.text.clear();

    const std::string path = fuzz.folder + (kind == CaptureKind::Kiss ? "/capture.kss" : "/capture.csv");
    if (std::FILE* file = std::fopen(path.c_str(), "wb")) {
        std::fwrite(bytes.data(), 1, bytes.size(), file);
        std::fclose(file);
    }
    loadCaptureFiles(session, kind, {path});
    browse(session);
    writeTlmCommand(session);
    writeCsvCommand(session);
}

}  // namespace skarna::fuzz
