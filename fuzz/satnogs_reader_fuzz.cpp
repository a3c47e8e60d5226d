// Any bytes as a SatNOGS CSV export: read, browsed and exported without a crash.
#include "FuzzSession.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    skarna::fuzz::loadBrowseAndExport(skarna::CaptureKind::SatnogsCsv,
                                      {reinterpret_cast<const char*>(data), size});
    return 0;
}
