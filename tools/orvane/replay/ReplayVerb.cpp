// orvane replay encode PACKAGE.json OUT | decode IN — replay package bytes.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/lzfse/ByteFiles.h"

namespace {

namespace seed = orvane::OrvaneDailyChallengeSeed;
using orvane::tool::Arguments;

const char* const kUsage =
    "usage: orvane replay encode PACKAGE.json OUT   write the package's compressed bytes\n"
    "       orvane replay decode IN                 print the package JSON\n"
    "PACKAGE.json, IN or OUT may be - for standard input / output.\n";

std::optional<std::string> readOrComplain(const std::string& path) {
    auto text = orvane::tool::readInput(path);
    if (!text) std::fprintf(stderr, "orvane: cannot read %s: %s\n", path.c_str(), std::strerror(errno));
    return text;
}

int encodePackage(const std::string& inPath, const std::string& outPath) {
    const auto text = readOrComplain(inPath);
    if (!text) return 1;
    const auto package = orvane::parseReplayPackageJson(*text);
    if (!package) {
        std::fprintf(stderr, "orvane: %s is not a replay package (a key is missing or has the wrong type)\n",
                     inPath.c_str());
        return 1;
    }
    const auto bytes = seed::encodeReplayUnder50KB(*package);
    if (!bytes) {
        std::fprintf(stderr, "orvane: the package does not compress below %zu bytes\n", seed::kReplayByteLimit);
        return 1;
    }
    if (!orvane::tool::writeOutput(outPath, *bytes)) {
        std::fprintf(stderr, "orvane: cannot write %s: %s\n", outPath.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

int decodePackage(const std::string& inPath) {
    const auto data = readOrComplain(inPath);
    if (!data) return 1;
    const auto package =
        seed::decodeReplay(std::span(reinterpret_cast<const std::uint8_t*>(data->data()), data->size()));
    if (!package) {
        std::fprintf(stderr, "orvane: %s is not a replay package\n", inPath.c_str());
        return 1;
    }
    std::printf("%s\n", orvane::replayPackageJson(*package).value_or("").c_str());
    return 0;
}

int runReplay(const Arguments& args) {
    const auto parsed = orvane::tool::parseArguments(args, {}, {});
    if (!parsed.error.empty()) return orvane::tool::usageError(parsed.error, kUsage);
    if (parsed.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    const auto& p = parsed.positional;
    if (p.size() == 3 && p[0] == "encode") return encodePackage(p[1], p[2]);
    if (p.size() == 2 && p[0] == "decode") return decodePackage(p[1]);
    return orvane::tool::usageError("expected encode PACKAGE.json OUT or decode IN", kUsage);
}

const orvane::tool::Verb verb{"replay", "encode and decode replay packages", runReplay};

}  // namespace
