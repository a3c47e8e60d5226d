#include "app/cli/UsageChecks.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <system_error>
#include <utility>
#include <vector>
#include <sys/stat.h>
#include <unistd.h>

#include "archive/ArchivePeriod.h"
#include "export/ExportFile.h"
#include "export/OutputDestination.h"
#include "intake/CaptureLook.h"

namespace skarna::cli {
namespace {

// Whether two names, their links and "." and ".." followed, name one place in
// the folders, whatever file is there (or none yet).
bool namesOnePlace(const std::string& a, const std::string& b) {
    if (a == b) return true;
    std::error_code error;
    const auto first = std::filesystem::weakly_canonical(std::filesystem::absolute(a), error);
    if (error) return false;
    const auto second = std::filesystem::weakly_canonical(std::filesystem::absolute(b), error);
    return !error && first == second;
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

// A mission archive (or another database) is never written over by an
// output, however it is named: it may hold the whole mission. `look` is the
// file's, looked at by the caller.
void refuseDatabase(const std::string& path, const char* option, CaptureLook look) {
    if (look != CaptureLook::Archive) return;
    throw UsageError{std::string(option) + " " + path + " names " + path + ", which is a mission archive (or another " +
                     "database): an output never replaces it; name another PATH"};
}

void checkOutput(const OutputRequest& output, const char* option, bool readsStandardInput) {
    if (!output.wanted) return;
    if (!output.path) {
        if (readsStandardInput) {
            throw UsageError{std::string(option) + " without PATH writes beside the capture file, and standard input " +
                             "has no folder: name a PATH (" + option + "=PATH, or " + option + "=- for standard output)"};
        }
        return;
    }
    const std::string& path = *output.path;
    if (path == STANDARD_STREAM || !isRegularFile(path)) return;
    const CaptureLook look = captureLookOf(path);
    refuseDatabase(path, option, look);
    if (!output.pathWasSeparateWord) return;
    if (look == CaptureLook::KissFrames || look == CaptureLook::SatnogsLines || look == CaptureLook::SatnogsLinesOtherTime) {
        throw UsageError{std::string(option) + " " + path + " would write over " + path + ", which looks like a capture file. " +
                         "To read it, end the options before the files (" + option + " -- FILE...) or put " + option +
                         " after them; to write over it, give " + option + "=" + path + " and the FILEs to read"};
    }
}

// Importing takes the FILEs alone; decoding a period takes the outputs.
void checkArchiveUsage(const Options& options) {
    if (options.archive->empty() || *options.archive == STANDARD_STREAM) throw UsageError{"--archive names a file"};
    if (!options.files.empty()) {
        if (options.backup) throw UsageError{"--backup copies the archive: name no FILE with it"};
        if (options.from || options.to || options.influx || options.csv.wanted || options.tlm.wanted || !options.shows.empty()) {
            throw UsageError{"--archive with FILEs imports them and writes nothing else: decode a period with "
                             "--archive DB --from TIME --to TIME and the outputs, without FILEs"};
        }
        if (std::find(options.files.begin(), options.files.end(), STANDARD_STREAM) != options.files.end()) {
            throw UsageError{"--archive imports files by their names: - (standard input) has none"};
        }
        return;
    }
    if (options.backup) {
        if (options.from || options.to || options.influx || options.csv.wanted || options.tlm.wanted || !options.shows.empty()) {
            throw UsageError{"--backup copies the whole archive and writes nothing else: name no period and no output"};
        }
        if (options.backup->empty() || *options.backup == STANDARD_STREAM) {
            throw UsageError{"--backup names the new file the copy goes into"};
        }
        return;
    }
    checkOutput(options.csv, "--csv", false);
    checkOutput(options.tlm, "--tlm", false);
    if (options.influx && *options.influx != STANDARD_STREAM && isRegularFile(*options.influx))
        refuseDatabase(*options.influx, "--influx", captureLookOf(*options.influx));
    const int onStandardOutput = (writesToStandardOutput(options.csv) ? 1 : 0) + (writesToStandardOutput(options.tlm) ? 1 : 0) +
                                 (options.influx && namesStandardOutput(*options.influx) ? 1 : 0);
    if (onStandardOutput > 1) throw UsageError{"only one of --csv, --tlm and --influx can go to standard output"};
    const auto from = options.from ? periodBound(*options.from, PeriodEnd::From) : std::nullopt;
    const auto to = options.to ? periodBound(*options.to, PeriodEnd::To) : std::nullopt;
    if (from && to && *from > *to) throw UsageError{"--from " + *options.from + " lies after --to " + *options.to};
}

}  // namespace

bool namesStandardOutput(const std::string& path) {
    if (path == STANDARD_STREAM) return true;
    const OutputDestination destination = outputDestinationOf(path);
    return destination.kind == OutputDestination::Kind::Descriptor && destination.descriptor == STDOUT_FILENO;
}

bool writesToStandardOutput(const OutputRequest& output) {
    return output.wanted && output.path && namesStandardOutput(*output.path);
}

namespace {

// The regular file a destination writes into in place: standard output
// redirected into a file.
bool writtenInPlace(const OutputDestination& destination, struct stat& info) {
    return destination.kind == OutputDestination::Kind::Descriptor && ::fstat(destination.descriptor, &info) == 0 &&
           S_ISREG(info.st_mode);
}

}  // namespace

bool replaceTheSameFile(const std::string& a, const std::string& b) {
    const OutputDestination first = outputDestinationOf(a);
    const OutputDestination second = outputDestinationOf(b);
    using Kind = OutputDestination::Kind;
    if (first.kind == Kind::ReplacedFile && second.kind == Kind::ReplacedFile) {
        // By place, not by the file there now: each name gets a file of its
        // own, so two hard links of one file are two outputs apart.
        return namesOnePlace(first.path, second.path);
    }
    // Standard output redirected into the file that the other output replaces:
    // what goes out on it would go into a file that is no longer there.
    const OutputDestination& replaced = first.kind == Kind::ReplacedFile ? first : second;
    const OutputDestination& other = first.kind == Kind::ReplacedFile ? second : first;
    struct stat inPlace {}, there {};
    return replaced.kind == Kind::ReplacedFile && writtenInPlace(other, inPlace) &&
           ::stat(replaced.path.c_str(), &there) == 0 && inPlace.st_dev == there.st_dev && inPlace.st_ino == there.st_ino;
}

std::optional<std::pair<NamedOutput, NamedOutput>> outputsWritingOneFile(std::vector<NamedOutput> outputs) {
    // Standard output counts as the file it may be redirected into.
    const auto place = [](const NamedOutput& output) {
        return output.path == STANDARD_STREAM ? std::string("/dev/stdout") : output.path;
    };
    for (std::size_t i = 0; i < outputs.size(); ++i) {
        for (std::size_t j = i + 1; j < outputs.size(); ++j) {
            if (replaceTheSameFile(place(outputs[i]), place(outputs[j]))) return std::pair{outputs[i], outputs[j]};
        }
    }
    return std::nullopt;
}

namespace {

// Each output named by a PATH needs a file of its own.
void checkOutputsApart(const Options& options) {
    std::vector<NamedOutput> named;
    for (const auto& [output, option] : {std::pair{&options.csv, "--csv"}, std::pair{&options.tlm, "--tlm"}}) {
        if (output->wanted && output->path) named.push_back({option, *output->path});
    }
    if (options.influx) named.push_back({"--influx", *options.influx});
    if (const auto clash = outputsWritingOneFile(named)) {
        const auto& [first, second] = *clash;
        throw UsageError{std::string(first.option) + " " + first.path + " and " + second.option + " " + second.path +
                         " name the same file: give each output a file of its own"};
    }
}

// Whether a standard stream is redirected from or into the regular file at path.
bool streamIsFile(int stream, const std::string& path) {
    struct stat streamInfo {}, fileInfo {};
    return ::fstat(stream, &streamInfo) == 0 && S_ISREG(streamInfo.st_mode) && ::stat(path.c_str(), &fileInfo) == 0 &&
           streamInfo.st_dev == fileInfo.st_dev && streamInfo.st_ino == fileInfo.st_ino;
}

// Whether two names lead to one place, the file there now or one still to be made.
bool samePlace(const std::string& a, const std::string& b) { return sameFile(a, b) || namesOnePlace(a, b); }

// Whether an output (its PATH as given; standard output by any of its names)
// would write the input (a FILE, "-" for standard input, or the archive).
bool outputWritesInput(const std::string& output, const std::string& input) {
    const bool toStandardOutput = namesStandardOutput(output);
    if (input == STANDARD_STREAM) {
        if (!toStandardOutput) return streamIsFile(STDIN_FILENO, output);
        struct stat in {}, out {};
        return ::fstat(STDIN_FILENO, &in) == 0 && ::fstat(STDOUT_FILENO, &out) == 0 && S_ISREG(in.st_mode) &&
               in.st_dev == out.st_dev && in.st_ino == out.st_ino;
    }
    return toStandardOutput ? streamIsFile(STDOUT_FILENO, input) : samePlace(output, input);
}

// SQLite keeps committed frames beside the archive, in its write-ahead log
// ("-wal", with its index "-shm"), or a rollback journal ("-journal"), named
// after the archive's file as given and as its links lead: the one an output
// would write, if any.
std::optional<std::string> archiveCompanionWritten(const std::string& output, const std::string& archive) {
    std::vector<std::string> bases{archive};
    char resolved[PATH_MAX];
    if (::realpath(archive.c_str(), resolved) && resolved != archive) bases.emplace_back(resolved);
    for (const std::string& base : bases) {
        for (const char* suffix : {"-wal", "-shm", "-journal"}) {
            if (outputWritesInput(output, base + suffix)) return base + suffix;
        }
    }
    return std::nullopt;
}

// An output never replaces what is being read: a PATH that names a FILE of the
// batch, standard input's file or the archive (also by another name, through a
// link, or as the file standard output is redirected into) is refused. The
// default path of an export steps aside instead (pass.csv gives pass-export.csv).
void checkOutputsBesideInputs(const Options& options) {
    std::vector<NamedOutput> outputs;
    for (const auto& [output, option] : {std::pair{&options.csv, "--csv"}, std::pair{&options.tlm, "--tlm"}}) {
        if (output->wanted && output->path) outputs.push_back({option, *output->path});
    }
    if (options.influx) outputs.push_back({"--influx", *options.influx});
    for (const NamedOutput& output : outputs) {
        const std::string named = std::string(output.option) + " " + output.path;
        if (options.archive && outputWritesInput(output.path, *options.archive)) {
            throw UsageError{named + " names the archive " + *options.archive +
                             ": an output never replaces it; name another PATH"};
        }
        if (options.archive) {
            if (const auto companion = archiveCompanionWritten(output.path, *options.archive)) {
                throw UsageError{named + " names " + *companion + ", which holds frames of the archive " +
                                 *options.archive + " until they are checkpointed: an output never replaces it; " +
                                 "name another PATH"};
            }
        }
        for (const std::string& file : options.files) {
            if (!outputWritesInput(output.path, file)) continue;
            const std::string what = file == STANDARD_STREAM ? "the file standard input reads" : file;
            throw UsageError{named + " names " + what +
                             ", a FILE being read: an output never replaces a FILE of the batch; name another PATH"};
        }
    }
}

// A live pass has its own rules: a server instead of files, or the last file followed.
void checkLiveUsage(const Options& options) {
    if (options.reconnect && !options.connect) throw UsageError{"--reconnect goes with --connect"};
    if (options.quiet && !options.live()) throw UsageError{"--quiet goes with --connect or --follow"};
    if (!options.live()) return;
    if (options.connect && options.follow) throw UsageError{"--connect and --follow exclude each other"};
    if (options.connect) {
        if (!options.files.empty()) {
            throw UsageError{"--connect reads from the server: name no FILE (\"" + options.files.front() + "\")"};
        }
        for (const auto& [output, option] : {std::pair{&options.csv, "--csv"}, std::pair{&options.tlm, "--tlm"}}) {
            if (output->wanted && !output->path) {
                throw UsageError{std::string(option) + " without PATH writes beside the capture file, and a server " +
                                 "has no folder: name a PATH (" + option + "=PATH)"};
            }
        }
    }
    if (options.follow && std::find(options.files.begin(), options.files.end(), STANDARD_STREAM) != options.files.end()) {
        throw UsageError{"--follow reads files that grow: - (standard input) cannot be followed"};
    }
}

}  // namespace

void checkUsage(const Options& options) {
    const bool readsStandardInput =
        std::find(options.files.begin(), options.files.end(), STANDARD_STREAM) != options.files.end();
    // First, as it tells an old script's "--csv pass.kss" best.
    checkOutput(options.csv, "--csv", readsStandardInput);
    checkOutput(options.tlm, "--tlm", readsStandardInput);
    checkOutputsApart(options);
    checkOutputsBesideInputs(options);
    checkLiveUsage(options);
    if (options.live()) {
        if (options.from || options.to || options.influx) {
            throw UsageError{"--from, --to and --influx decode a period of an archive, not a live pass"};
        }
        if (options.backup) throw UsageError{"--backup copies an archive, not a live pass"};
        // The archive of a live pass stores its frames as they arrive.
        if (options.archive && (options.archive->empty() || *options.archive == STANDARD_STREAM)) {
            throw UsageError{"--archive names a file"};
        }
        if (options.connect) {
            if (writesToStandardOutput(options.csv) && writesToStandardOutput(options.tlm)) {
                throw UsageError{"--csv and --tlm cannot both go to standard output"};
            }
            return;
        }
    } else if (options.archive) {
        checkArchiveUsage(options);
        return;
    }
    if (options.from || options.to || options.influx) throw UsageError{"--from, --to and --influx read an archive: name it with --archive"};
    if (options.backup) throw UsageError{"--backup copies an archive: name it with --archive"};
    if (options.files.empty()) throw UsageError{"no capture file given"};
    if (readsStandardInput && options.files.size() > 1) {
        throw UsageError{"- (standard input) is read alone: name no other FILE with it"};
    }
    if (readsStandardInput && ::isatty(STDIN_FILENO) == 1) {
        throw UsageError{"- reads standard input, which is a terminal: pipe or redirect a capture into it"};
    }
    if (writesToStandardOutput(options.csv) && writesToStandardOutput(options.tlm)) {
        throw UsageError{"--csv and --tlm cannot both go to standard output"};
    }
}

}  // namespace skarna::cli
