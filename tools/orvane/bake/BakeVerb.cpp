// orvane bake OUTDIR — writes every weathering preset's albedo, normal and
// roughness maps as PNG files, so a person can look at them.

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

#include "OrvaneNextKit/Rendering/OrvaneSceneKitRealism.h"
#include "OrvaneNextKit/Rendering/ProceduralWeatheringBaker.h"
#include "Platform/Files/FileErrors.h"
#include "Platform/Image/PngFile.h"
#include "Platform/Text/PrintableText.h"
#include "tools/orvane/Verb.h"

namespace {

constexpr const char* kUsage =
    "usage: orvane bake OUTDIR [--dimension N] [--seed S] [--preset NAME]\n"
    "  Bakes the weathering presets and writes NAME_albedo.png, NAME_normal.png\n"
    "  and NAME_roughness.png for each into OUTDIR (created when missing).\n"
    "  --dimension N  side of the square maps in texels, 1...4096 (default 512)\n"
    "  --seed S       noise seed, 0...4294967295 (default 4301, as materials use)\n"
    "  --preset NAME  only this preset (brushedTitanium, pouredConcrete, ...)\n";

// Takes plain digits alone, so a sign, a space or a decimal point is refused, while leading zeros
// pass ("0512" gives 512). The limit of 12 characters keeps the sum far below the int64 maximum,
// so the loop needs no overflow test; a 13-digit text is refused even if its leading zeros would
// make it small.
std::optional<std::int64_t> parseInteger(const std::string& text, std::int64_t lo, std::int64_t hi) {
    if (text.empty() || text.size() > 12) return std::nullopt;
    std::int64_t value = 0;
    for (char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        // "512" goes 5, 51, 512. The range is tested after the loop, on the finished value.
        value = value * 10 + (ch - '0');
    }
    if (value < lo || value > hi) return std::nullopt;
    return value;
}

const orvane::tool::VerbSyntax kSyntax{{},
                                       {"--dimension", "--seed", "--preset"},
                                       {},
                                       {{"--preset", orvane::tool::rawNames<orvane::WeatheringMaterialPreset>()}}};

int runBake(const orvane::tool::Arguments& args) {
    using namespace orvane;
    // A syntax error is reported before --help is looked at, so a faulty option next to --help
    // ends in the usage error.
    const auto parsed = tool::parseArguments(args, kSyntax);
    if (!parsed.error.empty()) return tool::usageError(parsed.error, kUsage);
    if (parsed.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parsed.positional.size() != 1) return tool::usageError("bake needs one output folder", kUsage);

    std::int64_t dimension = 512;
    if (auto text = parsed.option("--dimension")) {
        auto value = parseInteger(*text, 1, 4096);
        if (!value) return tool::usageError("--dimension must be a whole number from 1 to 4096", kUsage);
        dimension = *value;
    }
    // The default comes from the constant, but the usage text spells it out as a number; a change
    // of one needs a change of the other.
    std::uint32_t seed = OrvaneSceneKitRealism::kWeatheredMaterialSeed;
    if (auto text = parsed.option("--seed")) {
        auto value = parseInteger(*text, 0, 4294967295LL);
        if (!value) return tool::usageError("--seed must be a whole number from 0 to 4294967295", kUsage);
        // The cast loses nothing, because the upper bound above is the largest 32-bit unsigned
        // value.
        seed = static_cast<std::uint32_t>(*value);
    }
    std::vector<WeatheringMaterialPreset> presets;
    if (auto name = parsed.option("--preset")) {
        auto preset = fromRaw<WeatheringMaterialPreset>(*name);
        if (!preset) {
            // The list of names is built from allCases, so a new preset appears in this message
            // without a change here.
            std::string known;
            for (auto each : allCases<WeatheringMaterialPreset>()) {
                known += known.empty() ? "" : ", ";
                known += rawValue(each);
            }
            return tool::usageError("unknown preset '" + *name + "' (one of: " + known + ")", kUsage);
        }
        presets.push_back(*preset);
    } else {
        const auto all = allCases<WeatheringMaterialPreset>();
        presets.assign(all.begin(), all.end());
    }

    const std::filesystem::path outDir = parsed.positional.front();
    std::error_code ec;
    // Asked before anything is created, so that a failure below can tell a path already taken by a
    // file from a folder that could not be made. A missing path is no error here; ec is set when
    // the path could not be examined, and then creating is not tried.
    const bool standsThere = std::filesystem::exists(outDir, ec);
    if (!ec) std::filesystem::create_directories(outDir, ec);
    std::error_code notADirectory;
    // A folder that already exists passes both tests. The separate is_directory check means that
    // success rests on what is really there, not on create_directories alone having reported no
    // error; in that case ec is 0 and ENOTDIR supplies the reason.
    if (ec || !std::filesystem::is_directory(outDir, notADirectory)) {
        const std::string why = standsThere ? "something other than a folder stands there"
                                            : platform::fileErrorReason(ec ? ec.value() : ENOTDIR);
        std::fprintf(stderr, "orvane: cannot create folder %s: %s\n", platform::printableText(outDir.string()).c_str(),
                     why.c_str());
        return 1;
    }

    // The first failure ends the run with status 1. Files written before it stay in the folder,
    // and their paths are already on stdout.
    for (auto preset : presets) {
        const auto maps = ProceduralWeatheringBaker::bake(preset, dimension, seed);
        // The table below holds references to the vectors in maps, not copies, so maps has to live
        // as long as the loop over files.
        const struct {
            const char* suffix;
            const std::vector<std::uint8_t>& bytes;
        } files[] = {{"albedo", maps.albedoRGBA}, {"normal", maps.normalRGBA}, {"roughness", maps.roughnessRGBA}};
        for (const auto& file : files) {
            const auto path = outDir / (std::string(rawValue(preset)) + "_" + file.suffix + ".png");
            const auto image = platform::RgbaImage::make(dimension, dimension, file.bytes);
            std::string error;
            // When make() gives nothing, writePng is not called and error stays empty, which is
            // why the message has a fixed text to fall back on.
            if (!image || !platform::writePng(*image, path, &error)) {
                std::fprintf(stderr, "orvane: %s\n", error.empty() ? "cannot make the image" : error.c_str());
                return 1;
            }
            std::printf("%s\n", path.string().c_str());
        }
    }
    return 0;
}

// kSyntax must stay defined above this object: objects of one source file are initialised in the
// order they are written.
const orvane::tool::Verb verb{"bake", "write the weathering presets' maps as PNG files", kSyntax, runBake};

}  // namespace
