#pragma once

#include <string>
#include <sys/types.h>

#include "export/CsvLines.h"
#include "export/TextEncoding.h"

namespace skarna {

class TelemetryStore;
struct ChannelPanel;

// The CSV export of a live pass, grown a line at a time as beacon records are
// stored. Unlike an export written at once, the file is written directly, not
// through a temporary file: each line goes to the system with one write as soon
// as its record is stored, so a crash of the program loses nothing stored, and
// sync() makes the lines written so far survive a power loss. Its lines are
// those of writeCsvExport, so that when the pass ends the file is byte for byte
// the export of the same records.
class GrowingCsvExport {
public:
    // Opens the path (a regular file is created when missing; a FIFO, a
    // terminal or standard output is written as it stands). The header goes
    // with the first record's line, which is also when an earlier regular
    // file of the name is emptied: a pass without records leaves it as it was.
    GrowingCsvExport(const std::string& path, const ChannelPanel& panel, TextEncoding encoding);
    ~GrowingCsvExport();
    GrowingCsvExport(const GrowingCsvExport&) = delete;
    GrowingCsvExport& operator=(const GrowingCsvExport&) = delete;

    // Writes the lines of the beacon records stored since the last call, one
    // write per line. After a failing write nothing more is written, and a
    // regular file is cut back to its last whole line, so that it holds
    // linesWritten() records and nothing after them (a FIFO or a terminal
    // keeps what it was given).
    void writeNewLines(const TelemetryStore& store, char decimalSeparator);
    // Waits until the lines written so far are on the disk (a regular file only).
    bool sync();
    // Closes the file; false when any write, sync or the close failed. A
    // regular file that the export created and never wrote a line into is
    // removed; what is not a regular file gets at least the header.
    bool close();
    // Whether the export goes into a regular file (not a FIFO, a terminal or
    // standard output).
    bool writesARegularFile() const { return syncs_; }

    bool failed() const { return !failure_.empty(); }
    // Why the file could not be written ("No space left on device").
    const std::string& failureReason() const { return failure_; }
    // The file written: the end of any symbolic links of the path.
    const std::string& path() const { return path_; }
    // The records whose lines the file holds.
    int linesWritten() const { return linesWritten_; }

private:
    bool writeHeader();
    void writeAll(const std::string& text);
    void fail(int error);
    void cutBackToWholeLines();

    std::string path_;
    TextEncoding encoding_;
    int descriptor_ = -1;
    bool ownsDescriptor_ = false;
    bool syncs_ = false;  // a regular file, which a power loss could cut short
    bool created_ = false;  // the regular file did not exist before
    bool headerWritten_ = false;
    std::string header_;
    FramePartners partners_;
    int linesWritten_ = 0;
    off_t wholeLength_ = 0;  // the bytes of the header and the lines written whole
    std::string line_;
    std::string failure_;
};

}  // namespace skarna
