// orvane replay encode PACKAGE.json OUT | decode IN — replay package bytes.

#include <cstdio>
#include <string>
#include <string_view>

#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"
#include "Platform/Text/PrintableText.h"
#include "tools/orvane/Verb.h"

namespace {

namespace seed = orvane::OrvaneDailyChallengeSeed;
using orvane::tool::Arguments;

const char* const kUsage =
    "usage: orvane replay encode PACKAGE.json OUT   write the package's compressed bytes\n"
    "       orvane replay decode IN                 print the package JSON\n"
    "PACKAGE.json, IN or OUT may be - for standard input / output.\n";

// Reads, checks, packs and writes in that order, returning 1 at the first stage that fails. The
// output is touched only once the finished bytes exist, so a refused package leaves an existing
// OUT file alone.
int encodePackage(const std::string& inPath, const std::string& outPath) {
    const auto text = orvane::tool::readInputOrSay(inPath);
    if (!text) return 1;
    const std::string name = orvane::tool::inputName(inPath);
    std::string why;
    // The parsed value is dropped: this pass only tells broken JSON from valid JSON that is no
    // replay package, so each gets its own message.
    if (!orvane::tool::parseJson(*text, &why)) {
        std::fprintf(stderr, "orvane: %s is not valid JSON: %s\n", name.c_str(), why.c_str());
        return 1;
    }
    const auto package = orvane::parseReplayPackageJson(*text, &why);
    if (!package) {
        std::fprintf(stderr, "orvane: %s is not a replay package: %s\n", name.c_str(),
                     orvane::platform::printableText(why).c_str());
        return 1;
    }
    const auto bytes = seed::encodeReplayUnder50KB(*package);
    if (!bytes) {
        std::fprintf(stderr, "orvane: the package in %s does not compress below %zu bytes\n", name.c_str(),
                     seed::kReplayByteLimit);
        return 1;
    }
    // A view with an explicit length, because compressed bytes may contain zeros. It owns nothing,
    // so `bytes` has to live until the write is done.
    const std::string_view view(reinterpret_cast<const char*>(bytes->data()), bytes->size());
    if (!orvane::tool::writeFileOrStdout(outPath, view, &why)) {
        std::fprintf(stderr, "orvane: cannot write %s: %s\n", outPath == "-" ? "standard output" : outPath.c_str(),
                     why.c_str());
        return 1;
    }
    return 0;
}

// The reverse of encodePackage(), but the result always goes to stdout.
int decodePackage(const std::string& inPath) {
    // A package is below the limit; a larger input is refused unread.
    const auto data = orvane::tool::readInputOrSay(inPath, seed::kReplayByteLimit - 1);
    if (!data) return 1;
    const auto package =
        seed::decodeReplay(std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
    if (!package) {
        std::fprintf(stderr, "orvane: %s is not a replay package\n", orvane::tool::inputName(inPath).c_str());
        return 1;
    }
    const auto json = orvane::replayPackageJson(*package);
    // Decoding can succeed and this still come back empty, because JSON text has to be valid
    // UTF-8; hence the separate message.
    if (!json) {
        std::fprintf(stderr, "orvane: the package in %s holds a text that is not valid UTF-8\n",
                     orvane::tool::inputName(inPath).c_str());
        return 1;
    }
    std::printf("%s\n", orvane::platform::printableJson(*json).c_str());
    return 0;
}

const orvane::tool::VerbSyntax kSyntax{{"encode", "decode"}, {}, {}};

int runReplay(const Arguments& args) {
    const auto parsed = orvane::tool::parseArguments(args, kSyntax);
    if (!parsed.error.empty()) return orvane::tool::usageError(parsed.error, kUsage);
    if (parsed.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const auto& p = parsed.positional;
    // The count is tested before p[0] is read, so an empty command line is harmless. Counts must
    // match exactly: "encode a.json" without OUT, or "decode" with two files, falls through to the
    // usage error.
    if (p.size() == 3 && p[0] == "encode") return encodePackage(p[1], p[2]);
    if (p.size() == 2 && p[0] == "decode") return decodePackage(p[1]);
    return orvane::tool::usageError("expected encode PACKAGE.json OUT or decode IN", kUsage);
}

// Nothing here calls runReplay() directly; it is reached through this object, which also carries
// the syntax.
const orvane::tool::Verb verb{"replay", "encode and decode replay packages", kSyntax, runReplay};

}  // namespace
