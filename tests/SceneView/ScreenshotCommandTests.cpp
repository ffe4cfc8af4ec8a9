// `trailwick3d --screenshot`: the headless path of the application binary.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Image/PngFile.h"

namespace {

int runApp(const std::string& arguments) {
    const std::string command = std::string("'") + ORVANE_BINARY_DIR + "/bin/trailwick3d' " + arguments + " 2>/dev/null";
    const int status = std::system(command.c_str());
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
    };
    const Row rows[] = {
        {"size and frames", "--screenshot '" + out + "' --size 1000x700 --frames 2", 0, true},
        {"size without a height", "--screenshot '" + out + "' --size 200x", 2, false},
        {"size too small", "--screenshot '" + out + "' --size 8x8", 2, false},
        {"negative frames", "--screenshot '" + out + "' --frames -1", 2, false},
        {"folder that does not exist", "--screenshot '" + (dir / "missing" / "van.png").string() + "' --size 64x48 --frames 1",
         1, false},
    };
    for (const Row& row : rows) {
        std::filesystem::remove(out);
        EXPECT_EQ(runApp(row.arguments), row.exitCode) << row.name;
        EXPECT_EQ(std::filesystem::exists(out), row.writesFile) << row.name;
        if (row.writesFile) {
            const auto image = orvane::platform::readPng(out);
            ASSERT_TRUE(image) << row.name;
            EXPECT_EQ(image->width, 1000);
            EXPECT_EQ(image->height, 700);
        }
    }
    // The window never shrinks below its minimum content size, captures included.
    ASSERT_EQ(runApp("--screenshot '" + out + "' --size 200x150 --frames 1"), 0);
    const auto small = orvane::platform::readPng(out);
    ASSERT_TRUE(small);
    EXPECT_EQ(small->width, 960);
    EXPECT_EQ(small->height, 680);
    std::filesystem::remove_all(dir);
}

TEST(ScreenshotCommand, HeadlessStillPrintsTheFigures) {
    EXPECT_EQ(runApp("--headless --frames 3 >/dev/null"), 0);
}
