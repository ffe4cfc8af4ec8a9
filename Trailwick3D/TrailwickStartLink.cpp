/*
 * Turns a command-line argument into a blueprint import. isStartLink() decides whether an argument
 * is a link at all; applyStartLink() strips the scheme, decodes the code, checks the sharing
 * limits and only then writes to the store. Each refusal returns before that write, so a refused
 * link leaves the store as it was. The result reports the outcome in two independent parts, a flag
 * and a notice.
 */
#include "Trailwick3D/TrailwickStartLink.h"

#include <fmt/format.h>

#include <algorithm>
#include <cctype>
#include <cmath>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "Platform/Text/PrintableText.h"

namespace trailwick {

namespace {

constexpr std::string_view kAppScheme = "trailwick3d:";
constexpr std::string_view kShareScheme = "orvane-3d:";

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    // The length test must come first: std::equal walks the whole prefix and would read past the
    // end of a shorter text. The casts matter too, as std::tolower is undefined for negative char
    // values.
    return text.size() >= prefix.size() && std::equal(prefix.begin(), prefix.end(), text.begin(), [](char a, char b) {
               return std::tolower(static_cast<unsigned char>(a)) == std::tolower(static_cast<unsigned char>(b));
           });
}

// What follows the scheme, without the "//" of an authority.
std::string_view afterScheme(std::string_view link, std::string_view scheme) {
    // `link` must already be known to start with `scheme`, whatever its case. The result is a view
    // into the caller's string and lives no longer than it.
    std::string_view rest = link.substr(scheme.size());
    if (rest.substr(0, 2) == "//") rest.remove_prefix(2);
    return rest;
}

bool isBlueprintLink(std::string_view rest) {
    return startsWithIgnoringCase(rest, "blueprint?") || startsWithIgnoringCase(rest, "blueprint/?");
}

// Links come from a browser or a message: shown whole, never obeyed by the terminal.
std::string printable(std::string_view text) { return orvane::platform::printableText(text); }

// A value the store brought into its range, said as "water 99 gal -> 45".
void noteClamp(std::vector<std::string>& notes, const orvane::Orvane3DBlueprint& blueprint, const char* key,
               const char* what, const char* unit, double applied) {
    const auto it = blueprint.parameters.find(key);
    // A key the blueprint lacks, or a value that is NaN or infinite, gives no note.
    if (it == blueprint.parameters.end() || !std::isfinite(it->second)) return;
    // The tolerance hides mere rounding differences; 99 asked and 45 applied reads "water 99 gal
    // set to 45".
    if (std::abs(it->second - applied) > 1e-9) {
        notes.push_back(fmt::format("{} {:g} {} set to {:g}", what, it->second, unit, applied));
    }
}

}  // namespace

bool isStartLink(std::string_view argument) {
    // The "://" case takes in foreign links such as https ones, so that applyStartLink() can
    // explain them.
    return startsWithIgnoringCase(argument, kAppScheme) || startsWithIgnoringCase(argument, kShareScheme) ||
           argument.find("://") != std::string_view::npos;
}

StartLinkResult applyStartLink(TrailwickStore& store, const std::string& link) {
    StartLinkResult result;
    const std::string shown = printable(link);
    std::string_view rest;
    if (startsWithIgnoringCase(link, kAppScheme)) {
        rest = afterScheme(link, kAppScheme);
        if (!isBlueprintLink(rest)) return result;  // the app's own link: it only opens the app
    } else if (startsWithIgnoringCase(link, kShareScheme)) {
        rest = afterScheme(link, kShareScheme);
        if (!isBlueprintLink(rest)) {
            result.notice = fmt::format("'{}' is not a blueprint link; opened without it", shown);
            return result;
        }
    } else {
        result.notice = fmt::format("'{}' is not a share link; opened without it", shown);
        return result;
    }
    // The codec verifies the hash; anything that does not verify is refused whole.
    const auto blueprint = orvane::OrvaneUGCShareCodec::decode(rest);
    if (!blueprint) {
        result.notice = fmt::format("cannot import '{}': the share code does not verify; opened without it", shown);
        return result;
    }
    // The limits a code shared from the app keeps to.
    namespace codec = orvane::OrvaneUGCShareCodec;
    // Exactly maxNodeCount nodes still pass.
    if (blueprint->nodes.size() > codec::maxNodeCount) {
        result.notice = fmt::format(
            "cannot import '{}': it has {} nodes, more than the {} a shared blueprint may have; "
            "opened without it",
            shown, blueprint->nodes.size(), codec::maxNodeCount);
        return result;
    }
    // The size is measured by encoding the decoded blueprint again, not from the length of the
    // link.
    if (const auto package = codec::encode(*blueprint); package.compressedBytes > codec::maxCompressedBytes) {
        result.notice = fmt::format(
            "cannot import '{}': its blueprint is {} bytes compressed, more than the {} a "
            "shared blueprint may be; opened without it",
            shown, package.compressedBytes, codec::maxCompressedBytes);
        return result;
    }
    store.applyBlueprint(*blueprint);
    result.applied = true;
    std::vector<std::string> clamped;
    // These read the store back, so they must follow applyBlueprint().
    noteClamp(clamped, *blueprint, "waterGal", "water", "gal", store.waterTankGallons());
    noteClamp(clamped, *blueprint, "batteryAh", "battery", "Ah", store.batteryAh());
    noteClamp(clamped, *blueprint, "sunDeg", "sun", "deg", store.sunElevationDeg());
    // A notice can accompany applied = true, so callers can't take a non-empty notice for a
    // refusal.
    if (!clamped.empty()) {
        std::string list;
        for (const auto& c : clamped) list += (list.empty() ? "" : ", ") + c;
        result.notice = fmt::format("imported '{}', out of this van's range: {}", printable(blueprint->title), list);
    }
    return result;
}

}  // namespace trailwick
