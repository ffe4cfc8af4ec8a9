#pragma once
// Share codes: a blueprint as a compact, self-checking text that survives
// being pasted into a message.
//
//   "OV3D-" + 8 upper-case hex digits of SHA-256(JSON) + "-" +
//   unpadded URL-safe Base64 of the raw-DEFLATE-compressed canonical JSON
//
// and the deep link "orvane-3d://blueprint?code=" + code. Stateless; both
// operations may run on any thread.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "OrvaneNextKit/Blueprints/BlueprintSharePackage.h"
#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"

namespace orvane::OrvaneUGCShareCodec {

inline constexpr std::string_view codePrefix = "OV3D-";
inline constexpr std::string_view deepLinkPrefix = "orvane-3d://blueprint?code=";
/// Largest shareable payload in bytes, inclusive.
inline constexpr std::int64_t maxCompressedBytes = 4096;
/// Largest shareable node count, inclusive.
inline constexpr std::size_t maxNodeCount = 256;
/// Largest shareable absolute node coordinate, inclusive.
inline constexpr float coordinateBound = 10000.0f;
/// Largest JSON a code can carry when decoding.
inline constexpr std::size_t inflateLimitBytes = 65536;
/// Longest code body (after "OV3D-" and the hash) that decoding reads: the
/// Base64 of the largest payload any encoder makes for that JSON (a DEFLATE
/// stream is at most 256 bytes longer than what it holds). A longer body is
/// refused before it is decoded.
inline constexpr std::size_t maxBodyCharacters = (inflateLimitBytes + 256 + 2) / 3 * 4;

/// Encodes `blueprint` and checks it against the sharing limits. Never fails:
/// problems are notes in the package and `isValid` false. The code is still
/// produced for an invalid blueprint, except when it has no JSON form.
BlueprintSharePackage encode(const Orvane3DBlueprint& blueprint);

/// Reads a bare code, or any text containing "code=" followed by a code
/// (a deep link, possibly with further query items after "&"). Nothing when
/// the text does not verify against its hash or does not read as a blueprint.
/// Sharing limits are not applied here.
std::optional<Orvane3DBlueprint> decode(std::string_view text);

}  // namespace orvane::OrvaneUGCShareCodec
