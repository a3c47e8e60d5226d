#include "intake/CaptureKind.h"

#include <algorithm>

namespace skarna {

CaptureKind captureKindOf(const std::string& path) {
    constexpr std::string_view CSV = ".csv";
    if (path.size() < CSV.size()) return CaptureKind::Kiss;
    const bool csv = std::equal(CSV.begin(), CSV.end(), path.end() - static_cast<std::ptrdiff_t>(CSV.size()),
                                [](char a, char b) { return a == (b >= 'A' && b <= 'Z' ? b - 'A' + 'a' : b); });
    return csv ? CaptureKind::SatnogsCsv : CaptureKind::Kiss;
}

}  // namespace skarna
