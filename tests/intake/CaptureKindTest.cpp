/*
 * Checks that captureKindOf gives the SatNOGS CSV kind to paths ending in ".csv" in any letter
 * case, ".csv" alone included, and KISS to "csv", "pass.csv.kss", "" and the other cases.
 */
#include <gtest/gtest.h>

#include "intake/CaptureKind.h"

namespace skarna {
namespace {

TEST(CaptureKind, CsvEndingInAnyCaseIsASatnogsExport) {
    struct Case {
        const char* path;
        CaptureKind kind;
    };
    const Case cases[] = {
        {"/data/pass.csv", CaptureKind::SatnogsCsv}, {"PASS.CSV", CaptureKind::SatnogsCsv},
        {"pass.Csv", CaptureKind::SatnogsCsv},       {"pass.kss", CaptureKind::Kiss},
        {"pass.csv.kss", CaptureKind::Kiss},          {"csv", CaptureKind::Kiss},
        {".csv", CaptureKind::SatnogsCsv},            {"", CaptureKind::Kiss},
    };
    for (const Case& c : cases) EXPECT_EQ(captureKindOf(c.path), c.kind) << '"' << c.path << '"';
}

}  // namespace
}  // namespace skarna
