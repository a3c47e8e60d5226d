#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace skarna {

struct DecoderSession;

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

// Where an export of the session goes: the requested path, or by default the
// capture file's path with the extension, moved off any capture file of the
// batch. None when the export cannot start: while a batch loads (refused), or
// before any capture file was read (Text4 then says "no input file").
std::optional<std::string> exportPathFor(DecoderSession& session, const std::optional<std::string>& requestedPath,
                                         const std::string& extension);
// Commits the file and says in Text4 whether it was written.
bool finishExport(DecoderSession& session, ReplacingFile& file, const std::string& path);

}  // namespace skarna
