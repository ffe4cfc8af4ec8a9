#pragma once
// The two layer encodings of a USDZ package. Both fill the same Layer model;
// both fail (nothing, `error` set) on malformed input rather than guess.

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "Platform/Usd/UsdLayer.h"

namespace orvane::platform::usd {

/// True when the bytes start like a binary crate layer ("PXR-USDC").
bool looksLikeCrate(std::span<const std::uint8_t> bytes);

/// A binary crate layer, version 0.4 and later.
std::optional<Layer> readCrateLayer(std::span<const std::uint8_t> bytes, std::string* error);

/// A text layer ("#usda 1.0").
std::optional<Layer> readTextLayer(std::string_view text, std::string* error);

}  // namespace orvane::platform::usd
