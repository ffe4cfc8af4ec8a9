// The build sheet's files, as a PDF reader and a person see them: pages and
// size from pdfinfo, a picture from pdftoppm, the words from pdftotext; the
// PNG form; and writes that cannot happen leave nothing behind. The van is
// left out here (no GL needed); the command's tests render it.

#include <gtest/gtest.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <memory>
#include <set>
#include <string>

#include "Platform/Image/PngFile.h"
#include "Trailwick3D/BuildSheet/BuildSheetWriter.h"

namespace fs = std::filesystem;
using trailwick::BuildSheetContent;
using trailwick::BuildSheetFacts;
using trailwick::InputSource;
using trailwick::SheetInput;
using trailwick::StoreFigures;
using trailwick::TrailwickStore;

namespace {

// Runs a shell command; its standard output, or nothing when it failed.
std::optional<std::string> run(const std::string& command) {
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen((command + " 2>/dev/null").c_str(), "r"), pclose);
    if (!pipe) return std::nullopt;
    std::string out;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) out.append(buffer.data(), n);
    if (pclose(pipe.release()) != 0) return std::nullopt;
    return out;
}

std::set<std::string> listing(const fs::path& dir) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(dir)) names.insert(entry.path().filename().string());
    return names;
}

class BuildSheetWriter : public ::testing::Test {
 protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("trailwick-sheet-writer-" + std::to_string(::getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    // The starting build with the rear axle rated below what it carries.
    BuildSheetContent content(bool everyRatingGiven = false) {
        BuildSheetContent c;
        if (everyRatingGiven) {
            for (const auto& info : trailwick::BuildSheetInputs::all()) {
                if (info.group == "vanRatings") c.inputs.set(info.input, info.preset, InputSource::settings);
            }
        }
        c.inputs.set(SheetInput::rearAxleRatingKg, 1450, InputSource::flag);
        c.facts = BuildSheetFacts::make(StoreFigures::read(store_), c.inputs);
        c.vanProblem = "no GL in this test";
        c.madeAt = "2026-01-02 03:04 UTC";
        return c;
    }

    TrailwickStore store_;
    fs::path dir_;
};

}  // namespace

TEST_F(BuildSheetWriter, PdfOpensInAReaderAndItsTextHoldsTheMarginsAndWarnings) {
    const fs::path pdf = dir_ / "sheet.pdf";
    const BuildSheetContent sheet = content();
    std::string error;
    ASSERT_TRUE(trailwick::writeBuildSheet(pdf, sheet, error)) << error;
    EXPECT_EQ(listing(dir_), std::set<std::string>{"sheet.pdf"});

    const auto info = run("pdfinfo '" + pdf.string() + "'");
    ASSERT_TRUE(info) << "pdfinfo cannot read the file";
    EXPECT_NE(info->find("Pages:           2"), std::string::npos) << *info;
    EXPECT_NE(info->find("595.276 x 841.89 pts (A4)"), std::string::npos) << *info;
    EXPECT_NE(info->find("Trailwick 3D build sheet"), std::string::npos) << *info;

    // Both pages render, at the size A4 has at 50 dpi.
    ASSERT_TRUE(run("pdftoppm -png -r 50 '" + pdf.string() + "' '" + (dir_ / "page").string() + "'"));
    for (const char* page : {"page-1.png", "page-2.png"}) {
        const auto image = orvane::platform::readPng(dir_ / page);
        ASSERT_TRUE(image) << page;
        EXPECT_EQ(image->width, 414) << page;
        EXPECT_EQ(image->height, 585) << page;
    }

    const auto text = run("pdftotext -layout '" + pdf.string() + "' -");
    ASSERT_TRUE(text);
    ASSERT_EQ(sheet.facts.warnings.size(), 1u);
    const std::string expectedLines[] = {
        // the warning line, and the margins of each rating in kg and percent
        "WARNING: Rear axle over its rating by 81 kg (5.6 %)",
        "+149 kg",
        "+7.5 %",
        "-81 kg",
        "-5.6 %",
        "+718 kg",
        "+17.5 %",
        // the app's figures and the mass table
        "Axle 46/54 \u00B7 502 kg Build \u00B7 488W MPPT",
        "12.8d Off-Grid",
        "46% F / 54% R",
        "502.1 kg",
        "230.9 kg",
        "271.1 kg",
        // examples are labelled; the chart's text is text
        "example",
        "enter your van's door-jamb figures",
        "Battery charge over 14 days",
        "Clear sky, 488 W: 12.8 days",
        "Cloudy (average), 173 W: 5.6 days",
        "What if: off-grid days by season and battery chemistry",
        "36 gal (136 L) lasts 12.0 days at 3.0 gal (11.4 L) a day",
        "The 3D view could not be rendered here",
    };
    EXPECT_EQ(sheet.facts.warnings[0], expectedLines[0]);
    for (const auto& line : expectedLines) EXPECT_NE(text->find(line), std::string::npos) << line;
}

TEST_F(BuildSheetWriter, NoExampleLabelWhenTheVansOwnRatingsAreGiven) {
    const fs::path pdf = dir_ / "own.pdf";
    std::string error;
    ASSERT_TRUE(trailwick::writeBuildSheet(pdf, content(true), error)) << error;
    const auto text = run("pdftotext '" + pdf.string() + "' -");
    ASSERT_TRUE(text);
    EXPECT_EQ(text->find("example"), std::string::npos);
    EXPECT_NE(text->find("settings"), std::string::npos);
    EXPECT_NE(text->find("flag"), std::string::npos);
}

TEST_F(BuildSheetWriter, PngHoldsBothPagesSideBySide) {
    const fs::path png = dir_ / "Sheet.PNG";
    std::string error;
    ASSERT_TRUE(trailwick::writeBuildSheet(png, content(), error)) << error;
    const auto image = orvane::platform::readPng(png);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 2478);   // (2 pages + 3 gutters of 16 pt) at 2 px a point
    EXPECT_EQ(image->height, 1748);  // (A4 + 2 gutters) at 2 px a point
    // Page 1's header band and page 2's white paper, where they are laid out.
    auto pixel = [&](int x, int y) {
        const auto* p = &image->rgba[static_cast<std::size_t>((y * image->width + x) * 4)];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    const auto band = pixel(40, 40);  // (0.14, 0.24, 0.36)
    EXPECT_NEAR(band[0], 36, 2);
    EXPECT_NEAR(band[1], 61, 2);
    EXPECT_NEAR(band[2], 92, 2);
    EXPECT_EQ(pixel(1300, 200), (std::array<int, 3>{255, 255, 255}));
    EXPECT_EQ(listing(dir_), std::set<std::string>{"Sheet.PNG"});
}

TEST_F(BuildSheetWriter, ReplacesAnOlderSheetWhole) {
    const fs::path pdf = dir_ / "sheet.pdf";
    { std::ofstream(pdf) << "an older sheet"; }
    std::string error;
    ASSERT_TRUE(trailwick::writeBuildSheet(pdf, content(), error)) << error;
    EXPECT_GT(fs::file_size(pdf), 10000u);
    EXPECT_EQ(listing(dir_), std::set<std::string>{"sheet.pdf"});
}

TEST_F(BuildSheetWriter, PathsThatCannotBeWrittenFailAndLeaveNothingBehind) {
    { std::ofstream(dir_ / "a-file") << "x"; }
    fs::create_directories(dir_ / "taken.pdf");
    struct Row {
        const char* name;
        fs::path path;
        const char* reason;
    };
    const Row rows[] = {
        {"folder that does not exist", dir_ / "missing" / "sheet.pdf", "does not exist"},
        {"folder that is a file", dir_ / "a-file" / "sheet.pdf", "not a directory"},
        {"name of a folder", dir_ / "taken.pdf", "it is a directory"},
        {"not a sheet format", dir_ / "sheet.svg", ".pdf or a .png"},
    };
    const auto before = listing(dir_);
    std::string error;
    EXPECT_TRUE(trailwick::canWriteBuildSheet(dir_ / "fine.pdf", error)) << error;
    EXPECT_EQ(listing(dir_), before) << "asking leaves nothing";
    for (const Row& row : rows) {
        std::string error;
        EXPECT_FALSE(trailwick::writeBuildSheet(row.path, content(), error)) << row.name;
        EXPECT_NE(error.find(row.path.string()), std::string::npos) << row.name << ": " << error;
        EXPECT_NE(error.find(row.reason), std::string::npos) << row.name << ": " << error;
        // Asked before rendering, the same answer.
        std::string early;
        EXPECT_FALSE(trailwick::canWriteBuildSheet(row.path, early)) << row.name;
        EXPECT_EQ(early, error) << row.name;
        EXPECT_EQ(listing(dir_), before) << row.name;
        EXPECT_TRUE(fs::is_empty(dir_ / "taken.pdf")) << row.name;
    }
}
