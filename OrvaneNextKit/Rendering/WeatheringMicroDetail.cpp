// The weathering micro-detail term as a surface-stage snippet. The constants
// are computed in 32-bit floats and written as the shortest decimals that
// read back to the same floats, so the shader sees exactly these values.

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <string_view>

#include "OrvaneNextKit/Rendering/ProceduralWeatheringBaker.h"

namespace orvane::ProceduralWeatheringBaker {

namespace {

constexpr std::array<MicroDetailConstants, 6> kConstants{{
    {16.0f, 0.16f},  // brushedTitanium
    {7.2f, 0.24f},   // pouredConcrete
    {9.0f, 0.26f},   // warmBrickHearth
    {11.5f, 0.20f},  // flutedWalnut
    {20.0f, 0.18f},  // carbonFiberWeave
    {6.0f, 0.10f},   // artisanPorcelain
}};

// Placeholders in the template below, replaced by float literals.
constexpr std::string_view kTemplate =
    "// Weathering micro-detail: world-space cavity and roughness variation.\n"
    "vec3 ovWeatherP = (ovModelTransform * vec4(ovSurface.positionModel, 1.0)).xyz;\n"
    "float ovWeatherG1 = 0.5 + 0.5 * sin(ovWeatherP.x * @F + cos(ovWeatherP.z * @F085));\n"
    "float ovWeatherG2 = 0.5 + 0.5 * sin((ovWeatherP.x + 1.35 * ovWeatherP.y) * @F21 - ovWeatherP.z * @F165);\n"
    "float ovWeatherCavity = mix(1.0 - @C, 1.0 + @C035, 0.62 * ovWeatherG1 + 0.38 * ovWeatherG2);\n"
    "ovSurface.diffuse.rgb *= mix(1.0, ovWeatherCavity, @S);\n"
    "ovSurface.roughness = clamp(ovSurface.roughness + (0.5 - ovWeatherG2) * @S04, 0.08, 0.94);\n";

}  // namespace

MicroDetailConstants microDetailConstants(WeatheringMaterialPreset preset) {
    return kConstants[position(preset)];
}

float clampMicroDetailStrength(float strength) {
    if (!(strength >= 0.05f)) return 0.05f;
    return std::min(strength, 0.45f);
}

std::string shaderFloatLiteral(float value) {
    if (!std::isfinite(value)) return std::isnan(value) ? "0.0" : (value > 0 ? "3.4028235e38" : "-3.4028235e38");
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed);
    std::string text(buffer, result.ptr);
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string microDetailSurfaceSnippet(WeatheringMaterialPreset preset, float strength) {
    const MicroDetailConstants k = microDetailConstants(preset);
    const float s = clampMicroDetailStrength(strength);
    const float F = k.frequency;
    const float C = k.cavityDepth;
    // Longest names first, so "@F085" is not taken for "@F" followed by "085".
    const std::array<std::pair<std::string_view, float>, 8> values{{
        {"@F085", 0.85f * F},
        {"@F165", 1.65f * F},
        {"@F21", 2.1f * F},
        {"@C035", 0.35f * C},
        {"@S04", 0.4f * s},
        {"@F", F},
        {"@C", C},
        {"@S", s},
    }};
    std::string out;
    for (std::size_t i = 0; i < kTemplate.size();) {
        if (kTemplate[i] != '@') {
            out += kTemplate[i++];
            continue;
        }
        const auto match = std::find_if(values.begin(), values.end(),
                                        [&](const auto& entry) { return kTemplate.substr(i, entry.first.size()) == entry.first; });
        if (match == values.end()) {
            out += kTemplate[i++];
            continue;
        }
        out += shaderFloatLiteral(match->second);
        i += match->first.size();
    }
    return out;
}

}  // namespace orvane::ProceduralWeatheringBaker
