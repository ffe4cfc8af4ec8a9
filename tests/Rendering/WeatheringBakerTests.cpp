/*
 * Checks ProceduralWeatheringBaker down to single bytes. The map tests bake a preset at a given
 * size and seed, read texels back through texelAt and compare them with values worked out here
 * from the pattern's formula. Other tests probe the noise function, the wrapping of a map into an
 * image, and the micro-detail GLSL text, which is finally handed to glslangValidator. The tests
 * share no state, so their order is free; the compile test also writes to disk and needs that tool
 * installed.
 */
#include <gtest/gtest.h>

#include <unistd.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "OrvaneNextKit/Rendering/ProceduralWeatheringBaker.h"
#include "Platform/Scene/SurfaceShaderContract.h"

using namespace orvane;
namespace baker = orvane::ProceduralWeatheringBaker;

namespace {

using Bytes = std::vector<std::uint8_t>;

// Maps are row-major with four bytes per texel: row 1, column 2 of a 96-texel map starts at byte
// (1 * 96 + 2) * 4 = 392. Nothing checks the index, so r and c must lie in 0 to n - 1 and n must
// be the baked size.
std::array<std::uint8_t, 4> texelAt(const Bytes& map, std::int64_t n, std::int64_t r, std::int64_t c) {
    const auto i = static_cast<std::size_t>((r * n + c) * 4);
    return {map[i], map[i + 1], map[i + 2], map[i + 3]};
}

}  // namespace

// --- determinism and seeds ---------------------------------------------------

TEST(WeatheringBake, SameArgumentsGiveSameBytesAndOnlyTheWeaveIgnoresTheSeed) {
    for (auto preset : allCases<WeatheringMaterialPreset>()) {
        SCOPED_TRACE(std::string(rawValue(preset)));
        const auto first = baker::bake(preset, 40, 4301);
        const auto again = baker::bake(preset, 40, 4301);
        const auto reseeded = baker::bake(preset, 40, 4302);
        EXPECT_EQ(first, again);
        EXPECT_EQ(first.dimension, 40);
        EXPECT_EQ(first.albedoRGBA.size(), 40u * 40u * 4u);
        // The weave takes nothing from the seed, so all its maps must match for 4301 and 4302. For
        // the other presets a change in the albedo is enough; their normal and roughness maps are
        // not compared.
        if (preset == WeatheringMaterialPreset::carbonFiberWeave) {
            EXPECT_EQ(first, reseeded);
        } else {
            EXPECT_NE(first.albedoRGBA, reseeded.albedoRGBA);
        }
    }
}

TEST(WeatheringBake, EveryAlphaByteIsOpaque) {
    for (auto preset : allCases<WeatheringMaterialPreset>()) {
        SCOPED_TRACE(std::string(rawValue(preset)));
        const auto set = baker::bake(preset, 33, 7);
        for (const Bytes* map : {&set.albedoRGBA, &set.normalRGBA, &set.roughnessRGBA}) {
            for (std::size_t i = 3; i < map->size(); i += 4) ASSERT_EQ((*map)[i], 255) << "byte " << i;
        }
    }
}

TEST(WeatheringBake, EmptyAndNegativeSizesGiveEmptyMaps) {
    for (std::int64_t n : {0, -5}) {
        const auto set = baker::bake(WeatheringMaterialPreset::pouredConcrete, n, 1);
        EXPECT_EQ(set.dimension, 0);
        EXPECT_TRUE(set.albedoRGBA.empty());
        EXPECT_TRUE(set.normalRGBA.empty());
        EXPECT_TRUE(set.roughnessRGBA.empty());
    }
}

// --- tiling --------------------------------------------------------------------

TEST(WeatheringBake, NoiseRepeatsAcrossTheUnitSquare) {
    for (std::int32_t period : {8, 32}) {
        for (float x : {0.0f, 0.13f, 0.5f, 0.97f}) {
            for (float y : {0.0f, 0.31f, 0.875f}) {
                const float here = baker::valueNoise(x, y, period, 99);
                EXPECT_GE(here, 0.0f);
                EXPECT_LE(here, 1.0f);
                // Adding 1 to 0.13 rounds away low bits of the float, so the repeat is compared
                // with a tolerance and not for equality.
                EXPECT_NEAR(baker::valueNoise(x + 1, y, period, 99), here, 1e-4f);
                EXPECT_NEAR(baker::valueNoise(x, y + 1, period, 99), here, 1e-4f);
                // Coordinates below zero must wrap too. The % of C++ keeps the sign of its left
                // side, so a lattice index of -7 with period 8 has to count as 1.
                EXPECT_NEAR(baker::valueNoise(x - 1, y - 1, period, 99), here, 1e-4f);
            }
        }
    }
}

