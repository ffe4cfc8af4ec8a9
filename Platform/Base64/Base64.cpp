/*
 * Turns bytes into Base64 text and back. Both encoders share one routine that takes three bytes at
 * a time and differ only in alphabet and padding. Decoding looks characters up in a reverse table
 * built at compile time from the standard alphabet, so URL-safe text containing "-" or "_" is
 * rejected. Empty input gives an empty string in both directions, not a failure.
 */
#include "Platform/Base64/Base64.h"

#include <array>
#include <cstdint>

namespace orvane::platform {

namespace {

constexpr char kStandard[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr char kUrlSafe[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789-_";

constexpr std::uint8_t kInvalid = 0xFF;

constexpr std::array<std::uint8_t, 256> decodeTable() {
    std::array<std::uint8_t, 256> table{};
    for (auto& entry : table) entry = kInvalid;
    // Stops at 64 so the literal's terminating NUL stays invalid; real values end at 63 and cannot
    // collide with the marker.
    for (std::uint8_t i = 0; i < 64; ++i) table[static_cast<unsigned char>(kStandard[i])] = i;
    return table;
}

constexpr auto kDecode = decodeTable();

std::string encodeWith(std::string_view bytes, const char* alphabet, bool pad) {
    std::string out;
    out.reserve((bytes.size() + 2) / 3 * 4);
    const auto* in = reinterpret_cast<const unsigned char*>(bytes.data());
    std::size_t i = 0;
    for (; i + 3 <= bytes.size(); i += 3) {
        // Three bytes form 24 bits, read back as four 6-bit indexes: "Man" is 0x4D616E, giving 19,
        // 22, 5, 46, or "TWFu".
        const std::uint32_t group = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8) | in[i + 2];
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out.push_back(alphabet[(group >> 6) & 63]);
        out.push_back(alphabet[group & 63]);
    }
    const std::size_t rest = bytes.size() - i;
    // One leftover byte needs two characters, the second filled up with zero bits: "M" gives 19
    // and 16, so "TQ" and then "==" when padding.
    if (rest == 1) {
        const std::uint32_t group = std::uint32_t{in[i]} << 16;
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        if (pad) out += "==";
    } else if (rest == 2) {
        const std::uint32_t group = (std::uint32_t{in[i]} << 16) | (std::uint32_t{in[i + 1]} << 8);
        out.push_back(alphabet[(group >> 18) & 63]);
        out.push_back(alphabet[(group >> 12) & 63]);
        out.push_back(alphabet[(group >> 6) & 63]);
        if (pad) out.push_back('=');
    }
    return out;
}

}  // namespace

std::string base64Encode(std::string_view bytes) { return encodeWith(bytes, kStandard, true); }

std::string base64UrlEncodeUnpadded(std::string_view bytes) { return encodeWith(bytes, kUrlSafe, false); }

std::optional<std::string> base64Decode(std::string_view text) {
    if (text.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    if (!text.empty() && text.back() == '=') padding = (text.size() >= 2 && text[text.size() - 2] == '=') ? 2 : 1;
    const std::size_t dataChars = text.size() - padding;
    // "x===" and the like: a lone character cannot carry a byte.
    if (dataChars % 4 == 1) return std::nullopt;

    std::string out;
    out.reserve(dataChars / 4 * 3 + 2);
    std::uint32_t group = 0;
    int bits = 0;
    for (std::size_t i = 0; i < dataChars; ++i) {
        const std::uint8_t value = kDecode[static_cast<unsigned char>(text[i])];
        if (value == kInvalid) return std::nullopt;  // also catches "=" before the end
        // Old bits may fall off the top of the word: at most the lowest 12 are still needed. For
        // "TQ==" the two values make 12 bits, the upper 8 yield "M" and the last 4 are dropped.
        group = (group << 6) | value;
        bits += 6;
        if (bits >= 8) {
            bits -= 8;
            out.push_back(static_cast<char>((group >> bits) & 0xFF));
        }
    }
    return out;
}

}  // namespace orvane::platform
