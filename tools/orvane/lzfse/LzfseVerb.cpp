// orvane lzfse encode|decode IN OUT — the LZFSE codec on its own.
//
// Files go through in pieces: decode maps (or reads) the compressed input,
// checks the declared sizes of every block against --max-bytes before
// writing anything, then writes the output as it is decoded, keeping only
// the history matches reach; encode reads and compresses a segment at a
// time. Neither holds a whole output or a whole uncompressed input.

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "Platform/Lzfse/Lzfse.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/lzfse/ByteFiles.h"

namespace {

namespace lzfse = orvane::platform::lzfse;
using orvane::tool::Arguments;
using orvane::tool::InputFile;
using orvane::tool::OutputFile;

const char* const kUsage =
    "usage: orvane lzfse encode IN OUT\n"
    "       orvane lzfse decode [--max-bytes N] IN OUT\n"
    "IN or OUT may be - for standard input / output. decode refuses streams that\n"
    "would produce more than N bytes (default 1073741824); streams written one\n"
    "after another are decoded in turn, anything else after a stream is an error.\n";

int cannot(const char* what, const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "orvane: cannot %s %s: %s\n", what, path.c_str(), reason.c_str());
    return 1;
}

bool startsABlock(std::span<const std::uint8_t> bytes) {
    static const char* const kMagics[] = {"bvx$", "bvx-", "bvx1", "bvx2", "bvxn"};
    if (bytes.size() < 4) return false;
    for (const char* magic : kMagics) {
        if (std::memcmp(bytes.data(), magic, 4) == 0) return true;
    }
    return false;
}

int decodeFile(const std::string& inPath, const std::string& outPath, std::size_t maxBytes) {
    std::string reason;
    auto input = InputFile::open(inPath, reason);
    if (!input) return cannot("read", inPath, reason);
    const auto bytes = input->all(reason);
    if (!bytes) return cannot("read", inPath, reason);

    // Every stream's block headers first: a stream that is over the limit,
    // damaged in its framing or followed by stray bytes writes nothing.
    struct Stream {
        std::size_t start;
        lzfse::StreamExtent extent;
    };
    std::vector<Stream> streams;
    std::uint64_t total = 0;
    std::size_t at = 0;
    do {
        const lzfse::StreamExtent extent = lzfse::measure(bytes->subspan(at), maxBytes - total);
        if (extent.status == lzfse::DecodeStatus::outputTooLarge) {
            std::fprintf(stderr, "orvane: %s: decoding would exceed %zu bytes (raise --max-bytes to allow more)\n",
                         inPath.c_str(), maxBytes);
            return 1;
        }
        if (extent.status != lzfse::DecodeStatus::ok) {
            std::fprintf(stderr, "orvane: %s is not a valid LZFSE stream: %s", inPath.c_str(),
                         lzfse::describe(extent.status));
            if (at > 0) std::fprintf(stderr, " (in the stream that starts at byte %zu)", at);
            std::fputc('\n', stderr);
            return 1;
        }
        streams.push_back({at, extent});
        total += extent.decodedBytes;
        at += extent.streamBytes;
    } while (at < bytes->size() && startsABlock(bytes->subspan(at)));
    if (at < bytes->size()) {
        std::fprintf(stderr, "orvane: %s: %zu bytes after the end of the LZFSE stream (at byte %zu) are not a stream\n",
                     inPath.c_str(), bytes->size() - at, at);
        return 1;
    }

    auto output = OutputFile::open(outPath, &*input, reason);
    if (!output) return cannot("write", outPath, reason);
    // Writing a piece overlaps decoding the next: the decoder leaves a piece
    // alone until it hands on the next one, and the writer waits for the
    // last write before taking another.
    orvane::tool::BackgroundWriter writer(*output);
    const lzfse::Sink sink = [&](std::span<const std::uint8_t> piece) { return writer.write(piece); };
    for (const Stream& stream : streams) {
        const auto status = lzfse::decode(bytes->subspan(stream.start), stream.extent, sink);
        if (status == lzfse::DecodeStatus::stopped) return cannot("write", outPath, std::strerror(writer.error()));
        if (status != lzfse::DecodeStatus::ok) {
            std::fprintf(stderr, "orvane: %s is not a valid LZFSE stream: %s\n", inPath.c_str(),
                         lzfse::describe(status));
            return 1;
        }
    }
    if (!writer.finish()) return cannot("write", outPath, std::strerror(writer.error()));
    if (!output->finish()) return cannot("write", outPath, std::strerror(errno));
    return 0;
}

int encodeFile(const std::string& inPath, const std::string& outPath) {
    std::string reason;
    auto input = InputFile::open(inPath, reason);
    if (!input) return cannot("read", inPath, reason);
    auto output = OutputFile::open(outPath, &*input, reason);
    if (!output) return cannot("write", outPath, reason);
    int writeError = 0;
    lzfse::StreamEncoder encoder([&](std::span<const std::uint8_t> piece) {
        if (output->write(piece)) return true;
        writeError = errno;
        return false;
    });
    std::vector<std::uint8_t> buffer(std::size_t{1} << 20);
    for (;;) {
        const long n = input->read(buffer);
        if (n < 0) return cannot("read", inPath, std::strerror(errno));
        if (n == 0) break;
        if (!encoder.add(std::span(buffer).first(static_cast<std::size_t>(n))))
            return cannot("write", outPath, std::strerror(writeError));
    }
    if (!encoder.finish()) return cannot("write", outPath, std::strerror(writeError));
    if (!output->finish()) return cannot("write", outPath, std::strerror(errno));
    return 0;
}

const orvane::tool::VerbSyntax kSyntax{{"encode", "decode"}, {"--max-bytes"}, {}};

int runLzfse(const Arguments& args) {
    const auto parsed = orvane::tool::parseArguments(args, kSyntax);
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
        if (mode == "encode") return orvane::tool::usageError("--max-bytes is an option of decode", kUsage);
        char* end = nullptr;
        errno = 0;
        const unsigned long long v = std::strtoull(text->c_str(), &end, 10);
        if (text->empty() || *end != '\0' || errno != 0 || (*text)[0] == '-')
            return orvane::tool::usageError("--max-bytes needs a byte count", kUsage);
        maxBytes = static_cast<std::size_t>(v);
    }
    return mode == "encode" ? encodeFile(inPath, outPath) : decodeFile(inPath, outPath, maxBytes);
}

const orvane::tool::Verb verb{"lzfse", "compress or decompress LZFSE streams", kSyntax, runLzfse};

}  // namespace
