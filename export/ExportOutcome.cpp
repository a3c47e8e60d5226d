/*
 * Builds the status line's words for an export from its result, path and reason.
 */
#include "export/ExportOutcome.h"

namespace skarna {

std::string statusText(const ExportOutcome& outcome) {
    switch (outcome.result) {
    case ExportOutcome::Result::Written: return outcome.path + " has been written";
    case ExportOutcome::Result::NoInputFile: return "no input file";
    case ExportOutcome::Result::NotWritten: return outcome.path + ": " + outcome.reason;
    case ExportOutcome::Result::Failed: break;
    }
    // Failed reaches here; the ": " and reason are added only when a reason exists, so "out.csv
    // could not be written" can stand alone.
    return outcome.path + " could not be written" + (outcome.reason.empty() ? "" : ": " + outcome.reason);
}

}  // namespace skarna
