// skarna-decode: loads capture files as one batch, the way File > Open does in
// the window, optionally shows records, writes the report and the export, and
// prints a summary.
#include <algorithm>
#include <cctype>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>
#include <vector>

#include "app/DecoderSession.h"
#include "app/ExportCommands.h"
#include "app/LoadStatus.h"
#include "app/OpenCommands.h"
#include "viewer/ChannelCatalogue.h"
#include "viewer/NumberFormat.h"
#include "viewer/RecordBrowser.h"

namespace skarna {
namespace {

constexpr int EXIT_FAILED = 1;
constexpr int EXIT_USAGE = 2;

void printUsage(std::FILE* out) {
    std::fputs(
        "Usage: skarna-decode [--kiss|--satnogs] [--csv [PATH]] [--tlm [PATH]] [--show CH:N]... FILE...\n"
        "\n"
        "Reads Skarna-1 capture files as one batch, in the order of their names\n"
        "without regard to case, exactly as File > Open in the window does, and\n"
        "prints a summary of what was stored.\n"
        "\n"
        "  --kiss          read every FILE as a KISS capture\n"
        "  --satnogs       read every FILE as a SatNOGS CSV export\n"
        "                  (default: each FILE by its name, .csv a SatNOGS export,\n"
        "                  anything else a KISS capture; both kinds load as one batch)\n"
        "  --csv [PATH]    write the beacon records as a semicolon-separated export;\n"
        "                  PATH defaults to the last FILE with the extension .csv\n"
        "  --tlm [PATH]    write the channel panel as a text report; PATH defaults\n"
        "                  to the last FILE with the extension .tlm\n"
        "                  A separate PATH is taken only when it ends in .csv (.tlm);\n"
        "                  write --csv=PATH (--tlm=PATH) for any other name, and to\n"
        "                  replace an existing .csv file.\n"
        "  --show CH:N     select channel CH (0 to 128) and show record N of its\n"
        "                  group before writing; may be given several times\n"
        "  --help          show this text\n"
        "\n"
        "An export never replaces a FILE of the batch: NAME-export.csv is written instead.\n"
        "A FILE that cannot be read is named on stderr and left out; the batch goes on.\n"
        "\n"
        "Exit status: 0 success, 1 no FILE could be read or an output could not be\n"
        "written, 2 usage error.\n",
        out);
}

struct Show {
    int channel;
    int position;
};

struct Options {
    std::optional<CaptureKind> kind;
    bool csv = false;
    std::string csvPath;
    bool tlm = false;
    std::string tlmPath;
    std::vector<Show> shows;
    std::vector<std::string> files;
    bool help = false;
};

struct UsageError {
    std::string text;
};

bool endsWithIgnoringCase(const std::string& text, const std::string& suffix) {
    if (text.size() < suffix.size()) return false;
    return std::equal(suffix.rbegin(), suffix.rend(), text.rbegin(), [](char a, char b) {
        return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
    });
}

bool isRegularFile(const std::string& path) {
    struct stat info {};
    return ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::optional<int> wholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

Show parseShow(const std::string& text) {
    const std::size_t colon = text.find(':');
    const auto channel = wholeNumber(text.substr(0, colon));
    const auto position = colon == std::string::npos ? std::nullopt : wholeNumber(text.substr(colon + 1));
    if (!channel || !position || *channel > 128) {
        throw UsageError{"--show takes CH:N with a channel 0 to 128 and a record number, not \"" + text + "\""};
    }
    return {*channel, *position};
}

Options parseOptions(int argc, char** argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const bool hasNext = i + 1 < argc;
        if (optionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            options.files.push_back(arg);
        } else if (arg == "--") {
            optionsEnded = true;
        } else if (arg == "--help" || arg == "-h") {
            options.help = true;
        } else if (arg == "--kiss" || arg == "--satnogs") {
            const CaptureKind kind = arg == "--kiss" ? CaptureKind::Kiss : CaptureKind::SatnogsCsv;
            if (options.kind && *options.kind != kind) throw UsageError{"--kiss and --satnogs exclude each other"};
            options.kind = kind;
        } else if (arg == "--csv" || arg == "--tlm" || arg.rfind("--csv=", 0) == 0 || arg.rfind("--tlm=", 0) == 0) {
            const bool csv = arg.compare(0, 5, "--csv") == 0;
            std::string path;
            if (arg.size() > 5) {
                path = arg.substr(6);
                if (path.empty()) throw UsageError{arg + " names no file"};
            } else if (hasNext && argv[i + 1][0] != '-' && endsWithIgnoringCase(argv[i + 1], csv ? ".csv" : ".tlm")) {
                path = argv[++i];
                // "--csv pass.csv" could also mean a SatNOGS export to read: an
                // existing file is never replaced on that guess.
                if (csv && isRegularFile(path)) {
                    throw UsageError{"--csv " + path + " is ambiguous: " + path +
                                     " exists. Write --csv=" + path + " to replace it, or --csv -- FILE... to read it"};
                }
            }
            (csv ? options.csv : options.tlm) = true;
            (csv ? options.csvPath : options.tlmPath) = path;
        } else if (arg == "--show" || arg.rfind("--show=", 0) == 0) {
            if (arg == "--show" && !hasNext) throw UsageError{"--show needs CH:N"};
            options.shows.push_back(parseShow(arg == "--show" ? argv[++i] : arg.substr(7)));
        } else {
            throw UsageError{"unknown option " + arg};
        }
    }
    if (!options.help && options.files.empty()) throw UsageError{"no capture file given"};
    return options;
}

// The reason a capture file cannot be read, or none.
std::optional<std::string> unreadable(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::string(std::strerror(errno));
    struct stat info {};
    const bool regular = ::fstat(::fileno(file), &info) == 0 && S_ISREG(info.st_mode);
    std::fclose(file);
    if (!regular) return std::string("not a regular file");
    return std::nullopt;
}

// One self-updating line on a terminal's stderr while a long batch loads:
// shown once the batch has taken half a second, refreshed a few times a second,
// removed at the end. Nothing at all when stderr is not a terminal.
class ProgressLine final : public EventPump {
public:
    explicit ProgressLine(const TelemetryStore& store) : store_(store), enabled_(::isatty(STDERR_FILENO) == 1) {}

