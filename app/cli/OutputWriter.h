#pragma once

#include <cstdio>

namespace skarna::cli {

struct BatchRun;
struct Options;

// Writes the CSV export and then the TLM report, as asked, each saying on `out`
// that it has been written, or on stderr why it could not be. Nothing is
// written when no file could be read. True when every output asked for was written.
bool writeOutputs(std::FILE* out, const Options& options, BatchRun& run);

}  // namespace skarna::cli
