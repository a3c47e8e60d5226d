#pragma once

namespace skarna {
struct DecoderSession;
}

namespace skarna::cli {

struct Options;

// Sets a session up as the command line runs it: no window shows its view (no
// chart is drawn, no line counter kept), numbers take the decimal separator
// asked for (else the locale's), exports the text encoding asked for.
void setUpCommandLineSession(DecoderSession& session, const Options& options);

}  // namespace skarna::cli
