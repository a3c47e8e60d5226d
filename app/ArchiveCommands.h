#pragma once

#include <cstdint>
#include <string>

#include "archive/ArchivePeriod.h"
#include "archive/ArchiveReader.h"

namespace skarna {

struct DecoderSession;

// What loading a period of the archive into the store gave.
struct ArchiveLoad {
    long long framesInPeriod = 0;  // frames whose earliest reception falls into the period
    long long framesDecoded = 0;   // of those, the ones decoded into the store (oldest or newest first)
    long long framesLeftOut = 0;   // of those, the ones beyond what the store holds
    long long decodingFailed = 0;
    long long framesNotStored = 0;  // decoded frames whose records did not fit (the store's count)
};

// Loads frames of the period into the session as a capture load does: the
// panel, the counts and the section listing reset, each frame decoded with
// its earliest reception's time (receptionTimeText), the data shown, the
// archive's path as the file read (exports go beside it, never over it). The
// store keeps CAPACITY records per table: of a longer period, the command line
// decodes the oldest frames and counts the rest as not stored, as any load
// does; the window decodes the newest and draws its charts from the archive.
// `frameIds` receives the archive's id of each frame decoded, in record order.
ArchiveLoad loadArchivePeriod(DecoderSession& session, ArchiveReader& reader, const std::string& archivePath,
                              const ArchivePeriod& period, PeriodEndKept kept, std::vector<std::int64_t>* frameIds = nullptr);

// One line on the receptions of a frame, for the status line:
// "3 receptions (pass.kss; satnogs.csv: Lindvik VHF, Ny Station), spread 1.500 s".
std::string receptionsText(const std::vector<Reception>& receptions);

}  // namespace skarna
