#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarna {

// The capture file's name: the text after the last "/" (all of it when it holds none).
std::string fileNameOf(const std::string& path);
// The path with the extension of its file name replaced: the name's last "."
// and what follows it give way to "." + extension; a name without "." gets
// "." + extension appended. Directories are never touched.
std::string withExtension(const std::string& path, const std::string& extension);
// True when the two paths name the same existing file (or are the same text).
bool sameFile(const std::string& a, const std::string& b);
// An export never replaces a capture file of the batch: when the path names
// one of the inputs, "-export" is added to its file name before the extension
// (pass.csv gives pass-export.csv), as often as needed.
std::string avoidingInputs(std::string path, const std::vector<std::string>& inputs);

// Where an export goes and what it must never replace.
struct ExportTarget {
    std::string inputPath;                  // the capture file read last; empty before the first load
    std::vector<std::string> batchInputs;   // the capture files of the batch (List3)
    std::optional<std::string> requestedPath;  // the command line's explicit path
};

// The path of an export: the requested path, or by default the capture file's
// path with the extension, moved off any capture file of the batch. None before
// any capture file was read.
std::optional<std::string> exportPathFor(const ExportTarget& target, const std::string& extension);

// A file written in full or not at all: the bytes go to a temporary file in the
// target's folder, which replaces the target only when everything was written.
// A failure leaves an earlier file of the target's name as it was.
class ReplacingFile {
public:
    explicit ReplacingFile(std::string targetPath);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    void write(std::string_view bytes);
    // Closes the temporary file and renames it over the target; false when any
    // step failed (the temporary file is then removed).
    bool commit();

private:
    void discard();

    std::string targetPath_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;
    bool failed_ = false;
};

}  // namespace skarna
