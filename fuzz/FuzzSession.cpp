#include "fuzz/FuzzSession.h"

#include <cstdlib>
#include <memory>
#include <string>

#include "app/DecoderSession.h"
#include "export/CsvExporter.h"
#include "export/TlmReportWriter.h"
#include "intake/KissCaptureReader.h"
#include "intake/SatnogsCsvReader.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/ChannelChart.h"
#include "viewer/RecordBrowser.h"

namespace skarna::fuzz {
namespace {

// Pushes the fuzzer's bytes into the reader of the kind, whatever path the
// batch loader asks for: a KISS capture from its start, an export from its end.
CaptureFileReading bytesReading(CaptureKind kind, TelemetryCore& core, std::string_view bytes) {
    if (kind == CaptureKind::Kiss) {
        return [&core, bytes](const std::string&) {
            KissCaptureReader reader(core);
            reader.push(bytes);
            return reader.finish();
        };
    }
    return [&core, bytes](const std::string&) {
        SatnogsCsvReader reader(core);
        reader.pushBackward(bytes);
        return reader.finishBackward();
    };
}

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
    // One channel of each display form and chart kind: beacon, EPS, both OBC sets, GNSS.
    const int channels[] = {5, 12, 45, 61, 94, 110, 123};
    for (const int channel : channels) {
        session.view.panel.rows[static_cast<std::size_t>(channel)].chosen = true;
        selectChannel(session, channel);
        session.view.HScroll1.position = session.view.HScroll1.maximum;
        onScroll(session);
    }
    session.view.Check1 = !session.view.Check1;
    drawChannel(session, session.selectedChannel);
    drawVectorChart(session, 93, 94, 95);
}

}  // namespace

void loadBrowseAndExport(CaptureKind kind, std::string_view bytes) {
    FuzzState& fuzz = state();
    DecoderSession& session = *fuzz.session;
    // The resets of a load command, without its dialog; the debug text is
    // emptied only to keep memory flat over millions of inputs.
    applyCatalogue(session.view.panel);
    for (ChannelRow& row : session.view.panel.rows) row.valueText.clear();
    session.core.store.resetCounts();
    session.core.sectionListing.lines.clear();
    session.core.debugEcho.text.clear();

    const std::string path = fuzz.folder + (kind == CaptureKind::Kiss ? "/capture.kss" : "/capture.csv");
    session.view.List3.clear();
    session.view.List3.add(path);
    loadFileList(session, bytesReading(kind, session.core, bytes));
    browse(session);
    writeTlmReport(session);
    writeCsvExport(session);
}

}  // namespace skarna::fuzz
