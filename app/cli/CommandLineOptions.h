#pragma once

#include <optional>
#include <string>
#include <vector>

#include "app/ServerAddress.h"
#include "intake/CaptureKind.h"

namespace skarna::cli {

// The name that stands for standard input among the files and for standard
// output as an output's PATH.
inline constexpr const char* STANDARD_STREAM = "-";

struct Show {
    int channel;
    int position;
};

// An output asked for: its PATH, or none for the default beside the capture
// file read last.
struct OutputRequest {
    bool wanted = false;
    std::optional<std::string> path;
    bool pathWasSeparateWord = false;  // "--csv PATH" rather than "--csv=PATH"
};

// What the command line asks for.
struct Options {
    enum class Action { Decode, Help, Version };
    Action action = Action::Decode;
    std::optional<CaptureKind> kind;
    OutputRequest csv;
    OutputRequest tlm;
    std::vector<Show> shows;
    std::optional<char> decimalSeparator;  // none: the locale's
    bool utf8 = false;
    // The mission archive: with FILEs, they are imported into it; without, a
    // period of it (--from, --to, each open when not given) is decoded.
    std::optional<std::string> archive;
    std::optional<std::string> from;
    std::optional<std::string> to;
    std::optional<std::string> influx;  // the period as InfluxDB line protocol; "-" standard output
    std::optional<std::string> backup;  // a copy of the archive as committed now, a new file
    std::optional<ServerAddress> connect;  // --connect: decode what this KISS server sends
    bool reconnect = false;
    bool follow = false;  // --follow: keep reading what is appended to the last FILE
    bool quiet = false;   // no line per frame while live
    std::vector<std::string> files;

    // Frames are decoded as they arrive, from a server or a growing file.
    bool live() const { return connect.has_value() || follow; }
};

struct UsageError {
    std::string text;
};

// The options and files of the command line; throws UsageError for an option
// it does not know or a value it cannot take.
Options parseCommandLine(int argc, const char* const* argv);

// --help: the usage line, one entry per option of the table, and what the
// exit status means.
std::string usageText();

}  // namespace skarna::cli
