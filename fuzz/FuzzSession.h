#pragma once

#include <string_view>

#include "intake/CaptureKind.h"

namespace skarna::fuzz {

// Loads the bytes as one capture file of the kind through the same batch load
// as File > Open, then browses every group and writes both exports into a
// private folder, as a user would after a load.
void loadBrowseAndExport(CaptureKind kind, std::string_view bytes);

}  // namespace skarna::fuzz
