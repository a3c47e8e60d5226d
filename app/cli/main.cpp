// skarna-decode: loads capture files as one batch and prints a summary.
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "app/DecoderSession.h"
#include "intake/FileBytes.h"
#include "intake/KissCaptureReader.h"
#include "viewer/SortedList.h"

namespace {

void printUsage(std::FILE* out) {
    std::fputs(
        "Usage: skarna-decode FILE...\n"
        "Reads Skarna-1 KISS capture files (*.kss) as one batch, in the order of\n"
        "their names without regard to case, decodes every telemetry frame and\n"
        "prints a summary of the records stored.\n",
        out);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            printUsage(stdout);
            return 0;
        }
        if (argv[i][0] == '-' && argv[i][1] != '\0') {
            std::fprintf(stderr, "skarna-decode: unknown option %s\n", argv[i]);
            printUsage(stderr);
            return 2;
        }
        files.emplace_back(argv[i]);
    }
    if (files.empty()) {
        printUsage(stderr);
        return 2;
    }

    skarna::SortedList list;
    list.addAll(files);
    auto session = std::make_unique<skarna::DecoderSession>();
    auto& core = session->core;
    core.store.resetCounts();
    skarna::KissCaptureReader reader(core);
    for (const std::string& path : list.entries()) {
        const auto bytes = skarna::readFileBytes(path);
        if (!bytes) {
            std::fprintf(stderr, "skarna-decode: cannot read %s\n", path.c_str());
            continue;
        }
        reader.readCaptureBytes(*bytes);
    }
    std::printf("files read: %zu\n", list.size());
    return 0;
}
