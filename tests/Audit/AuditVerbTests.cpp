/*
 * Runs the `audit` verb of the command-line tool on small PNG files and checks what a caller sees:
 * exit code, report and error text. Each test draws or writes its images into the fixture's
 * scratch directory, passes their paths to `runOrvane`, then parses the JSON report from the
 * output or searches the error text. A verdict is expected as exit code 0 or 1, an unreadable
 * image also as 1, and refused arguments as 2.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <string>

#include "tests/Ocr/LabelFrame.h"
#include "tests/Tools/RunTool.h"

using orvane::testing::LabelFrame;
using orvane::testing::runOrvane;

namespace {

namespace fs = std::filesystem;

class AuditVerb : public ::testing::Test {
protected:
    void SetUp() override {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The test name and process id keep tests apart when several test processes run at once
        // and share the temporary directory.
        dir_ = fs::temp_directory_path() /
               ("orvane-audit-verb-" + std::string(info->name()) + "-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override {
        // With an error code argument `remove_all` reports a failed removal there instead of
        // throwing out of the teardown.
        std::error_code ignored;
        fs::remove_all(dir_, ignored);
    }

    // A dark interface frame with a bright window (so it has tonal range)
    // and the given label, as a PNG file.
    std::string frameFile(const std::string& name, const std::string& label) {
        LabelFrame frame(960, 600);
        // The window covers 0.3 × 0.2 = 6 % of the frame. That is more than the brightest 2 %
        // which the range measurement skips, so the window does set the upper end of the range.
        frame.fill({0.6, 0.6, 0.3, 0.2}, {0.8, 0.82, 0.85, 1});
        frame.draw({label, 0.1, 0.4});
        const fs::path path = dir_ / name;
        // An ASSERT would not compile here because it returns from a void function, so a failed
        // write is recorded and the test goes on.
        EXPECT_TRUE(frame.image().writePNG(path));
        return path.string();
    }

    fs::path dir_;
};

}  // namespace

TEST_F(AuditVerb, PrintsTheReportAndExitsByTheVerdict) {
    const std::string clean = frameFile("clean-frame.png", "Battery 400 Ah");
    const std::string leaky = frameFile("leaky.png", "Debug_FPS: 60");
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string appName;
        bool passed;
    } rows[] = {
        {"clean frame, default name", {"audit", clean}, 0, "clean-frame", true},
        {"named application", {"audit", clean, "--app", "Trailwick 3D"}, 0, "Trailwick 3D", true},
        {"jargon fails", {"audit", leaky, "--app", "trailwick3d"}, 1, "trailwick3d", false},
    };
    for (const auto& row : rows) {
        const auto r = runOrvane(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name << ": " << r.err;
        // Exceptions are off, so text that is not JSON gives a discarded value. The assertion
        // below then stops the test and prints the output, before any lookup by key could throw.
        const auto report = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << row.name << ": " << r.out;
        EXPECT_EQ(report["appName"], row.appName) << row.name;
        EXPECT_EQ(report["overallPassed"], row.passed) << row.name;
        EXPECT_EQ(report["photorealism"]["width"], 960) << row.name;
        EXPECT_TRUE(report["ocr"].is_object()) << row.name;
        EXPECT_EQ(r.out.back(), '\n') << row.name;
    }
}

TEST_F(AuditVerb, BlowoutLimitDecidesTheBlowoutGate) {
    // A frame with a large white area: about a third blown out.
    LabelFrame frame(960, 600);
    // White fills 35 % of the frame, between the default limit of 1 % and the generous 50 %, so
    // the same image fails one row and passes the other.
    frame.fill({0.0, 0.0, 0.35, 1.0}, {1, 1, 1, 1});
    const fs::path path = dir_ / "bright.png";
    ASSERT_TRUE(frame.image().writePNG(path));
    struct Row {
        const char* name;
        std::string limit;
        bool gate;
        int exitCode;
    } rows[] = {
        {"default limit of 1 %", "", false, 1},
        {"generous limit", "50", true, 0},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args{"audit", path.string()};
        // An empty limit leaves the option out altogether, which makes the tool apply its own
        // default.
        if (!row.limit.empty()) args.insert(args.end(), {"--max-blowout", row.limit});
        const auto r = runOrvane(args);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name << ": " << r.err;
        const auto report = nlohmann::json::parse(r.out, nullptr, false);
        ASSERT_TRUE(report.is_object()) << row.name << ": " << r.out;
        EXPECT_EQ(report["photorealism"]["passedBlowoutGate"], row.gate) << row.name;
    }
}

TEST_F(AuditVerb, BadUsageAndUnreadableImages) {
    const std::string clean = frameFile("frame.png", "Battery 400 Ah");
    const fs::path notImage = dir_ / "notes.png";
    // The temporary stream is destroyed at the end of this statement, so the text is flushed and
    // the file closed before the tool opens it.
    std::ofstream(notImage) << "not an image";
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        const char* message;
    } rows[] = {
        {"no image", {"audit"}, 2, "usage:"},
        {"two images", {"audit", clean, clean}, 2, "usage:"},
        {"limit not a number", {"audit", clean, "--max-blowout", "lots"}, 2, "--max-blowout"},
        {"limit not finite", {"audit", clean, "--max-blowout", "nan"}, 2, "--max-blowout"},
        {"negative limit", {"audit", clean, "--max-blowout", "-1"}, 2, "--max-blowout"},
        {"unknown option", {"audit", clean, "--fast"}, 2, "usage:"},
        {"name not UTF-8", {"audit", clean, "--app", "\xff"}, 2, "UTF-8"},
        {"missing file", {"audit", (dir_ / "missing.png").string()}, 1, "cannot read"},
        {"not an image", {"audit", notImage.string()}, 1, "cannot read"},
    };
    for (const auto& row : rows) {
        const auto r = runOrvane(row.args);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name;
        EXPECT_NE(r.err.find(row.message), std::string::npos) << row.name << ": " << r.err;
        EXPECT_TRUE(r.out.empty()) << row.name << ": " << r.out;
    }
    // Help that was asked for goes to the output with exit code 0, while the usage text after a
    // mistake goes to the error stream with code 2.
    const auto help = runOrvane({"audit", "--help"});
    EXPECT_EQ(help.exitCode, 0);
    EXPECT_NE(help.out.find("usage: orvane audit IMAGE"), std::string::npos);
}
