#pragma once
// Bakes tileable albedo, normal and roughness maps for the weathering presets
// from seeded value noise and pattern rules, and writes each preset's
// micro-detail surface snippet. Pure: the same arguments always give the
// same bytes; nothing is cached.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "OrvaneNextKit/Rendering/WeatheringMaterialPreset.h"
#include "Platform/Image/RgbaImage.h"

namespace orvane {

struct BakedPBRTextureSet {
    /// Side length n of the square maps, in texels.
    std::int64_t dimension = 0;
    /// n × n × 4 bytes each, rows top to bottom, R G B A, A always 255.
    std::vector<std::uint8_t> albedoRGBA;
    /// Tangent-space normal as (N × 0.5 + 0.5) × 255.
    std::vector<std::uint8_t> normalRGBA;
    /// Roughness × 255 in R, G and B.
    std::vector<std::uint8_t> roughnessRGBA;

    bool operator==(const BakedPBRTextureSet&) const = default;
};

/// The per-preset constants of the micro-detail term: pattern frequency F
/// and cavity depth C.
struct MicroDetailConstants {
    float frequency;
    float cavityDepth;
};

namespace ProceduralWeatheringBaker {

/// Bakes the three maps at side `dimension` (negative counts as 0, which
/// gives empty maps) with noise seeded by `seed`.
BakedPBRTextureSet bake(WeatheringMaterialPreset preset, std::int64_t dimension, std::uint32_t seed);

/// An n × n image over one of the baked byte arrays, tagged as premultiplied
/// alpha (the maps are opaque, so the bytes are unchanged). Nothing when n is
/// not positive or the array does not hold n × n × 4 bytes.
std::optional<platform::RgbaImage> makeCGImage(const std::vector<std::uint8_t>& rgba, std::int64_t dimension);

/// Tileable lattice noise in 0…1 with `period` cells across the unit
/// square: it repeats when x or y grows by 1. The bakes draw from it. A
/// period below 1 gives 0.
float valueNoise(float x, float y, std::int32_t period, std::uint32_t seed);

MicroDetailConstants microDetailConstants(WeatheringMaterialPreset preset);

/// The strength actually used by the micro-detail term: clamped to
/// 0.05 … 0.45 (a NaN strength counts as the lower bound).
float clampMicroDetailStrength(float strength);

/// The micro-detail term as a surface-stage snippet (see
/// Platform/Scene/SurfaceShaderContract.h): a world-space cavity that darkens
/// the diffuse colour and a roughness variation. `strength` is clamped first.
std::string microDetailSurfaceSnippet(WeatheringMaterialPreset preset, float strength);

/// The shortest decimal that reads back as `value` as a 32-bit float, never
/// in exponent form and always with a fractional digit ("16.0", "13.6").
std::string shaderFloatLiteral(float value);

}  // namespace ProceduralWeatheringBaker

}  // namespace orvane
