#pragma once

#include <string>

#include "intake/CaptureKind.h"
#include "intake/ReadSummary.h"

namespace skarna {

class ArchiveWriter;
class StopSignalHold;

// What importing one capture file into the archive gave.
struct ImportSummary {
    ReadSummary read;               // what the reader found in the file
    long long frames = 0;           // telemetry frames with a usable time
    long long newFrames = 0;        // of those, frames the archive did not hold
    long long alreadyArchived = 0;  // of those, frames it held already (from any source, or earlier in this file)
    long long newReceptions = 0;    // receptions added (0 when the file was imported before)
    // Telemetry frames whose time text names no time (a KISS capture whose
    // first frames come before any time frame, a line with a damaged time):
    // they are not archived, since the archive orders frames by time.
    long long withoutTime = 0;
    std::string failure;  // why the archive could not be written; empty when it was
};

// Imports a capture file in one transaction: its telemetry frames, each with
// its reception (the time its time text names, the file's name as the source,
// the station the line names in a SatNOGS export). The frames are read
// without being decoded. Nothing of the file is committed when the archive
// cannot be written. A holdFromCommit is held from the start of the commit
// (or of the rollback) on, so that a stop signal cannot fall between the
// file's outcome and what the caller says of it; the caller releases it.
ImportSummary importCaptureFile(ArchiveWriter& writer, const std::string& path, CaptureKind kind,
                                StopSignalHold* holdFromCommit = nullptr);

// The name a file is archived under as a source: its name without the folder,
// so that importing it again from another folder adds nothing.
std::string sourceNameOf(const std::string& path);

}  // namespace skarna
