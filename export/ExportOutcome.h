#pragma once

#include <string>

namespace skarna {

// What became of an export.
struct ExportOutcome {
    // NotWritten: the export was left out on purpose (reason says why), an
    // earlier file of the name kept as it was.
    enum class Result { Written, NoInputFile, Failed, NotWritten };
    Result result = Result::Failed;
    std::string path;  // the file written, or the one that could not be
    std::string reason;  // why it could not be ("Permission denied"); empty otherwise
    bool written() const { return result == Result::Written; }
};

// The status line's words for it: "<path> has been written", "<path> could not
// be written", "<path>: <reason>" when it was left out on purpose, or "no input
// file" when no capture file has been read yet.
std::string statusText(const ExportOutcome& outcome);

}  // namespace skarna