TEST(WeatheringBake, NormalPassWrapsAtTheEdges) {
    // 96 texels: four per weave cell. Texel (0, 0) has cell (23, ·) and (·, 23)
    // of the other tone as its wrapped left and upper neighbours.
    const auto set = baker::bake(WeatheringMaterialPreset::carbonFiberWeave, 96, 0);
    // The wrapped left and upper neighbours have the other tone while the right and lower ones
    // share the corner's cell, so both slopes see the full step of 0.34. Clamping at the edge
    // would compare the cell with itself and give a flat normal.
    const float d = 0.68f - 0.34f;
    const float nx = -2.4f * d;
    const float inv = 1.0f / std::sqrt(nx * nx + nx * nx + 1.0f);
    // Maps -1..1 to 0..255 and drops the fraction. Here nx is -0.816 and inv about 0.6549, so x
    // and y come to 59.37, stored as 59, and z to 210.997, stored as 210; rounding to nearest
    // would make that 211.
    const auto byte = [](float v) { return static_cast<std::uint8_t>(std::trunc((v * 0.5f + 0.5f) * 255.0f)); };
    const auto corner = texelAt(set.normalRGBA, 96, 0, 0);
    EXPECT_EQ(corner[0], byte(nx * inv));
    EXPECT_EQ(corner[1], byte(nx * inv));
    EXPECT_EQ(corner[2], byte(inv));
}

// --- pattern rules -------------------------------------------------------------

TEST(WeatheringBake, CarbonWeaveIsA24By24CheckerboardWithFlatCellInteriors) {
    // 100 is not a multiple of 24, so its cells differ in size: rows 0 to 4 fall in cell 0, rows 5
    // to 8 in cell 1. At 24 each cell is a single texel.
    for (std::int64_t n : {24, 96, 100, 240}) {
        SCOPED_TRACE(n);
        const auto set = baker::bake(WeatheringMaterialPreset::carbonFiberWeave, n, 5);
        for (std::int64_t r = 0; r < n; ++r) {
            for (std::int64_t c = 0; c < n; ++c) {
                const bool even = ((24 * r) / n + (24 * c) / n) % 2 == 0;
                const auto albedo = texelAt(set.albedoRGBA, n, r, c);
                ASSERT_EQ(albedo[0], even ? 61 : 28) << r << "," << c;
                ASSERT_EQ(texelAt(set.roughnessRGBA, n, r, c)[0], even ? 45 : 91);
            }
        }
    }
    // At 96 a cell is four texels wide, so offsets 1 and 2 inside it have both neighbours in the
    // same cell. The points below use such offsets: 50 and 6 both leave 2 when divided by 4.
    const auto set = baker::bake(WeatheringMaterialPreset::carbonFiberWeave, 96, 5);
    // Inside a cell all four neighbours share the height.
    for (auto [r, c] : {std::pair{1, 1}, std::pair{50, 6}, std::pair{94, 93}}) {
        EXPECT_EQ(texelAt(set.normalRGBA, 96, r, c), (std::array<std::uint8_t, 4>{127, 127, 255, 255}));
    }
}

