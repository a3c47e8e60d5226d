/*
 * Judges a capture's kind by its name alone: the path's last four characters, each lowered, must
 * equal ".csv", so "pass.CSV" is a SatNOGS export.
 */
#include "intake/CaptureKind.h"

#include <cctype>
#include <string_view>

namespace skarna {

CaptureKind captureKindOf(const std::string& path) {
    constexpr std::string_view CSV_ENDING = ".csv";
    // A path shorter than ".csv", such as "csv", cannot end with it and counts as KISS.
    if (path.size() < CSV_ENDING.size()) return CaptureKind::Kiss;
    const std::string_view ending = std::string_view(path).substr(path.size() - CSV_ENDING.size());
    for (std::size_t i = 0; i < CSV_ENDING.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(ending[i])) != CSV_ENDING[i]) return CaptureKind::Kiss;
    }
    return CaptureKind::SatnogsCsv;
}

}  // namespace skarna
