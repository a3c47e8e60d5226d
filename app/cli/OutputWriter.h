#pragma once

#include <cstdio>
#include <optional>
#include <string>

namespace skarna {
struct DecoderSession;
}

namespace skarna::cli {

struct BatchRun;
struct Options;
struct OutputRequest;

// Writes the CSV export and then the TLM report, as asked, each saying on `out`
// that it has been written, or on stderr why it could not be. Nothing is
// written when no file could be read. True when every output asked for was written.
bool writeOutputs(std::FILE* out, const Options& options, BatchRun& run);

// Whether the outputs asked for write files of their own, by the paths they
// take (a default beside the capture read last may be the PATH another
// output names); when not, says so on stderr and nothing may be written.
bool outputsApart(const Options& options, DecoderSession& session);

// The path an export is given: standard output ("-") by its name in /dev,
// which an export writes on the open descriptor; none for the default path.
std::optional<std::string> exportPathOf(const OutputRequest& output);

// The TLM report alone, as asked, at the end of a live pass (whose CSV export
// has grown during the pass). True when it was written or not asked for.
bool writeReport(std::FILE* out, const OutputRequest& tlm, DecoderSession& session);

}  // namespace skarna::cli
