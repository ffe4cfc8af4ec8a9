/*
 * Packs a plan into a short text that can be pasted or sent as a link, and unpacks it again.
 * encode writes the plan file's JSON, hashes it, compresses it and puts the Base64 body behind a
 * header with the hash and the body's length. decode goes the other way with the cheap checks
 * first: size, prefix, characters and header are settled before anything is decoded, and the hash
 * before the JSON is read. The first check that fails decides the refusal, so the order of the
 * checks also determines what the user is told.
 */
#include "Trailwick3D/Plan/PlanCode.h"

#include <fmt/format.h>

#include "Platform/Base64/Base64.h"
#include "Platform/Crypto/Crypto.h"
#include "Platform/Deflate/Deflate.h"
#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/Plan/PlanFile.h"

namespace trailwick::plan::PlanCode {

namespace {

// Compressed at the best level: a plan is written once and read often.
constexpr int kDeflateLevel = 9;
// Deflate can make tiny or incompressible input slightly larger, so the size given to deflateRaw
// lies above that of the JSON itself.
constexpr std::size_t kDeflateHeadroom = 512;
constexpr std::string_view kBlueprintPrefix = "OV3D-";
constexpr std::string_view kAppLinkScheme = "trailwick3d://";
constexpr std::string_view kPlanLinkStart = "trailwick3d://plan?";

// Spells out the leading bytes of the SHA-256, two digits a byte: 0xAB gives 10 and 11, so "AB".
// The digits must stay upper case, because decode compares them as text and isHex refuses lower
// case.
std::string hashDigits(std::string_view json) {
    static constexpr char digits[] = "0123456789ABCDEF";
    const auto digest = orvane::platform::sha256(json);
    std::string out(kHashDigits, '0');
    for (std::size_t i = 0; i < kHashDigits / 2; ++i) {
        out[2 * i] = digits[digest[i] >> 4];
        out[2 * i + 1] = digits[digest[i] & 0xF];
    }
    return out;
}

// These tests compare plain ASCII values, so the result does not depend on the locale and bytes
// above 127 simply fail them.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\f' || c == '\v'; }
bool isDigit(char c) { return c >= '0' && c <= '9'; }
bool isHex(char c) { return isDigit(c) || (c >= 'A' && c <= 'F'); }
bool isBase64Url(char c) {
    return isDigit(c) || (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '-' || c == '_';
}

// The result is a view into the caller's text, which must outlive it.
std::string_view trimmed(std::string_view text) {
    while (!text.empty() && isSpace(text.front())) text.remove_prefix(1);
    while (!text.empty() && isSpace(text.back())) text.remove_suffix(1);
    return text;
}

// Fills in the problem and returns the empty result together, so each check in decode can end in a
// single return.
std::optional<BuildPlan> refuse(Problem& problem, Refusal refusal, std::string message) {
    problem = {refusal, std::move(message)};
    return std::nullopt;
}

/// A shortened, escaped quote of text from outside for a message.
std::string quoted(std::string_view text) {
    constexpr std::size_t kShown = 24;
    const bool cut = text.size() > kShown;
    return "\"" + orvane::platform::printableText(text.substr(0, kShown)) + (cut ? "...\"" : "\"");
}

/// The code inside a link ("code=" up to the next "&"), or nothing.
std::optional<std::string_view> codeInLink(std::string_view link) {
    // The caller must have checked that the link starts with kPlanLinkStart, as that many
    // characters are dropped without looking. For "a=1&code=X&b=2" after it, the first item is
    // passed over and the second returns "X".
    std::string_view query = link.substr(kPlanLinkStart.size());
    while (!query.empty()) {
        const auto end = query.find('&');
        // For the last item end is npos, and substr then takes all that is left.
        const std::string_view item = query.substr(0, end);
        if (item.starts_with("code=")) return item.substr(5);
        if (end == std::string_view::npos) break;
        query.remove_prefix(end + 1);
    }
    return std::nullopt;
}

/// Standard Base64 of a URL-safe unpadded body (already checked to hold only
/// the URL-safe alphabet), decoded.
std::optional<std::string> decodeBody(std::string_view body) {
    std::string standard;
    // The extra 3 leaves room for the padding, which brings the length up to a multiple of 4: a
    // body of 6 characters gets two "=".
    standard.reserve(body.size() + 3);
    for (char c : body) standard.push_back(c == '-' ? '+' : c == '_' ? '/' : c);
    while (standard.size() % 4 != 0) standard.push_back('=');
    return orvane::platform::base64Decode(standard);
}

}  // namespace

std::optional<Encoded> encode(const BuildPlan& plan, const PartsCatalog& catalog, std::string& error) {
    const auto json = PlanFile::write(plan, catalog);
    if (!json) {
        error = "a figure of the plan is not a finite number; no code made";
        return std::nullopt;
    }
    // decode unpacks at most this many bytes, so a larger plan would give a code that could not be
    // read back.
    if (json->size() > kMaxPlanBytes) {
        error = fmt::format("the plan's file is {} bytes; a plan code holds at most {}", json->size(), kMaxPlanBytes);
        return std::nullopt;
    }
    const std::string compressed = orvane::platform::deflateRaw(*json, json->size() + kDeflateHeadroom, kDeflateLevel);
    if (compressed.empty()) {
        error = "the plan could not be compressed";
        return std::nullopt;
    }
    const std::string body = orvane::platform::base64UrlEncodeUnpadded(compressed);
    // The same limit decode sets on the stated length.
    if (body.size() > kMaxBodyCharacters) {
        error = fmt::format("the plan's code would have {} characters; a plan code has at most {}", body.size(),
                            kMaxBodyCharacters);
        return std::nullopt;
    }
    Encoded out;
    // The hash covers the JSON before compression, while the length counts the Base64 characters.
    // decode checks each against the same thing, so neither can change on one side alone.
    out.code = fmt::format("{}{}-{}-{}", kPrefix, hashDigits(*json), body.size(), body);
    out.link = std::string(kLinkPrefix) + out.code;
    return out;
}

bool looksLikeCode(std::string_view text) {
    // A blueprint code or another link is one too: decoding says what it is.
    text = trimmed(text);
    return text.starts_with("TW3P") || text.starts_with(kBlueprintPrefix) ||
           text.find("://") != std::string_view::npos;
}

std::optional<BuildPlan> decode(std::string_view text, const PartsCatalog& catalog, Problem& problem) {
    // [size] Nothing is looked at past the limit.
    if (text.size() > kMaxTextCharacters) {
        return refuse(problem, Refusal::tooLarge,
                      fmt::format("the plan code is too large: {} characters, at most {}", text.size(),
                                  kMaxTextCharacters));
    }
    std::string_view code = trimmed(text);
    if (code.starts_with(kAppLinkScheme)) {
        // codeInLink runs only once the full start has matched. Another link of the app's scheme
        // falls through to the refusal below.
        const auto inLink = code.starts_with(kPlanLinkStart) ? codeInLink(code) : std::nullopt;
        if (!inLink) {
            return refuse(problem, Refusal::notAPlanCode,
                          fmt::format("{} is not a plan link (trailwick3d://plan?code=...)", quoted(code)));
        }
        // The code is taken from the link as it stands. Nothing is percent-decoded, so a code with
        // "%" escapes is refused further down.
        code = *inLink;
    }
    if (!code.starts_with(kPrefix)) {
        if (code.starts_with(kBlueprintPrefix) || code.starts_with("orvane-3d://")) {
            return refuse(problem, Refusal::notAPlanCode, "this is a blueprint code, not a plan code");
        }
        // Asks the reverse question, whether the text is a beginning of the prefix. That also
        // holds for empty text, so blank input is reported as cut short.
        if (std::string_view(kPrefix).starts_with(code)) {
            return refuse(problem, Refusal::cutShort, "the plan code is cut short: it ends inside its prefix");
        }
        return refuse(problem, Refusal::notAPlanCode,
                      fmt::format("{} is not a plan code: plan codes start with {}", quoted(code), kPrefix));
    }
    // [characters] Every character is the code's before any is decoded.
    for (std::size_t i = 0; i < code.size(); ++i) {
        // The loop covers the prefix and header as well as the body, so kPrefix itself may use
        // only the URL-safe alphabet. Positions in the messages count from 1 within the trimmed
        // code, not within the link around it.
        const char c = code[i];
        if (isSpace(c)) {
            return refuse(problem, Refusal::malformed,
                          fmt::format("the plan code has white space inside it (character {})", i + 1));
        }
        if (!isBase64Url(c)) {
            return refuse(problem, Refusal::malformed,
                          fmt::format("the plan code has {} at character {}, which no plan code holds",
                                      quoted(code.substr(i, 1)), i + 1));
        }
    }
    // [header] Hash, length, body.
    std::string_view rest = code.substr(kPrefix.size());
    // A hash that was cut short is checked as far as it goes, so a wrong digit is reported as
    // malformed even when the text also ends early.
    const std::size_t hashEnd = std::min(rest.size(), kHashDigits);
    for (std::size_t i = 0; i < hashEnd; ++i) {
        if (!isHex(rest[i])) {
            return refuse(problem, Refusal::malformed, "the plan code's hash is not 16 upper-case hex digits");
        }
    }
    // The header needs the hash, a "-" and at least one character more, so with 16 digits a rest
    // of 17 or fewer is cut short. Past this point, reading rest[kHashDigits] is within bounds.
    if (rest.size() <= kHashDigits + 1) {
        return refuse(problem, Refusal::cutShort, "the plan code is cut short: it ends inside its header");
    }
    if (rest[kHashDigits] != '-') {
        return refuse(problem, Refusal::malformed, "the plan code's hash is not 16 upper-case hex digits");
    }
    const std::string expectedHash(rest.substr(0, kHashDigits));
    rest.remove_prefix(kHashDigits + 1);
    std::size_t digits = 0;
    std::size_t stated = 0;
    while (digits < rest.size() && isDigit(rest[digits])) {
        // Stopping at the eighth digit keeps stated at or below 9,999,999, so the sum cannot
        // overflow however long the run of digits is.
        if (digits >= 7) {  // more digits than any allowed length has
            return refuse(problem, Refusal::tooLarge,
                          fmt::format("the plan code is too large: at most {} characters of body",
                                      kMaxBodyCharacters));
        }
        stated = stated * 10 + static_cast<std::size_t>(rest[digits] - '0');
        ++digits;
    }
    // Digits up to the very end may themselves be incomplete, as "12" could be the start of
    // "1234", so this counts as cut short and not as a wrong length.
    if (digits == rest.size()) {
        return refuse(problem, Refusal::cutShort, "the plan code is cut short: it ends inside its header");
    }
    // A leading zero is refused so that each length has one spelling; a lone "0" gets through. The
    // check above ensures that rest[digits] exists.
    if (digits == 0 || rest[digits] != '-' || (digits > 1 && rest[0] == '0')) {
        return refuse(problem, Refusal::malformed, "the plan code's length is not a number followed by \"-\"");
    }
    if (stated > kMaxBodyCharacters) {
        return refuse(problem, Refusal::tooLarge,
                      fmt::format("the plan code is too large: it states {} characters, at most {}", stated,
                                  kMaxBodyCharacters));
    }
    // The body may itself contain "-", so it is everything after the length's separator and is
    // never split at a later one.
    const std::string_view body = rest.substr(digits + 1);
    if (body.size() < stated) {
        return refuse(problem, Refusal::cutShort,
                      fmt::format("the plan code is cut short: {} of its {} characters", body.size(), stated));
    }
    if (body.size() > stated) {
        return refuse(problem, Refusal::tooLarge,
                      fmt::format("the plan code is too long: {} characters where it states {}", body.size(), stated));
    }
    // [verify] Unpacked within the limit, then checked against the hash.
    const auto compressed = decodeBody(body);
    // The limit stops a small body from unpacking into an enormous text. A body that is not valid
    // Base64 ends in the same refusal as one that does not inflate.
    const auto json = compressed ? orvane::platform::inflateRaw(*compressed, kMaxPlanBytes) : std::nullopt;
    if (!json) {
        return refuse(problem, Refusal::doesNotVerify,
                      fmt::format("the plan code does not verify: its compressed plan is damaged (or unpacks to "
                                  "more than {} bytes)",
                                  kMaxPlanBytes));
    }
    if (hashDigits(*json) != expectedHash) {
        return refuse(problem, Refusal::doesNotVerify,
                      "the plan code does not verify: its SHA-256 does not match the plan it holds");
    }
    // [plan] The plan file reader's word on what is inside.
    JsonProblem readProblem;
    // A matching hash shows only that the text arrived intact, so the JSON still goes through the
    // plan reader's own checks.
    auto plan = PlanFile::read(*json, catalog, "plan code", readProblem);
    if (!plan) {
        // An unknown part is recognised by the member path and the opening words of the reader's
        // message. Rewording that message in PlanFile would turn this refusal into notAPlan
        // without any compile error.
        const bool unknown = readProblem.member.ends_with(".part") && readProblem.message.starts_with("no part ");
        // Lines and columns are of text nobody sees; the member says where.
        const std::string where = readProblem.member.empty() ? "" : escapedControls(readProblem.member) + ": ";
        return refuse(problem, unknown ? Refusal::unknownPart : Refusal::notAPlan,
                      (unknown ? "the plan code names an unknown part: " : "the plan code holds no usable plan: ") +
                          where + escapedControls(readProblem.message));
    }
    return plan;
}

}  // namespace trailwick::plan::PlanCode
