#pragma once
// Plan codes: a build plan as a compact, self-checking text that survives
// being pasted into a message, and the link that opens it in the app.
//
//   "TW3P1-" + 16 upper-case hex digits (the first 8 bytes of SHA-256 of the
//   plan file's JSON) + "-" + the body's length in characters (decimal) +
//   "-" + body, the body being unpadded URL-safe Base64 of the raw-DEFLATE-
//   compressed plan file text (PlanFile::write)
//
// and the link "trailwick3d://plan?code=" + code. The stated length makes a
// code cut short in a message say so rather than "damaged". Blueprint codes
// ("OV3D-") are another thing and are refused here by name. Stateless.

#include <array>
#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/Core/RawEnum.h"
#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PartsCatalog.h"

namespace trailwick::plan::PlanCode {

inline constexpr std::string_view kPrefix = "TW3P1-";
inline constexpr std::string_view kLinkPrefix = "trailwick3d://plan?code=";
inline constexpr std::size_t kHashDigits = 16;
/// Longest body a code may have (48 KiB of compressed plan); a longer code is
/// refused before anything is decoded.
inline constexpr std::size_t kMaxBodyCharacters = 65536;
/// Longest text (code or link) read at all: the body, its header and a link's
/// query items.
inline constexpr std::size_t kMaxTextCharacters = kMaxBodyCharacters + 256;
/// Largest plan text a code unpacks to; inflating stops there.
inline constexpr std::size_t kMaxPlanBytes = 1 << 20;

enum class Refusal {
    notAPlanCode,  // no "TW3P1-" (or a blueprint code, or another link)
    malformed,     // white space or a character outside the code's alphabet
    cutShort,      // fewer characters than the code states
    tooLarge,      // over the size limit, or more characters than it states
    doesNotVerify, // the compressed plan is damaged or its hash differs
    notAPlan,      // the JSON inside is not a plan file
    unknownPart,   // a placed part names no part of the catalog or the plan
};

struct Problem {
    Refusal refusal = Refusal::notAPlanCode;
    std::string message;  // a sentence; text from the code is escaped
};

struct Encoded {
    std::string code;
    std::string link;
};

/// The code of `plan`; nothing when the plan has no file form (a figure
/// that is not finite) or its code would be over the size limit (`error`).
std::optional<Encoded> encode(const BuildPlan& plan, const PartsCatalog& catalog, std::string& error);

/// Whether `text` is meant as a code or a link (a plan's, a blueprint's, or
/// any "scheme://") rather than a file name.
bool looksLikeCode(std::string_view text);

/// Reads a bare code or a link (surrounding white space is ignored). Nothing
/// and `problem` when it cannot be used.
std::optional<BuildPlan> decode(std::string_view text, const PartsCatalog& catalog, Problem& problem);

}  // namespace trailwick::plan::PlanCode

template <>
struct orvane::RawEnumNames<trailwick::plan::PlanCode::Refusal> {
    static constexpr std::array<std::string_view, 7> names{
        "notAPlanCode", "malformed", "cutShort", "tooLarge", "doesNotVerify", "notAPlan", "unknownPart"};
};
