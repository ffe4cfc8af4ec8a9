// orvane lzfse encode|decode IN OUT — the LZFSE codec on its own.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "Platform/Lzfse/Lzfse.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/lzfse/ByteFiles.h"

namespace {

namespace lzfse = orvane::platform::lzfse;
using orvane::tool::Arguments;

const char* const kUsage =
    "usage: orvane lzfse encode IN OUT\n"
    "       orvane lzfse decode [--max-bytes N] IN OUT\n"
    "IN or OUT may be - for standard input / output. decode refuses streams that\n"
    "would produce more than N bytes (default 1073741824).\n";

int runLzfse(const Arguments& args) {
    const auto parsed = orvane::tool::parseArguments(args, {"--max-bytes"}, {});
    if (!parsed.error.empty()) return orvane::tool::usageError(parsed.error, kUsage);
    if (parsed.has("--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (parsed.positional.size() != 3) return orvane::tool::usageError("expected encode|decode IN OUT", kUsage);
    const std::string& mode = parsed.positional[0];
    const std::string& inPath = parsed.positional[1];
    const std::string& outPath = parsed.positional[2];
    if (mode != "encode" && mode != "decode") return orvane::tool::usageError("unknown mode " + mode, kUsage);

    std::size_t maxBytes = std::size_t{1} << 30;
    if (auto text = parsed.option("--max-bytes")) {
        char* end = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0' || errno != 0 || (*text)[0] == '-')
            return orvane::tool::usageError("--max-bytes needs a byte count", kUsage);
        maxBytes = static_cast<std::size_t>(v);
    }

    const auto input = orvane::tool::readInput(inPath);
    if (!input) {
        std::fprintf(stderr, "orvane: cannot read %s: %s\n", inPath.c_str(), std::strerror(errno));
        return 1;
    }
    const std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(input->data()), input->size());

    std::vector<std::uint8_t> output;
    if (mode == "encode") {
        output = lzfse::encode(bytes);
    } else {
        const auto status = lzfse::decode(bytes, maxBytes, output);
        if (status != lzfse::DecodeStatus::ok) {
            std::fprintf(stderr, "orvane: %s is not a valid LZFSE stream: %s\n", inPath.c_str(), lzfse::describe(status));
            return 1;
        }
    }
    if (!orvane::tool::writeOutput(outPath, output)) {
        std::fprintf(stderr, "orvane: cannot write %s: %s\n", outPath.c_str(), std::strerror(errno));
        return 1;
    }
    return 0;
}

const orvane::tool::Verb verb{"lzfse", "compress or decompress LZFSE streams", runLzfse};

}  // namespace