    void batchProgress(const BatchProgress& progress) {
        fileNumber_ = progress.fileNumber;
        fileCount_ = progress.fileCount;
        if (progress.fileNumber > progress.fileCount) {
            clear();
        } else {
            show();
        }
    }
    // Between files and between the lines of a SatNOGS export.
    void runPendingEvents() override { show(); }

private:
    using Clock = std::chrono::steady_clock;

    void show() {
        if (!enabled_) return;
        const auto now = Clock::now();
        if (now - started_ < std::chrono::milliseconds(500)) return;
        if (shown_ && now - lastShown_ < std::chrono::milliseconds(100)) return;
        const long long frames = store_.count(ChannelGroup::Beacon) + store_.framesNotStored();
        std::fprintf(stderr, "\rreading file %zu of %zu, %lld frames\033[K", fileNumber_, fileCount_, frames);
        std::fflush(stderr);
        shown_ = true;
        lastShown_ = now;
    }
    void clear() {
        if (!shown_) return;
        std::fputs("\r\033[K", stderr);
        std::fflush(stderr);
        shown_ = false;
    }

    const TelemetryStore& store_;
    const bool enabled_;
    const Clock::time_point started_ = Clock::now();
    Clock::time_point lastShown_{};
    bool shown_ = false;
    std::size_t fileNumber_ = 0;
    std::size_t fileCount_ = 0;
};

// As a user would: the option button is clicked, then the scroll bar set.
void showRecordOf(DecoderSession& session, const Show& show) {
    session.view.panel.rows[static_cast<std::size_t>(show.channel)].chosen = true;
    const Viewer viewer = session.viewer();
    selectChannel(viewer, show.channel);
    ScrollBarState& scroll = session.view.HScroll1;
    if (scroll.maximum >= scroll.minimum) scroll.position = std::clamp(show.position, scroll.minimum, scroll.maximum);
    onScroll(viewer);
}

std::string beaconTime(const TelemetryStore& store, int n) {
    if (store.count(ChannelGroup::Beacon) == 0) return "(none)";
    return store.beaconAt(n).time.text();
}

void printSummary(const DecoderSession& session, std::size_t filesRead, std::size_t fileCount) {
    const TelemetryStore& store = session.core.store;
    const int beacons = store.count(ChannelGroup::Beacon);
    std::printf("files read: %zu of %zu\n", filesRead, fileCount);
    std::printf("beacon records: %d\n", beacons);
    std::printf("EPS records: %d\n", store.count(ChannelGroup::Eps));
    std::printf("OBC records: %d\n", store.count(ChannelGroup::Obc));
    std::printf("first beacon time: %s\n", beaconTime(store, 1).c_str());
    std::printf("last beacon time: %s\n", beaconTime(store, beacons).c_str());
    std::printf("section listing lines: %zu\n", session.core.sectionListing.lines.size());
    std::printf("frames not stored: %d\n", store.framesNotStored());
}

int run(const Options& options) {
    // A file that cannot be read is left out of the batch, so that the default
    // output names follow the last file that was read.
    std::vector<std::string> readable;
    std::vector<std::string> unreadableLines;
    for (const std::string& path : options.files) {
        if (const auto reason = unreadable(path)) {
            std::fprintf(stderr, "skarna-decode: cannot read %s: %s\n", path.c_str(), reason->c_str());
            unreadableLines.push_back(path + ": cannot read: " + *reason);
        } else {
            readable.push_back(path);
        }
    }

    auto session = std::make_unique<DecoderSession>();
    applyCatalogue(session->view.panel);
    session->display.decimalSeparator = decimalSeparatorFromEnvironment();
    ProgressLine progress(session->core.store);
    session->platform.events = &progress;
    const auto batch =
        loadCaptureFiles(*session, batchFilesOf(readable, options.kind),
                         [&progress](const BatchProgress& p) { progress.batchProgress(p); });

    for (const Show& show : options.shows) showRecordOf(*session, show);
    for (const FileRead& read : batch->files) std::printf("%s\n", fileSummaryText(read).c_str());
    for (const std::string& line : unreadableLines) std::printf("%s\n", line.c_str());
    std::printf("total: %s\n", totalSummaryText(*batch, unreadableLines.size()).c_str());
    printSummary(*session, readable.size(), options.files.size());
    if (readable.empty()) return EXIT_FAILED;

    bool allWritten = true;
    const auto pathOf = [](const std::string& path) { return path.empty() ? std::nullopt : std::optional(path); };
    if (options.csv) {
        allWritten &= writeCsvCommand(*session, pathOf(options.csvPath));
        std::printf("%s\n", session->view.Text4.c_str());
    }
    if (options.tlm) {
        allWritten &= writeTlmCommand(*session, pathOf(options.tlmPath));
        std::printf("%s\n", session->view.Text4.c_str());
    }
    return allWritten ? 0 : EXIT_FAILED;
}

}  // namespace
}  // namespace skarna

int main(int argc, char** argv) {
    try {
        const skarna::Options options = skarna::parseOptions(argc, argv);
        if (options.help) {
            skarna::printUsage(stdout);
            return 0;
        }
        return skarna::run(options);
    } catch (const skarna::UsageError& error) {
        std::fprintf(stderr, "skarna-decode: %s\n", error.text.c_str());
        std::fputs("Try skarna-decode --help.\n", stderr);
        return skarna::EXIT_USAGE;
    }
}
