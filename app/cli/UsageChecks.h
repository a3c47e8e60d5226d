#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "app/cli/CommandLineOptions.h"

namespace skarna::cli {

// What the command line asks for that cannot be done, found before anything is
// read or written; throws UsageError. Among them: no FILE; standard input
// named twice, with other FILEs or from a terminal; an output without PATH
// beside standard input; both outputs on standard output; two outputs whose
// PATHs name one file; a PATH that names a FILE being read or the archive
// (standard input and output by the files they are redirected from and into);
// and a PATH given as
// a separate word that names a capture file (as in "--csv pass.kss more.kss",
// which once meant "read pass.kss"); and for a live pass: FILEs beside
// --connect, an output without PATH beside --connect, standard input followed,
// --reconnect without --connect, --quiet without a live pass.
void checkUsage(const Options& options);

// Whether an output goes to standard output ("-", /dev/stdout, /dev/fd/1, ...).
bool writesToStandardOutput(const OutputRequest& output);
bool namesStandardOutput(const std::string& path);

// Whether two outputs would write one file: both replace the file at one
// place (also by two ways to it), or one replaces the file that standard
// output, named by the other, is redirected into. Devices and FIFOs take
// what each writes.
bool replaceTheSameFile(const std::string& a, const std::string& b);

// An output by its option and the path it writes ("-": standard output).
struct NamedOutput {
    const char* option;
    std::string path;
};
// The first two of the outputs that would write one file, if any.
std::optional<std::pair<NamedOutput, NamedOutput>> outputsWritingOneFile(std::vector<NamedOutput> outputs);

}  // namespace skarna::cli
