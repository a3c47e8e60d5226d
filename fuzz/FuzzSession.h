#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

#include "intake/CaptureBatchLoader.h"

namespace skarna::fuzz {

// Loads the bytes as one capture file of the kind through the batch loader (the
// same path as File > Open), then browses every group and writes both exports
// into a private folder, as a user would after a load.
void loadBrowseAndExport(CaptureKind kind, std::string_view bytes);

}  // namespace skarna::fuzz
