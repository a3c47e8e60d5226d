#pragma once

#include <string>

namespace skarna {

// What became of an export.
struct ExportOutcome {
    enum class Result { Written, NoInputFile, Failed };
    Result result = Result::Failed;
    std::string path;  // the file written, or the one that could not be
    std::string reason;  // why it could not be ("Permission denied"); empty otherwise
    bool written() const { return result == Result::Written; }
};

// The status line's words for it: "<path> has been written", "<path> could not
// be written", or "no input file" when no capture file has been read yet.
std::string statusText(const ExportOutcome& outcome);

}  // namespace skarna
