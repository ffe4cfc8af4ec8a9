/*
 * Runs the built orvane binary's bake verb as a child process and judges it by its exit code and
 * the files it leaves. The fixture supplies a folder name that does not exist yet and a helper
 * that turns a command line into an exit code. The good run is compared with maps baked in this
 * process; the bad runs must exit with 2 and leave the folder absent.
 */
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "OrvaneNextKit/Rendering/ProceduralWeatheringBaker.h"
#include "Platform/Image/PngFile.h"

using namespace orvane;

namespace {

class BakeVerb : public ::testing::Test {
protected:
    // One folder per test and process: CTest runs the cases side by side.
    std::filesystem::path dir =
        std::filesystem::temp_directory_path() /
        ("orvane_bake_verb_" + std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()) + "_" +
         std::to_string(::getpid()));
    // Removes leftovers but does not create the folder: the bad-usage checks rely on its absence,
    // and a good run has to make it.
    void SetUp() override { std::filesystem::remove_all(dir); }
    void TearDown() override { std::filesystem::remove_all(dir); }

    // The arguments reach the shell unquoted, so a space splits them; the two-folder row counts on
    // that. A child that did not exit normally gives -1, which matches neither 0 nor 2.
    int run(const std::string& args) {
        const std::string command = std::string(ORVANE_BINARY_DIR) + "/bin/orvane bake " + args + " > /dev/null 2>&1";
        const int status = std::system(command.c_str());
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
};

}  // namespace

TEST_F(BakeVerb, WritesTheThreeMapsOfEveryPresetAsTheyWereBaked) {
    ASSERT_EQ(run(dir.string() + " --dimension 24 --seed 9"), 0);
    for (auto preset : allCases<WeatheringMaterialPreset>()) {
        SCOPED_TRACE(std::string(rawValue(preset)));
        const auto baked = ProceduralWeatheringBaker::bake(preset, 24, 9);
        const std::string stem = (dir / std::string(rawValue(preset))).string();
        const auto albedo = platform::readPng(stem + "_albedo.png");
        const auto normal = platform::readPng(stem + "_normal.png");
        const auto roughness = platform::readPng(stem + "_roughness.png");
        ASSERT_TRUE(albedo && normal && roughness);
        EXPECT_EQ(albedo->width, 24);
        EXPECT_EQ(albedo->rgba, baked.albedoRGBA);
        EXPECT_EQ(normal->rgba, baked.normalRGBA);
        EXPECT_EQ(roughness->rgba, baked.roughnessRGBA);
    }
}

TEST_F(BakeVerb, BadUsageIsRefusedWithoutWriting) {
    struct Row {
        const char* name;
        std::string args;
    };
    // 4294967296 is 2^32, one more than 32 bits can hold.
    const Row rows[] = {
        {"no folder", ""},
        {"two folders", dir.string() + " other"},
        {"zero size", dir.string() + " --dimension 0"},
        {"size with junk", dir.string() + " --dimension 12x"},
        {"seed too large", dir.string() + " --seed 4294967296"},
        {"unknown preset", dir.string() + " --preset marble"},
        {"unknown option", dir.string() + " --fast"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(run(row.args), 2);
        EXPECT_FALSE(std::filesystem::exists(dir));
    }
    // A good run into the same folder shows that the refusals came from the arguments, and that
    // --preset leaves another preset's maps unwritten.
    ASSERT_EQ(run(dir.string() + " --dimension 4 --preset pouredConcrete"), 0);
    EXPECT_TRUE(std::filesystem::exists(dir / "pouredConcrete_albedo.png"));
    EXPECT_FALSE(std::filesystem::exists(dir / "flutedWalnut_albedo.png"));
}