TEST(WeatheringBake, BrickCoursesStartWithMortarRowsAndAlternateJoints) {
    const std::int64_t n = 128;
    const auto set = baker::bake(WeatheringMaterialPreset::warmBrickHearth, n, 4301);
    const std::array<std::uint8_t, 4> mortar{140, 132, 122, 255};
    // Rows 0–1 of every 16-row course are bed joints across the whole width.
    for (std::int64_t r : {0, 1, 16, 17, 112, 113}) {
        for (std::int64_t c = 0; c < n; ++c) ASSERT_EQ(texelAt(set.albedoRGBA, n, r, c), mortar) << r << "," << c;
        EXPECT_EQ(texelAt(set.roughnessRGBA, n, r, 5)[0], 234);
    }
    // Head joints: at u = 0 on even courses, shifted half a brick on odd ones.
    EXPECT_EQ(texelAt(set.albedoRGBA, n, 8, 0), mortar);
    // Row 8 lies in course 0 and row 24 in course 1. With bricks 32 texels wide and a shift of 16,
    // columns 0 and 16 swap roles between the two rows: joint in one, middle of a brick in the
    // other.
    EXPECT_NE(texelAt(set.albedoRGBA, n, 8, 16), mortar);
    EXPECT_NE(texelAt(set.albedoRGBA, n, 24, 0), mortar);
    EXPECT_EQ(texelAt(set.albedoRGBA, n, 24, 16), mortar);
    // A brick is red-dominant.
    const auto brick = texelAt(set.albedoRGBA, n, 8, 8);
    EXPECT_GT(brick[0], brick[1] + 40);
}

TEST(WeatheringBake, ConcreteTexelFollowsItsFormula) {
    // Texel (r, c) of an n-bake samples the noise at (c / n, r / n).
    const std::int64_t n = 32;
    const std::uint32_t seed = 4301;
    const auto set = baker::bake(WeatheringMaterialPreset::pouredConcrete, n, seed);
    const auto toByte = [](float v) { return static_cast<std::uint8_t>(std::clamp(std::trunc(v * 255.0f), 0.0f, 255.0f)); };
    int patches = 0;
    for (std::int64_t r = 0; r < n; r += 3) {
        for (std::int64_t c = 0; c < n; c += 5) {
            const float u = static_cast<float>(c) / 32.0f, v = static_cast<float>(r) / 32.0f;
            const float A = baker::valueNoise(u, v, 8, seed);
            const float B = baker::valueNoise(u, v, 32, seed + 71);
            // B both darkens the texel below 0.22 and sets the roughness. With A = 0.5 and B = 0.2
            // the tone is 0.55 * 0.68 = 0.374, red byte 95; with B = 0.3 it stays 0.55, red byte
            // 140.
            const float f = B < 0.22f ? 0.68f : 1.0f;
            patches += B < 0.22f;
            const float cc = (0.48f + 0.14f * A) * f;
            const auto albedo = texelAt(set.albedoRGBA, n, r, c);
            EXPECT_EQ(albedo[0], toByte(cc));
            EXPECT_EQ(albedo[1], toByte(0.99f * cc));
            EXPECT_EQ(albedo[2], toByte(0.96f * cc));
            EXPECT_EQ(texelAt(set.roughnessRGBA, n, r, c)[1], toByte(0.72f + 0.18f * B));
        }
    }
    EXPECT_GT(patches, 0) << "the sample should include a darker patch";
}

// --- images --------------------------------------------------------------------

TEST(WeatheringBake, ImagesWrapMatchingMapsOnly) {
    const auto set = baker::bake(WeatheringMaterialPreset::artisanPorcelain, 16, 1);
    const auto image = baker::makeCGImage(set.albedoRGBA, 16);
    ASSERT_TRUE(image);
    EXPECT_EQ(image->width, 16);
    EXPECT_EQ(image->height, 16);
    EXPECT_EQ(image->rowBytes(), 64);
    EXPECT_EQ(image->rgba, set.albedoRGBA);
    EXPECT_FALSE(baker::makeCGImage(set.albedoRGBA, 15));
    // The byte count does match here, 0 for 0, so an empty image has to be refused on its own
    // account.
    EXPECT_FALSE(baker::makeCGImage({}, 0));
}

// --- micro-detail --------------------------------------------------------------

TEST(WeatheringMicroDetail, LiteralsAreShortestRoundTripWithAFraction) {
    struct Row {
        const char* name;
        float value;
        const char* text;
    };
    // The digits must be chosen for float precision, since 0.1f widened to double prints as
    // 0.10000000149 and more. The trailing .0 matters as well: a bare 16 is an int literal in
    // GLSL.
    const Row rows[] = {
        {"whole", 16.0f, "16.0"},
        {"product", 0.85f * 16.0f, "13.6"},
        {"small", 0.05f, "0.05"},
        {"no exponent for tiny values", 1e-7f, "0.0000001"},
        {"no exponent for large values", 1e8f, "100000000.0"},
        {"negative", -2.5f, "-2.5"},
        {"float, not double, precision", 0.1f, "0.1"},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(baker::shaderFloatLiteral(row.value), row.text);
        EXPECT_EQ(std::stof(baker::shaderFloatLiteral(row.value)), row.value);
    }
}

