// Any bytes as a KISS capture file: read, browsed and exported without a crash.
#include "FuzzSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skarna::fuzz::loadBrowseAndExport(skarna::CaptureKind::Kiss,
                                      {reinterpret_cast<const char*>(data), size});
    return 0;
}
