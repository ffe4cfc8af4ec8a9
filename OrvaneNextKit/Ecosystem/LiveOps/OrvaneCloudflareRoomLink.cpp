/*
 * Turns a name prefix and a blueprint into a short room code and two addresses that end in the
 * same path. The code is three letters from the prefix, a dash and three characters cut from a
 * hash of the encoded blueprint and its title. `makeInvite` joins these parts, percent-encodes the
 * code and appends it to both bases.
 */
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneCloudflareRoomLink.h"

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"
#include "Platform/Core/Settings.h"
#include "Platform/Unicode/Unicode.h"

namespace orvane::OrvaneCloudflareRoomLink {

namespace {

constexpr std::size_t kLetterCount = 3;

bool isUnreserved(unsigned char c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
           c == '_' || c == '~';
}

// Codes made from Latin prefixes are plain ASCII; letters of other scripts
// are percent-encoded so the address stays a valid one.
std::string pathSegment(std::string_view code) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(code.size());
    for (unsigned char c : code) {
        if (isUnreserved(c)) {
            out.push_back(static_cast<char>(c));
        } else {
            // Encoding goes byte by byte, so a letter of several UTF-8 bytes gives several
            // escapes: É (C3 89) becomes "%C3%89".
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0F]);
        }
    }
    return out;
}

// A base written with a trailing "/" would otherwise give "//room/".
std::string_view withoutTrailingSlashes(std::string_view base) {
    while (!base.empty() && base.back() == '/') base.remove_suffix(1);
    return base;
}

}  // namespace

std::string roomLetters(std::string_view prefix) {
    // Letters are counted as characters, not bytes, so a multi-byte letter is never cut in half.
    // "Or-vane" gives "ORV", "x1" gives "XSS" and a prefix without letters gives "SSS".
    const auto letters = platform::characters(platform::lettersOnly(platform::uppercased(prefix)));
    std::string out;
    std::size_t taken = 0;
    for (; taken < letters.size() && taken < kLetterCount; ++taken) out += letters[taken];
    for (; taken < kLetterCount; ++taken) out.push_back('S');
    return out;
}

std::string roomSuffix(std::uint64_t roomHash) {
    std::string out(3, ' ');
    // For roomHash 1000 the groups are 8, 31 and 0, which gives "J9A". Bits above the lowest 15
    // have no effect.
    for (int i = 0; i < 3; ++i) out[static_cast<std::size_t>(i)] = roomAlphabet[(roomHash >> (5 * i)) % 32];
    return out;
}

CloudflareRoomInvite makeInvite(std::string_view prefix, const Orvane3DBlueprint& blueprint,
                                std::string_view previewBase, std::string_view relayBase) {
    const std::string sha256Prefix = OrvaneUGCShareCodec::encode(blueprint).sha256Prefix;
    const std::uint64_t roomHash = OrvaneDailyChallengeSeed::deterministicHash(sha256Prefix, blueprint.title);
    CloudflareRoomInvite invite;
    // The prefix shapes only the letters; the suffix depends on the blueprint alone.
    invite.roomCode = roomLetters(prefix) + "-" + roomSuffix(roomHash);
    const std::string path = "/room/" + pathSegment(invite.roomCode);
    invite.previewURL = std::string(withoutTrailingSlashes(previewBase)) + path;
    invite.relayWebSocketURL = std::string(withoutTrailingSlashes(relayBase)) + path;
    return invite;
}

CloudflareRoomInvite makeInvite(std::string_view prefix, const Orvane3DBlueprint& blueprint) {
    const auto& settings = platform::Settings::current();
    return makeInvite(prefix, blueprint, settings.roomPreviewBase, settings.roomRelayBase);
}

}  // namespace orvane::OrvaneCloudflareRoomLink
