#pragma once

#include <string>
#include <string_view>

#include "intake/CaptureReader.h"

namespace skarna {

struct TelemetryCore;

// Told of each line of a CSV export as it is read (the window shows the index in
// Text2 and lets pending events run); the command line leaves it empty.
class LineProgress {
public:
    virtual ~LineProgress() = default;
    virtual void lineRead(long long index) = 0;
};

// Reads SatNOGS CSV exports (*.csv): lines cut at CR LF and taken from the last
// to the first, the time from the first 19 characters, 272-byte frames decoded.
class SatnogsCsvReader final : public CaptureReader {
public:
    SatnogsCsvReader(TelemetryCore& core, LineProgress* progress = nullptr) : core_(core), progress_(progress) {}

    void readCaptureFile(const std::string& path) override;
    void readCaptureBytes(std::string_view bytes) override;

private:
    void takeLine(std::string_view line);

    TelemetryCore& core_;
    LineProgress* progress_;
};

// The number of a short hexadecimal text ("A5" gives 165, "7z" 7, "x1" 0); an
// optional "0x" or "&H" prefix; blanks, tabs and line feeds are dropped.
unsigned long long parseHexNumber(std::string_view text);

}  // namespace skarna
