// trailwick3d's files, --screenshot and --build-sheet (PDF and PNG), on every
// kind of target: the same table as the orvane verbs'.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "tests/Files/WriterTable.h"

using orvane::testing::Writer;
using orvane::testing::WriterOnTarget;

namespace {

const std::string kApp = std::string(ORVANE_BINARY_DIR) + "/bin/trailwick3d";

const Writer kWriters[] = {
    {"Screenshot", kApp, {"--screenshot", "OUT", "--frames", "1"}, "van.png", true},
    {"BuildSheetPdf", kApp, {"--build-sheet", "OUT"}, "sheet.pdf", false},
    {"BuildSheetPng", kApp, {"--build-sheet", "OUT"}, "sheet.png", false},
};

void noInputs(const std::filesystem::path&) {}

class AppOutput : public ::testing::TestWithParam<WriterOnTarget> {
 protected:
    // One pixel per point whatever the desktop says; offscreen without a display.
    void SetUp() override { ::setenv("ORVANE_UI_SCALE", "1", 1); }
};

}  // namespace

TEST_P(AppOutput, WritesARegularFileAndRefusesEverythingElse) {
    const auto& [writer, target] = GetParam();
    orvane::testing::runWriterOnTarget(writer, target, noInputs);
}

INSTANTIATE_TEST_SUITE_P(EveryFile, AppOutput,
                         ::testing::ValuesIn(orvane::testing::writerRows(kWriters)),
                         orvane::testing::writerRowName);
