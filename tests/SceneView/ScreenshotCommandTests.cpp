// `trailwick3d --screenshot`: the headless path of the application binary.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Image/PngFile.h"

namespace {

// Runs the binary through the shell and returns its exit code. Callers must quote paths inside the
// arguments themselves; error output is dropped.
int runApp(const std::string& arguments) {
    // One pixel per point unless a row asks otherwise, whatever the desktop or settings say.
    const std::string command =
        std::string("ORVANE_UI_SCALE=1 '") + ORVANE_BINARY_DIR + "/bin/trailwick3d' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
    // -1 stands for anything but a normal exit and matches none of the codes the tests expect.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(ScreenshotCommand, WritesAPngOfTheRequestedSizeOrFailsClearly) {
    const auto dir = std::filesystem::temp_directory_path() / ("trailwick-shot-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string out = (dir / "van.png").string();
    struct Row {
        const char* name;
        std::string arguments;
        int exitCode;
        bool writesFile;
        int width = 0, height = 0;  // of the written file, pixels
    };
    const Row rows[] = {
        {"size and frames", "--screenshot '" + out + "' --size 1000x700 --frames 2", 0, true, 1000, 700},
        {"twice the pixels per point", "--screenshot '" + out + "' --size 1000x700 --frames 2 --scale 2", 0, true, 2000,
         1400},
        {"scale out of range", "--screenshot '" + out + "' --scale 5", 2, false},
        {"scale not a number", "--screenshot '" + out + "' --scale big", 2, false},
        {"size without a height", "--screenshot '" + out + "' --size 200x", 2, false},
        {"size too small", "--screenshot '" + out + "' --size 8x8", 2, false},
        {"negative frames", "--screenshot '" + out + "' --frames -1", 2, false},
        {"folder that does not exist",
         "--screenshot '" + (dir / "missing" / "van.png").string() + "' --size 960x680 --frames 1", 1, false},
    };
    for (const Row& row : rows) {
        std::filesystem::remove(out);
        EXPECT_EQ(runApp(row.arguments), row.exitCode) << row.name;
        EXPECT_EQ(std::filesystem::exists(out), row.writesFile) << row.name;
        if (row.writesFile) {
            const auto image = orvane::platform::readPng(out);
            ASSERT_TRUE(image) << row.name;
            EXPECT_EQ(image->width, row.width) << row.name;
            EXPECT_EQ(image->height, row.height) << row.name;
        }
    }
    // The window never shrinks below its minimum content size, so a smaller
    // capture is refused rather than made at another size.
    std::filesystem::remove(out);
    EXPECT_EQ(runApp("--screenshot '" + out + "' --size 200x150 --frames 1"), 2);
    EXPECT_FALSE(std::filesystem::exists(out));
    std::filesystem::remove_all(dir);
}

// The default build (bed down, 36 gal of water, 600 Ah) after three frames
// of 1/60 s, worked by hand: water 36 x 3.785 = 136.26 kg, battery
// 6 x 11.8 = 70.8 kg, with the 295 kg of galley and bed 502.06 kg.
TEST(ScreenshotCommand, HeadlessStillPrintsTheFigures) {
    const std::string command =
        std::string("ORVANE_UI_SCALE=1 '") + ORVANE_BINARY_DIR + "/bin/trailwick3d' --headless --frames 3 2>/dev/null";
    FILE* pipe = ::popen(command.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    std::string out;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;) out.append(buffer, n);
    const int status = ::pclose(pipe);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    for (const char* line : {"murphyBedDown        true\n", "waterTankGallons     36\n", "batteryAh            600\n",
                             "simTime              0.0500 s\n", "waterMassKg          136.260\n",
                             "batteryMassKg        70.800\n", "totalBuildMassKg     502.06\n"}) {
        EXPECT_NE(out.find(line), std::string::npos) << "missing \"" << line << "\" in\n" << out;
    }
    EXPECT_EQ(out.rfind("Axle 46/54 \u00B7 502 kg Build", 0), 0u) << out;
}
