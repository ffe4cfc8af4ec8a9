#pragma once
// Base64 of RFC 4648. Encoding never breaks lines; decoding is strict: any
// byte outside the alphabet (white space included), misplaced padding or an
// impossible length makes the whole text undecodable.

#include <optional>
#include <string>
#include <string_view>

namespace orvane::platform {

/// Standard alphabet ("+", "/"), padded with "=" to a multiple of 4.
std::string base64Encode(std::string_view bytes);

/// URL-safe alphabet ("-", "_"), no padding.
std::string base64UrlEncodeUnpadded(std::string_view bytes);

/// Decodes standard Base64. The length must be a multiple of 4, with at most
/// two "=" and only at the end.
std::optional<std::string> base64Decode(std::string_view text);

}  // namespace orvane::platform
