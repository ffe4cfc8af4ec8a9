// The `orvane sound render` verb, run as a user would.

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "Platform/Audio/WavFile.h"

namespace {

const std::string kTool = std::string(ORVANE_BINARY_DIR) + "/bin/orvane";

// The process id keeps test processes that run at the same time from sharing a file, and `name`
// tells the tests within one process apart.
std::string outputPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() /
            ("orvane_sound_" + std::to_string(::getpid()) + "_" + name))
        .string();
}

// Returns the tool's exit code, or -1 when the shell could not be started or was ended by a
// signal, a value that matches none of the codes expected below. The shell splits `args` at
// spaces.
int run(const std::string& args) {
    const int status = std::system((kTool + " sound " + args + " >/dev/null 2>&1").c_str());
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace

TEST(SoundRenderVerb, WritesTheCueAsPlayedWithItsReverbTail) {
    struct Row {
        const char* name;
        std::string options;
        // Length of the cue without its tail: 15876 frames are 0.36 s at 44100 Hz, and 9702 are
        // 0.22 s.
        std::uint32_t dryFrames;
    };
    const Row rows[] = {
        {"defaults", "subBassThump", 15876},
        {"variant and space", "uiGlassConfirm --variant 3 --space muffledInterior", 9702},
        {"options first", "--space=outdoorOpen --variant=1 render rainRoof", 15876},
    };
    for (const Row& row : rows) {
        const auto path = outputPath("ok.wav");
        // A row that starts with "--" already holds the word `render`, so just the path is added.
        const std::string args =
            row.options.rfind("--", 0) == 0 ? row.options + " " + path : "render " + row.options + " " + path;
        ASSERT_EQ(run(args), 0) << row.name;
        auto wav = orvane::platform::readWavFile(path);
        ASSERT_TRUE(wav) << row.name;
        EXPECT_EQ(wav->format().channelCount, 2u);
        EXPECT_EQ(wav->format().sampleRate, 44100.0);
        // The tail adds one second, so 15876 dry frames give 59976 in the file.
        EXPECT_EQ(wav->frameLength(), row.dryFrames + 44100u) << row.name;
        double early = 0, late = 0;
        // Sums the left channel's magnitude over the first 0.1 s, to compare with the last 0.1 s.
        // The floor of 1.0 below rejects a silent file.
        for (std::uint32_t i = 0; i < 4410; ++i) early += std::fabs(wav->channelData(0)[i]);
        for (std::uint32_t i = wav->frameLength() - 4410; i < wav->frameLength(); ++i) {
            late += std::fabs(wav->channelData(0)[i]);
        }
        EXPECT_GT(early, 1.0) << row.name;
        EXPECT_LT(late, early * 1e-3) << row.name << ": the tail has rung out";
        std::filesystem::remove(path);
    }
}

TEST(SoundRenderVerb, BadRequestsFailClearlyAndWriteNothing) {
    // All rows share this path, and none may create it.
    const auto path = outputPath("bad.wav");
    struct Row {
        const char* name;
        std::string args;
        int exitCode;
    };
    const Row rows[] = {
        {"unknown cue", "render thunder " + path, 2},
        {"variant out of range", "render timberStep --variant 4 " + path, 2},
        {"variant not a number", "render timberStep --variant one " + path, 2},
        {"unknown space", "render timberStep --space cave " + path, 2},
        {"unknown option", "render timberStep --loud " + path, 2},
        {"no file", "render timberStep", 2},
        {"no subcommand", "", 2},
        {"unknown subcommand", "play timberStep " + path, 2},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(run(row.args), row.exitCode) << row.name;
        EXPECT_FALSE(std::filesystem::exists(path)) << row.name;
    }
    // A sound request whose file cannot be written gives 1, apart from the 2 of a bad request.
    EXPECT_EQ(run("render timberStep /nonexistent-dir/out.wav"), 1);
    EXPECT_EQ(run("--help"), 0);
}
