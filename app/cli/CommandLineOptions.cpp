/*
 * Turns argv into Options through one table, OPTIONS, whose rows give each option's names, how it
 * takes a value, its --help text and a function that applies it. parseCommandLine walks the words,
 * sends non-options to files, finds the matching row, takes the value from after "=" or from the
 * next word, and calls the row's apply. Usage mistakes surface as UsageError. usageText builds
 * --help from the same rows, so help and parser always list the same options.
 */
#include "app/cli/CommandLineOptions.h"

#include "core/ChannelGroup.h"

#include <algorithm>

#include "archive/ArchivePeriod.h"

namespace skarna::cli {
namespace {

// How an option takes its value.
enum class ValueUse {
    None,          // --kiss
    Required,      // --show CH:N or --show=CH:N
    OptionalPath,  // --csv, --csv PATH or --csv=PATH: a following word is the PATH unless it is an option
};

struct OptionValue {
    std::optional<std::string> text;
    // Set when the value came from the following word rather than after "="; requestOutput keeps
    // it as pathWasSeparateWord.
    bool separateWord = false;
};

// One accepted option: its forms, what --help says of it and how it is applied.
struct OptionForm {
    const char* name;
    const char* alias;        // a short form, or nullptr
    ValueUse value;
    const char* placeholder;  // the value's name in --help
    const char* help;         // lines after the first are indented under it
    void (*apply)(Options& options, const OptionValue& value);
};

// At most nine digits keep the value below 10^9, inside int, so the loop cannot overflow; empty
// text, signs and spaces are refused, and "007" gives 7.
std::optional<int> wholeNumber(const std::string& text) {
    if (text.empty() || text.size() > 9) return std::nullopt;
    int value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + (c - '0');
    }
    return value;
}

void forceKind(Options& options, CaptureKind kind) {
    // Naming the same kind twice is accepted; only --kiss together with --satnogs, in either
    // order, fails.
    if (options.kind && *options.kind != kind) throw UsageError{"--kiss and --satnogs exclude each other"};
    options.kind = kind;
}

void requestOutput(OutputRequest& output, const OptionValue& value) {
    // A bare --csv or --tlm leaves path empty while wanted is set, so the default path beside the
    // last FILE applies.
    output.wanted = true;
    output.path = value.text;
    output.pathWasSeparateWord = value.separateWord;
}

std::string periodBoundText(const std::string& option, const std::string& text, PeriodEnd end) {
    // Only checks that the time can be read; the text itself is stored, and the archive run parses
    // it again.
    if (!periodBound(text, end)) {
        throw UsageError{option + " takes a UTC time YYYY-MM-DD[ HH[:MM[:SS[.mmm]]]], not \"" + text + "\""};
    }
    return text;
}

Show parseShow(const std::string& text) {
    // Without a colon there is no position and the text is refused; "3:12" gives channel 3 and
    // record 12, while "3:" or "x:1" fail on an empty or non-digit part.
    const std::size_t colon = text.find(':');
    const auto channel = wholeNumber(text.substr(0, colon));
    const auto position = colon == std::string::npos ? std::nullopt : wholeNumber(text.substr(colon + 1));
    if (!channel || !position || *channel >= CHANNEL_COUNT) {
        throw UsageError{"--show takes CH:N with a channel 0 to " + std::to_string(CHANNEL_COUNT - 1) +
                         " and a record number, not \"" + text + "\""};
    }
    return {*channel, *position};
}

// The accepted options. Adding one is a row here and its handling where the
// Options field it sets is used.
const OptionForm OPTIONS[] = {
    {"--kiss", nullptr, ValueUse::None, nullptr, "read every FILE as a KISS capture",
     [](Options& o, const OptionValue&) { forceKind(o, CaptureKind::Kiss); }},
    {"--satnogs", nullptr, ValueUse::None, nullptr,
     "read every FILE as a SatNOGS CSV export\n"
     "(default: each FILE by its name, .csv a SatNOGS\n"
     "export, anything else a KISS capture; both kinds\n"
     "load as one batch)",
     [](Options& o, const OptionValue&) { forceKind(o, CaptureKind::SatnogsCsv); }},
    {"--csv", nullptr, ValueUse::OptionalPath, "PATH",
     "write the beacon records as a semicolon-separated\n"
     "export; without PATH beside the last FILE, with\n"
     "the extension .csv",
     [](Options& o, const OptionValue& v) { requestOutput(o.csv, v); }},
    {"--tlm", nullptr, ValueUse::OptionalPath, "PATH",
     "write the channel panel as a text report; without\n"
     "PATH beside the last FILE, with the extension .tlm",
     [](Options& o, const OptionValue& v) { requestOutput(o.tlm, v); }},
    {"--show", nullptr, ValueUse::Required, "CH:N",
     "select channel CH (its number in the channel\n"
     "tables) and show record N of its group before\n"
     "writing (1 the first; beyond the group's records\n"
     "the nearest end); may be given again",
     [](Options& o, const OptionValue& v) { o.shows.push_back(parseShow(*v.text)); }},
    {"--decimal", nullptr, ValueUse::Required, "SEP",
     "write numbers with the decimal separator SEP,\n"
     ". or , (default: the locale's: LC_ALL, LC_NUMERIC,\n"
     "else LANG)",
     [](Options& o, const OptionValue& v) {
         if (*v.text != "." && *v.text != ",") throw UsageError{"--decimal takes . or , not \"" + *v.text + "\""};
         // Only the first character is stored, since the value was checked to be one of two
         // one-character strings.
         o.decimalSeparator = (*v.text)[0];
     }},
    {"--utf8", nullptr, ValueUse::None, nullptr,
     "write the report and the export as UTF-8\n"
     "(default: Latin-1, one byte per character)",
     [](Options& o, const OptionValue&) { o.utf8 = true; }},
    {"--archive", nullptr, ValueUse::Required, "DB",
     "the mission archive DB: the FILEs are imported\n"
     "into it (created when missing), each frame once\n"
     "with every reception; without FILEs a period of it\n"
     "is decoded into the outputs; with --connect or\n"
     "--follow every frame of the pass is added as it\n"
     "arrives, committed at least once a second",
     [](Options& o, const OptionValue& v) { o.archive = *v.text; }},
    {"--from", nullptr, ValueUse::Required, "TIME",
     "with --archive: the period's first UTC time,\n"
     "YYYY-MM-DD[ HH[:MM[:SS[.mmm]]]] (default: the oldest\n"
     "frame)",
     [](Options& o, const OptionValue& v) { o.from = periodBoundText("--from", *v.text, PeriodEnd::From); }},
    {"--to", nullptr, ValueUse::Required, "TIME",
     "with --archive: the period's last UTC time; a time\n"
     "to the day, hour ... includes all of it (default:\n"
     "the newest frame)",
     [](Options& o, const OptionValue& v) { o.to = periodBoundText("--to", *v.text, PeriodEnd::To); }},
    {"--influx", nullptr, ValueUse::Required, "PATH",
     "with --archive: write every frame of the period\n"
     "as InfluxDB line protocol (- standard output)",
     [](Options& o, const OptionValue& v) { o.influx = *v.text; }},
    {"--backup", nullptr, ValueUse::Required, "COPY",
     "with --archive and no FILE: copy the archive as\n"
     "committed now into COPY, a new file, while live\n"
     "passes may go on writing to it",
     [](Options& o, const OptionValue& v) { o.backup = *v.text; }},
    {"--connect", nullptr, ValueUse::Required, "HOST:PORT",
     "decode the frames a KISS TCP server sends as they\n"
     "arrive (gr-satellites --kiss_server: 127.0.0.1:8100;\n"
     "IPv6 as [::1]:8100), until it closes the connection\n"
     "or SIGINT/SIGTERM; no FILE then",
     [](Options& o, const OptionValue& v) {
         const ServerAddressParse parsed = parseServerAddress(*v.text);
         // The parser's problem text is appended to the option and its value, so the message names
         // both what was given and why it was refused.
         if (!parsed.address) throw UsageError{"--connect " + *v.text + ": " + parsed.problem};
         o.connect = parsed.address;
     }},
    {"--reconnect", nullptr, ValueUse::None, nullptr,
     "with --connect: connect again when the server\n"
     "refuses or loses the connection, after 1 s, 2 s,\n"
     "4 s ... up to 30 s, until SIGINT/SIGTERM",
     [](Options& o, const OptionValue&) { o.reconnect = true; }},
    {"--follow", nullptr, ValueUse::None, nullptr,
     "read the FILEs, then keep reading what is written\n"
     "to the last one until SIGINT/SIGTERM (a SatNOGS\n"
     "export from its first line on)",
     [](Options& o, const OptionValue&) { o.follow = true; }},
    {"--quiet", "-q", ValueUse::None, nullptr,
     "with --connect or --follow: print no line per\n"
     "decoded frame",
     [](Options& o, const OptionValue&) { o.quiet = true; }},
    {"--help", "-h", ValueUse::None, nullptr, "show this text and exit",
     [](Options& o, const OptionValue&) { o.action = Options::Action::Help; }},
    {"--version", nullptr, ValueUse::None, nullptr, "show the program's name and version and exit",
     [](Options& o, const OptionValue&) {
         // --help wins in either order: --version never replaces Help, and --help always sets
         // Help.
         if (o.action != Options::Action::Help) o.action = Options::Action::Version;
     }},
};

const OptionForm* formNamed(const std::string& name) {
    for (const OptionForm& form : OPTIONS) {
        // The alias is compared only when the row has one; an unknown name gives nullptr.
        if (name == form.name || (form.alias && name == form.alias)) return &form;
    }
    return nullptr;
}

// The forms --help shows for an option: "--show CH:N, --show=CH:N".
std::string formsOf(const OptionForm& form) {
    std::string forms = form.alias ? std::string(form.alias) + ", " : std::string();
    const std::string name = form.name;
    switch (form.value) {
    case ValueUse::None: return forms + name;
    // A Required option shows both the separate-word form and the "=" form.
    case ValueUse::Required: return forms + name + " " + form.placeholder + ", " + name + "=" + form.placeholder;
    case ValueUse::OptionalPath:
        return forms + name + " [" + form.placeholder + "], " + name + "=" + form.placeholder;
    }
    return forms + name;
}

}  // namespace

