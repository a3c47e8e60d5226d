#pragma once

#include <string>

namespace skarna {

struct DecoderSession;
class CaptureReader;

// File > "Open Kiss File": resets the panel, the counts and the section listing,
// asks for files and loads them with the KISS capture reader.
void openKissFiles(DecoderSession& session);
// File > "Open SatNOGS CSV": resets the counts, asks for files and loads them
// with the SatNOGS CSV reader.
void openCsvFiles(DecoderSession& session);
// Reads every entry of List3 in order with the reader, showing the data after each file.
void loadFileList(DecoderSession& session, CaptureReader& reader);
// What the window shows after each capture file: channel 5 selected and its record shown.
void refreshAfterLoad(DecoderSession& session);

}  // namespace skarna
