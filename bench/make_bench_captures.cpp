// make_bench_captures: writes the captures that bench/time_cli.sh times
// skarna-decode on, with the mixed frames of the read benchmark.
//
//   make_bench_captures kss|csv FRAMES PATH
//
// kss: a KISS capture, a time frame before every telemetry frame; csv: a
// SatNOGS export of the same frames. FRAMES may be 0 (an empty file). The
// capture is written in pieces, so any number of frames takes little memory.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "BenchCaptures.h"

int main(int argc, char** argv) {
    using namespace skarna::bench;
    if (argc != 4 || (std::string_view(argv[1]) != "kss" && std::string_view(argv[1]) != "csv")) {
        std::fputs("usage: make_bench_captures kss|csv FRAMES PATH\n", stderr);
        return 2;
    }
    const bool kiss = std::string_view(argv[1]) == "kss";
    char* end = nullptr;
    const long long frames = std::strtoll(argv[2], &end, 10);
    if (*end != '\0' || frames < 0) {
        std::fprintf(stderr, "make_bench_captures: %s is not a frame count\n", argv[2]);
        return 2;
    }
    std::FILE* file = std::fopen(argv[3], "wb");
    if (!file) {
        std::perror(argv[3]);
        return 1;
    }
    BenchCaptureWriter writer(MIXED_KINDS);
    std::string piece;
    for (long long i = 0; i < frames; ++i) {
        if (kiss) {
            writer.appendKissFrame(piece);
        } else {
            writer.appendSatnogsLine(piece);
        }
        if (piece.size() >= (1u << 20) || i + 1 == frames) {
            if (std::fwrite(piece.data(), 1, piece.size(), file) != piece.size()) break;
            piece.clear();
        }
    }
    if (std::fclose(file) != 0 || !piece.empty()) {
        std::perror(argv[3]);
        return 1;
    }
    return 0;
}