Options parseCommandLine(int argc, const char* const* argv) {
    Options options;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        // A bare "-" means standard input and counts as a FILE, as does any word not starting with
        // '-', any empty word, and every word after "--".
        if (optionsEnded || word.empty() || word[0] != '-' || word == STANDARD_STREAM) {
            options.files.push_back(word);
            continue;
        }
        if (word == "--") {
            optionsEnded = true;
            continue;
        }
        // "=" splits off a value only in forms that start with "--", so "-q=x" is looked up whole
        // and refused as an unknown option.
        const std::size_t equals = word.rfind("--", 0) == 0 ? word.find('=') : std::string::npos;
        const std::string name = word.substr(0, equals);
        const OptionForm* form = formNamed(name);
        if (!form) throw UsageError{"unknown option " + name};

        OptionValue value;
        if (equals != std::string::npos) value.text = word.substr(equals + 1);
        const bool nextIsWord = i + 1 < argc;
        switch (form->value) {
        case ValueUse::None:
            if (value.text) throw UsageError{name + " takes no value"};
            break;
        case ValueUse::Required:
            // --show as the last word fails, but any next word, even one starting with '-', is
            // taken as the value.
            if (!value.text && !nextIsWord) throw UsageError{name + " needs " + form->placeholder};
            if (!value.text) value = {std::string(argv[++i]), true};
            break;
        case ValueUse::OptionalPath:
            // A following word that is not an option is the PATH, whatever its extension; "-" is standard output.
            if (!value.text && nextIsWord && (argv[i + 1][0] != '-' || std::string(argv[i + 1]) == STANDARD_STREAM)) {
                value = {std::string(argv[++i]), true};
            }
            // This catches both "--csv=" and an empty following word.
            if (value.text && value.text->empty()) throw UsageError{name + " names no file"};
            break;
        }
        form->apply(options, value);
    }
    return options;
}

