#pragma once
// Helpers for share-code tests: hand-made codes and blueprints whose payload
// has a chosen size.

#include <cstdint>
#include <optional>
#include <string>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Base64/Base64.h"
#include "Platform/Crypto/Crypto.h"
#include "Platform/Unicode/Unicode.h"
#include "tests/Blueprints/BlueprintFixtures.h"

namespace orvane::testing {

/// "OV3D-" + upper-case hash prefix of `json` + "-" + URL-safe Base64 of `payload`.
inline std::string handMadeCode(const std::string& json, const std::string& payload) {
    return "OV3D-" + platform::uppercased(platform::sha256Hex(json).substr(0, 8)) + "-" +
           platform::base64UrlEncodeUnpadded(payload);
}

/// Deterministic text that deflate cannot shrink much (no JSON escapes).
inline std::string noisyText(std::size_t length, std::uint32_t seed) {
    static constexpr char alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+-";
    std::string text(length, ' ');
    std::uint32_t state = seed;
    for (auto& ch : text) {
        state = state * 1664525u + 1013904223u;
        ch = alphabet[(state >> 24) & 63];
    }
    return text;
}

/// The example van with a noisy title grown until its payload has exactly
/// `payloadBytes` bytes; nothing if no title length gives that size.
inline std::optional<Orvane3DBlueprint> blueprintWithPayload(std::int64_t payloadBytes) {
    // Deflate packs this 64-letter text to about 3/4 of its length.
    const auto target = static_cast<std::size_t>(payloadBytes);
    for (std::size_t length = target + target / 4; length < 2 * target; ++length) {
        auto blueprint = exampleVan();
        blueprint.title = noisyText(length, 7);
        if (OrvaneUGCShareCodec::encode(blueprint).compressedBytes == payloadBytes) return blueprint;
    }
    return std::nullopt;
}

}  // namespace orvane::testing
