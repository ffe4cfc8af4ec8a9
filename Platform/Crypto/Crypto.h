#pragma once
// Hashing and randomness the kit needs: SHA-256 of byte strings (share codes,
// record fingerprints) and random version-4 UUIDs.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>

namespace orvane::platform {

using Sha256Digest = std::array<std::uint8_t, 32>;

/// SHA-256 of `bytes`.
Sha256Digest sha256(std::string_view bytes);

/// SHA-256 of `bytes` as 64 lower-case hexadecimal digits.
std::string sha256Hex(std::string_view bytes);

/// Lower-case hexadecimal text of arbitrary bytes, two digits per byte.
std::string hexLower(const std::uint8_t* bytes, std::size_t count);

/// A random (version 4, RFC 4122 variant) UUID in the usual 8-4-4-4-12 form,
/// upper-case hexadecimal, from the system's cryptographic random source.
std::string randomUUID();

}  // namespace orvane::platform
