#pragma once

#include <cstdio>
#include <memory>
#include <string>

#include "app/LivePass.h"
#include "export/GrowingCsvExport.h"

namespace skarna {
struct DecoderSession;
}

namespace skarna::cli {

// What skarna-decode makes of each frame of a live pass: the CSV export's
// line, written as the record is stored, and the monitor line on `monitor`
// (none with --quiet). A failing output is said once on stderr and the pass
// goes on: the records stay in the store for the report.
class LiveOutputs final : public LivePassObserver {
public:
    LiveOutputs(DecoderSession& session, std::FILE* monitor);

    // Starts the CSV export at the path: its header, then a line for every
    // record the store already holds. False, said on stderr, when it cannot
    // be; the pass then ends before it begins.
    bool startCsv(const std::string& path);
    // After each piece received: the lines written so far are made durable.
    void sync();
    // The pass has ended: the export is closed and said written, or why not.
    // True when it was written or not asked for.
    bool finishCsv(std::FILE* out);

    void frameDecoded(const LiveFrame& frame) override;
    void storeFull() override;

private:
    void reportCsvFailure();

    DecoderSession& session_;
    std::FILE* monitor_;
    std::unique_ptr<GrowingCsvExport> csv_;
    bool csvFailureSaid_ = false;
};

}  // namespace skarna::cli
