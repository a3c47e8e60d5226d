#pragma once

#include <optional>
#include <string>

namespace skarna::cli {

// What a summary calls standard input, the FILE "-".
inline constexpr const char* STANDARD_INPUT_NAME = "(standard input)";

// Standard input as a file the readers can open by a path: standard input
// itself when it is a regular file, else a copy of all of it in a temporary
// file that has no name in any folder (only the open descriptor keeps it, so
// nothing is left behind however the program ends).
class StandardInputFile {
public:
    StandardInputFile() = default;
    ~StandardInputFile();
    StandardInputFile(const StandardInputFile&) = delete;
    StandardInputFile& operator=(const StandardInputFile&) = delete;

    // Reads standard input through; false, with the reason, when it cannot.
    bool open();
    // The path to read it by ("/proc/self/fd/N").
    const std::string& path() const { return path_; }
    const std::string& failure() const { return failure_; }

private:
    int copy_ = -1;
    std::string path_;
    std::string failure_;
};

}  // namespace skarna::cli
