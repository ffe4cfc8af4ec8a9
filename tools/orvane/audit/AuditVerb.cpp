// orvane audit: judges a rendered frame with the quality gate and prints the
// report, so a build script can stop on a frame that fails.

#include <charconv>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>

#include "OrvaneNextKit/Audit/OrvaneRealismAndOCRGate.h"
#include "Platform/Canvas/Canvas.h"
#include "tools/orvane/Verb.h"

namespace {

namespace gate = orvane::OrvaneRealismAndOCRGate;
namespace tool = orvane::tool;

// kUsage states this default as well, so the two change together.
constexpr double kDefaultMaxBlowoutPercent = 1.0;

const char* const kUsage =
    "usage: orvane audit IMAGE [--app NAME] [--max-blowout P]\n"
    "  Audits a rendered frame (PNG or JPEG): image statistics and gates, the\n"
    "  text visible in it, a score out of 100 and a verdict. Prints the report\n"
    "  as JSON. Exit status 0 when the frame passed, 1 when it did not or the\n"
    "  image cannot be read, 2 on bad usage.\n"
    "  --app NAME         name reported for the application (default: the file name\n"
    "                     without its extension)\n"
    "  --max-blowout P    largest acceptable share of blown-out pixels, in percent,\n"
    "                     0 to 100 (default 1)\n";

std::optional<double> parsePercent(const std::string& text) {
    double value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    // from_chars stops at the first character it cannot use, so "5%" leaves `ptr` before `end` and
    // is refused. It also accepts "inf" and "nan"; NaN would pass both range comparisons below,
    // hence the isfinite test.
    if (text.empty() || ec != std::errc() || ptr != end || !std::isfinite(value)) return std::nullopt;
    if (value < 0 || value > 100) return std::nullopt;
    return value;
}

// Must stay above `verb`: objects in one file are initialized in order of definition, and `verb`
// is built from this one.
const orvane::tool::VerbSyntax kSyntax{{}, {"--app", "--max-blowout"}, {}};

int runAudit(const tool::Arguments& args) {
    auto parsed = tool::parseArguments(args, kSyntax);
    // Help comes before the error check, so "--help --bogus" prints the usage and returns 0. With
    // "--bogus --help" the parser stops at the first word, and the result is 2.
    if (parsed.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (!parsed.error.empty()) return tool::usageError(parsed.error, kUsage);
    if (parsed.positional.size() != 1) {
        return tool::usageError(parsed.positional.empty() ? "audit needs an IMAGE" : "audit takes one IMAGE", kUsage);
    }
    const std::string path = parsed.positional[0];
    double maxBlowoutPercent = kDefaultMaxBlowoutPercent;
    if (auto text = parsed.option("--max-blowout")) {
        auto value = parsePercent(*text);
        if (!value) return tool::usageError("--max-blowout needs a percentage from 0 to 100", kUsage);
        maxBlowoutPercent = *value;
    }
    // The stem drops the folder and the last extension: "shots/home.png" gives "home".
    std::string appName = parsed.option("--app").value_or(std::filesystem::path(path).stem().string());

    // Asked before decoding, so that a missing or forbidden file gets its own reason and the
    // message below is left for files that open but do not decode.
    if (auto why = tool::whyUnreadable(path)) {
        std::fprintf(stderr, "orvane: cannot read %s: %s\n", tool::inputName(path).c_str(), why->c_str());
        return 1;
    }
    auto image = orvane::platform::CanvasImage::readFile(path);
    if (!image) {
        std::fprintf(stderr, "orvane: cannot read %s as a PNG or JPEG image\n", tool::inputName(path).c_str());
        return 1;
    }
    const auto report = gate::runFullAudit(std::move(appName), *image, maxBlowoutPercent);
    const auto json = report.toJSON();
    // The report yields no JSON text in this case, so nothing reaches standard output and the exit
    // code is 2, although the audit has run.
    if (!json) return tool::usageError("--app needs a name in UTF-8", kUsage);
    std::printf("%s\n", json->c_str());
    // The report is printed for a failed frame too; only the exit code differs.
    return report.overallPassed ? 0 : 1;
}

const tool::Verb verb{"audit", "judge a rendered frame: image statistics, visible text, score", kSyntax, runAudit};

}  // namespace
