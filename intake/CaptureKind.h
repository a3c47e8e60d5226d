#pragma once

#include <string>

namespace skarna {

enum class CaptureKind { Kiss, SatnogsCsv };

// By the file name: ".csv" (without regard to case) is a SatNOGS export,
// anything else a KISS capture.
CaptureKind captureKindOf(const std::string& path);

}  // namespace skarna
