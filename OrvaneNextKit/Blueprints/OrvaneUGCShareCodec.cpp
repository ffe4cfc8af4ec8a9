/*
 * Turns a scene blueprint into a text code that can be pasted or linked, and reads such a code
 * back. Encoding writes canonical JSON, deflates it, and joins a prefix, 8 hash digits, a hyphen
 * and the payload in URL-safe Base64. Decoding undoes those steps in reverse and accepts the
 * payload only when its hash agrees with the digits in the code. The hash covers the JSON rather
 * than the compressed bytes, so it can be checked only after inflating. No state is kept between
 * calls.
 */
#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"

#include <algorithm>
#include <cmath>

#include "Platform/Base64/Base64.h"
#include "Platform/Crypto/Crypto.h"
#include "Platform/Deflate/Deflate.h"
#include "Platform/Unicode/Unicode.h"

// [SECTION] Shared pieces
// [SECTION] Encoding
// [SECTION] Decoding

namespace orvane::OrvaneUGCShareCodec {

// ---------------------------------------------------------------------------
// [SECTION] Shared pieces
// ---------------------------------------------------------------------------

namespace {

// Shared by encode and decode, so changing it makes codes already handed out unreadable. It must
// stay even, since each digest byte fills two digits.
constexpr std::size_t kHashPrefixDigits = 8;
constexpr std::size_t kMinimumDeflateBuffer = 512;
constexpr std::size_t kDeflateHeadroom = 256;

/// First 4 digest bytes as 8 upper-case hex digits.
std::string hashPrefix(std::string_view json) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto digest = platform::sha256(json);
    std::string prefix(kHashPrefixDigits, '0');
    // The high half of each byte comes first: 0x3C gives '3' then 'C'.
    for (std::size_t i = 0; i < kHashPrefixDigits / 2; ++i) {
        prefix[2 * i] = digits[digest[i] >> 4];
        prefix[2 * i + 1] = digits[digest[i] & 0xF];
    }
    return prefix;
}

// The bound itself is allowed on both sides of zero; NaN and infinities fail.
bool inPlayableBounds(float v) { return std::isfinite(v) && std::fabs(v) <= coordinateBound; }

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Encoding
// ---------------------------------------------------------------------------

BlueprintSharePackage encode(const Orvane3DBlueprint& blueprint) {
    // A broken rule adds a note and clears isValid but does not stop the encoding, so a caller
    // must test isValid rather than look for an empty code.
    BlueprintSharePackage package{};
    package.isValid = true;

    if (platform::trimmedWhitespaceAndNewlines(blueprint.title).empty()) {
        package.validationNotes.emplace_back("Blueprint title cannot be empty.");
        package.isValid = false;
    }
    if (blueprint.nodes.size() > maxNodeCount) {
        package.validationNotes.emplace_back("Node count exceeds 256 limit.");
        package.isValid = false;
    }
    for (const auto& node : blueprint.nodes) {
        if (!inPlayableBounds(node.x) || !inPlayableBounds(node.y) || !inPlayableBounds(node.z)) {
            package.validationNotes.push_back("Node '" + node.kind + "' coordinates out of playable bounds.");
            package.isValid = false;
            // One note stands for all misplaced nodes; the first one found is named.
            break;
        }
    }

    auto json = blueprint.toJSON();
    // Notes gathered so far are discarded here. A NaN coordinate ends up on this path too, because
    // it has no JSON form.
    if (!json) {
        return BlueprintSharePackage{"", "", 0, 0, "", false, {"JSON encode failed"}};
    }

    // Leaves room for data that grows when deflated: 100 bytes of JSON get a 512-byte buffer,
    // 1,000 bytes get 1,256.
    const std::size_t capacity = std::max(json->size() + kDeflateHeadroom, kMinimumDeflateBuffer);
    std::string compressed = platform::deflateRaw(*json, capacity);
    // Only a view, so both strings must outlive its last use below.
    const std::string_view payload = compressed.empty() ? std::string_view(*json) : std::string_view(compressed);

    package.sha256Prefix = hashPrefix(*json);
    package.shareCode.reserve(codePrefix.size() + kHashPrefixDigits + 1 + (payload.size() + 2) / 3 * 4);
    package.shareCode.append(codePrefix);
    package.shareCode += package.sha256Prefix;
    package.shareCode.push_back('-');
    package.shareCode += platform::base64UrlEncodeUnpadded(payload);
    package.deepLinkURL.reserve(deepLinkPrefix.size() + package.shareCode.size());
    package.deepLinkURL.append(deepLinkPrefix);
    package.deepLinkURL += package.shareCode;
    package.compressedBytes = static_cast<std::int64_t>(payload.size());
    package.rawJSONBytes = static_cast<std::int64_t>(json->size());

    // The limit applies to the payload before Base64, which adds a third: 3,000 bytes become 4,000
    // characters.
    if (package.compressedBytes <= maxCompressedBytes) {
        package.validationNotes.push_back("Verified " + std::to_string(package.compressedBytes) + " B compressed (" +
                                          std::to_string(package.rawJSONBytes) + " B JSON) \u00B7 SHA-256 " +
                                          package.sha256Prefix);
    } else {
        package.validationNotes.push_back("Compressed payload (" + std::to_string(package.compressedBytes) +
                                          " B) exceeds 4 KB share limit.");
        package.isValid = false;
    }
    return package;
}

// ---------------------------------------------------------------------------
// [SECTION] Decoding
// ---------------------------------------------------------------------------

namespace {

/// The code inside a pasted text: after the first "code=" and before the
/// next "&" when the text is a link; the whole text otherwise.
std::string_view extractCode(std::string_view text) {
    text = platform::trimmedWhitespaceAndNewlines(text);
    const auto marker = text.find("code=");
    if (marker == std::string_view::npos) return text;
    text.remove_prefix(marker + 5);
    // Without an '&', find returns npos and substr keeps everything to the end.
    return text.substr(0, text.find('&'));
}

/// Undoes the URL-safe alphabet and restores the padding, then decodes.
std::optional<std::string> decodeBody(std::string_view body) {
    std::string standard;
    standard.reserve(body.size() + 3);
    for (char ch : body) {
        // Characters of the standard alphabet pass through unchanged, so either form decodes.
        standard.push_back(ch == '-' ? '+' : ch == '_' ? '/' : ch);
    }
    while (standard.size() % 4 != 0) standard.push_back('=');
    return platform::base64Decode(standard);
}

bool hashMatches(std::string_view json, std::string_view expectedUpper) {
    return hashPrefix(json) == expectedUpper;
}

}  // namespace

std::optional<Orvane3DBlueprint> decode(std::string_view text) {
    std::string_view code = extractCode(text);
    if (!code.starts_with(codePrefix)) return std::nullopt;
    code.remove_prefix(codePrefix.size());

    // The first hyphen is the separator; later ones may belong to the body, whose alphabet
    // includes '-'.
    const auto separator = code.find('-');
    if (separator == std::string_view::npos) return std::nullopt;
    if (separator != kHashPrefixDigits) return std::nullopt;
    // Hash digits typed in lower case still match; the prefix and body stay case-sensitive.
    const std::string expectedHash = platform::uppercased(code.substr(0, separator));
    const std::string_view body = code.substr(separator + 1);
    // Checked before decoding, so an oversized paste costs no large allocations.
    if (body.size() > maxBodyCharacters) return std::nullopt;

    auto payload = decodeBody(body);
    if (!payload) return std::nullopt;

    // A payload that is not one clean raw stream is read as the JSON itself
    // (encoders fall back to that when compression does not pay). If a plain
    // JSON payload happens to inflate cleanly, its own hash still lets it in.
    auto inflated = platform::inflateRaw(*payload, inflateLimitBytes);
    // Points into inflated or payload, which both live until the return.
    const std::string* json = nullptr;
    if (inflated && !inflated->empty() && hashMatches(*inflated, expectedHash)) {
        json = &*inflated;
    } else if (hashMatches(*payload, expectedHash)) {
        json = &*payload;
    } else {
        return std::nullopt;
    }
    // A matching hash does not make the JSON a blueprint, so this can still yield nothing.
    return Orvane3DBlueprint::fromJSON(*json);
}

}  // namespace orvane::OrvaneUGCShareCodec
