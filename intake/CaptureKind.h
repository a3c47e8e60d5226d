#pragma once

#include <string>

namespace skarna {

// The two kinds of capture files, each with its own reader.
enum class CaptureKind { Kiss, SatnogsCsv };

// The kind a file's name suggests: a ".csv" ending (in any case) is a SatNOGS
// export, anything else a KISS capture.
CaptureKind captureKindOf(const std::string& path);

}  // namespace skarna
