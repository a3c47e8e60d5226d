#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "intake/CaptureKind.h"
#include "intake/ReadSummary.h"

namespace skarna {

struct TelemetryCore;

// One capture file of a batch and the reader it is read with.
struct BatchFile {
    std::string path;
    CaptureKind kind = CaptureKind::Kiss;
};

// The files with the reader of their kind: the one given, or by each file's name.
std::vector<BatchFile> batchFilesOf(const std::vector<std::string>& paths,
                                    std::optional<CaptureKind> kind = std::nullopt);

// What one file of a batch gave.
struct FileRead {
    BatchFile file;
    ReadSummary summary;
};

// What a whole batch gave: each file's summary in reading order, and their sum.
struct BatchSummary {
    std::vector<FileRead> files;
    ReadSummary total;
};

// What a batch tells its caller while it runs: the command line shows a
// progress line, the window its status line and the data read so far.
class BatchObserver {
public:
    virtual ~BatchObserver() = default;
    // Before file `index` (0-based) of `count` is read.
    virtual void startingFile(std::size_t index, std::size_t count, const BatchFile& file) = 0;
    // After it has been read (also when it could not be).
    virtual void fileRead(std::size_t index, std::size_t count, const FileRead& read) = 0;
    // The index, counted from the top of the file, of the SatNOGS line about to be read.
    virtual void lineRead(long long index) = 0;
    // Whether lineRead is wanted: the line indices of a SatNOGS export cost a
    // second pass over the file, which counts its lines first.
    virtual bool followsLines() const { return true; }
};

// Reads the files one after another into the store, each with its reader. A
// file that cannot be read gives no frames and the batch goes on; an
// unexpected failure of the loop itself ends the batch at that file.
BatchSummary loadBatch(TelemetryCore& core, const std::vector<BatchFile>& files, BatchObserver& observer);

}  // namespace skarna
