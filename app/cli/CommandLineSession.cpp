/*
 * Sets a session up for the command line: no view on screen, the decimal separator asked for or
 * else the locale's, and UTF-8 or Latin-1 exports.
 */
#include "app/cli/CommandLineSession.h"

#include "app/DecoderSession.h"
#include "app/cli/CommandLineOptions.h"
#include "viewer/NumberFormat.h"

namespace skarna::cli {

void setUpCommandLineSession(DecoderSession& session, const Options& options) {
    session.view.onScreen = false;
    session.display.decimalSeparator = options.decimalSeparator.value_or(decimalSeparatorFromEnvironment());
    session.exportEncoding = options.utf8 ? TextEncoding::Utf8 : TextEncoding::Latin1;
}

}  // namespace skarna::cli