std::string usageText() {
    std::string text =
        "Usage: skarna-decode [OPTION]... FILE...\n"
        "  or:  skarna-decode --connect HOST:PORT [OPTION]...\n"
        "  or:  skarna-decode --follow [OPTION]... FILE...\n"
        "\n"
        "Reads Skarna-1 capture files as one batch, in the order of their names\n"
        "without regard to case, exactly as File > Open in the window does,\n"
        "prints a summary of what was stored and writes the outputs asked for.\n"
        "A FILE named - is standard input (then the only FILE; KISS unless\n"
        "--satnogs); an output PATH - is standard output, and the summary goes\n"
        "to standard error instead.\n"
        "\n";
    // Forms up to COLUMN - 2 characters share a line with the first help line; longer ones such as
    // "--connect HOST:PORT, --connect=HOST:PORT" stand alone, and every help line is indented
    // beneath them.
    constexpr std::size_t COLUMN = 28;
    for (const OptionForm& form : OPTIONS) {
        std::string forms = "  " + formsOf(form);
        std::string help = form.help;
        std::size_t lineStart = 0;
        bool first = true;
        // The loop stops only once lineStart passes the end: help "a" prints one line, and help
        // ending in "\n" would print an empty last line.
        while (lineStart <= help.size()) {
            const std::size_t lineEnd = std::min(help.find('\n', lineStart), help.size());
            const std::string line = help.substr(lineStart, lineEnd - lineStart);
            // The + 2 guarantees at least two spaces between the forms and the help text.
            if (first && forms.size() + 2 <= COLUMN) {
                text += forms + std::string(COLUMN - forms.size(), ' ') + line + "\n";
            } else {
                if (first) text += forms + "\n";
                text += std::string(COLUMN, ' ') + line + "\n";
            }
            first = false;
            lineStart = lineEnd + 1;
        }
    }
    // "--" has no row in OPTIONS, so its help line is written here by hand.
    text +=
        "  --                        end of the options: every later word is a FILE\n"
        "\n"
        "An output option's PATH is the next word unless that word starts with -\n"
        "(but - alone, standard output), whatever its extension; --csv=PATH is\n"
        "always the PATH. An output through a symbolic link replaces the link's\n"
        "target; a FIFO, a terminal or a device is written as it stands.\n"
        "An output never replaces a FILE being read or the archive: a PATH that\n"
        "names one is refused, and a default path that would be a FILE gets\n"
        "-export before its extension (pass.csv gives pass-export.csv). With no\n"
        "records loaded no file is written (a FIFO, a device or standard output\n"
        "still gets the header). A regular file is written whole or not at all.\n"
        "A FILE that cannot be read is named on stderr and left out; the batch goes\n"
        "on. A FILE that gives no telemetry frame is named on stderr with the\n"
        "likely reason.\n"
        "\n"
        "While live (--connect, --follow) each decoded frame is printed as it\n"
        "arrives, the CSV export grows a line per beacon record as it is stored\n"
        "(written directly, not whole or nothing, and kept on the disk after each\n"
        "piece received), and the report and the summary follow when the pass ends.\n"
        "\n"
        "Exit status: 0 at least one FILE was read, or the pass ended (the server\n"
        "closed the connection, or a signal), and every output was written;\n"
        "1 no FILE could be read, no connection was made, or an output could not\n"
        "be written; 2 usage error.\n";
    return text;
}

}  // namespace skarna::cli
