#pragma once

#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/FilePath.h"
#include "core/UnfinishedWork.h"
#include "export/OutputDestination.h"
#include "export/TextEncoding.h"

namespace skarna {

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

// The name of the exports of a pass from a KISS server, before their
// extension: its address with the ":" before the port made "_"
// ("127.0.0.1:8100" gives "127.0.0.1_8100", "[::1]:8100" "[::1]_8100").
std::string serverExportName(const std::string& address);

// What writing to a FIFO that no program reads does: the command line waits
// for its reader, as any program writing to it would; the window, which must
// go on answering, says that nobody reads it, and gives up a reader that
// takes nothing for 5 s (a reader that goes away fails the write; the window
// ignores SIGPIPE).
enum class FifoWithoutReader { Wait, Refuse };

// Where an export goes and what it must never replace.
struct ExportTarget {
    std::string inputPath;                  // the capture file read last; empty before the first load
    std::vector<std::string> batchInputs;   // the capture files of the batch (List3)
    std::optional<std::string> requestedPath;  // the command line's explicit path
    TextEncoding encoding = TextEncoding::Latin1;
    // Set when inputPath is the address of a KISS server, which has no folder:
    // the folder its exports go into, named after the server.
    std::optional<std::string> serverFolder;
    FifoWithoutReader fifoWithoutReader = FifoWithoutReader::Wait;
};

// The path of an export: the requested path, or by default the capture file's
// path with the extension (a server's: its folder and export name with the
// extension), moved off any capture file of the batch. None before any capture
// file was read.
std::optional<std::string> exportPathFor(const ExportTarget& target, const std::string& extension);

// An output file. A regular file (or a new one) is written in full or not at
// all: the bytes go to a temporary file in the target's folder, which replaces
// the target only when everything was written, and a failure leaves an earlier
// file of the target's name as it was. A symbolic link is followed, and its
// target replaced in the target's folder. What is not a regular file (a FIFO,
// a terminal, standard output) is written directly as the bytes come. A stop
// signal that ends the program meanwhile removes the temporary file (see
// UnfinishedWork).
class ReplacingFile {
public:
    explicit ReplacingFile(std::string targetPath, TextEncoding encoding = TextEncoding::Latin1,
                           FifoWithoutReader fifoWithoutReader = FifoWithoutReader::Wait);
    ~ReplacingFile();
    ReplacingFile(const ReplacingFile&) = delete;
    ReplacingFile& operator=(const ReplacingFile&) = delete;

    // The single-byte text, written in the file's encoding.
    void write(std::string_view bytes);
    // Bytes that are already in the file's encoding, written as they are.
    void writeEncoded(std::string_view bytes);
    // Finishes the file: the temporary file is closed and renamed over the
    // target, or the last bytes go out; false when any step failed (the
    // temporary file is then removed).
    bool commit();
    // Why the file could not be written ("Permission denied"); empty while all went well.
    const std::string& failureReason() const { return failure_; }

private:
    void fail(int error);
    bool flushDirect();
    void discard();

    OutputDestination destination_;
    TextEncoding encoding_;
    std::string tempPath_;
    std::FILE* file_ = nullptr;  // the temporary file
    std::optional<UnfinishedWork> work_;  // while the temporary file exists
    int directDescriptor_ = -1;  // what is written directly
    bool ownsDescriptor_ = false;
    bool boundedWait_ = false;  // writes of an opened file give up a reader that takes nothing for long
    std::string pending_;        // bytes not yet written directly
    bool failed_ = false;
    std::string failure_;
};

}  // namespace skarna