TEST(WeatheringMicroDetail, SnippetCarriesThePresetConstants) {
    const std::string s = baker::microDetailSurfaceSnippet(WeatheringMaterialPreset::brushedTitanium, 0.3f);
    for (const char* literal : {"* 16.0 ", "* 13.6)", "* 33.6 ", "* 26.4)", "1.0 - 0.16,", "0.3)"}) {
        EXPECT_NE(s.find(literal), std::string::npos) << literal << "\n" << s;
    }
    // Products go through the same formatter, because 0.35f * 0.16f computed in float need not
    // print as plain 0.056.
    EXPECT_NE(s.find(baker::shaderFloatLiteral(0.35f * 0.16f)), std::string::npos);
    EXPECT_NE(s.find(baker::shaderFloatLiteral(0.4f * 0.3f)), std::string::npos);
    EXPECT_EQ(s.find('@'), std::string::npos);
    EXPECT_NE(s.find("ovModelTransform * vec4(ovSurface.positionModel, 1.0)"), std::string::npos);
}

TEST(WeatheringMicroDetail, StrengthIsClampedToTheUsefulRange) {
    struct Row {
        const char* name;
        float given;
        float used;
    };
    // NaN compares false with both bounds, so std::clamp would hand it back unchanged; here it has
    // to land on the lower bound, 0.05.
    const Row rows[] = {
        {"too strong", 0.9f, 0.45f}, {"zero", 0.0f, 0.05f},   {"negative", -1.0f, 0.05f},
        {"in range", 0.2f, 0.2f},    {"NaN", std::nanf(""), 0.05f},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(baker::clampMicroDetailStrength(row.given), row.used);
        // The snippet clamps for itself: a caller may pass a raw strength and gets the text of the
        // clamped one.
        EXPECT_EQ(baker::microDetailSurfaceSnippet(WeatheringMaterialPreset::flutedWalnut, row.given),
                  baker::microDetailSurfaceSnippet(WeatheringMaterialPreset::flutedWalnut, row.used));
    }
}

// The renderer compiles exactly this text; check that it is valid GLSL 330
// against the surface contract for every preset.
TEST(WeatheringMicroDetail, SnippetCompilesAgainstTheSurfaceContract) {
    const auto dir = std::filesystem::temp_directory_path() / ("orvane_microdetail_glsl_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    for (auto preset : allCases<WeatheringMaterialPreset>()) {
        SCOPED_TRACE(std::string(rawValue(preset)));
        // glslangValidator picks the shader stage from the file suffix, so .frag is required.
        const auto path = dir / (std::string(rawValue(preset)) + ".frag");
        {
            // The stream has its own block so that the file is flushed and closed before the
            // validator reads it.
            std::ofstream out(path);
            // The snippet becomes the body of the stage function, after the contract's
            // declarations. main builds an OvSurface by position, so its arguments must follow the
            // struct's fields in number, order and type.
            out << "#version 330 core\n"
                << platform::kSurfaceStageDeclarations << "void " << platform::kSurfaceStageFunction << "(inout OvSurface "
                << platform::kSurfaceVariable << ") {\n"
                << baker::microDetailSurfaceSnippet(preset, 0.25f) << "}\n"
                << "out vec4 fragColor;\n"
                   "void main() {\n"
                   "    OvSurface s = OvSurface(vec3(0.0), vec3(1.0), vec2(0.5), vec3(0.0, 0.0, 1.0), vec4(1.0), 0.5,\n"
                   "                            0.0, vec3(0.0), 1.0);\n"
                   "    ovSurfaceStage(s);\n"
                   "    fragColor = vec4(s.diffuse.rgb * s.roughness, 1.0);\n"
                   "}\n";
        }
        const std::string command = "glslangValidator " + path.string() + " > " + (dir / "log.txt").string() + " 2>&1";
        const int status = std::system(command.c_str());
        std::ifstream log(dir / "log.txt");
        const std::string text((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
        EXPECT_EQ(status, 0) << text;
    }
    std::filesystem::remove_all(dir);
}
