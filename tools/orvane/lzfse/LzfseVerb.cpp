// orvane lzfse encode|decode IN OUT — the LZFSE codec on its own.
//
// Files go through in pieces: decode walks the block headers of the
// compressed input and checks their declared sizes against --max-bytes
// before writing anything, then reads and decodes a run of blocks at a time
// and writes the output as it is decoded, keeping only the history matches
// reach; encode reads and compresses a segment at a time. Neither holds a
// whole output or a whole uncompressed input.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <optional>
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
using orvane::tool::PositionalInput;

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

// The decoder is handed runs of whole blocks of about this size, read into
// one buffer: small enough to stay in the caches while it is decoded.
constexpr std::size_t kRunBytes = std::size_t{256} << 10;

/// Whole blocks of one stream, read and decoded together.
struct Run {
    std::uint64_t start = 0;
    std::size_t bytes = 0;
    bool closesStream = false;  // the last run of its stream
};

/// Walks the block headers of every stream in `input`, reading a window at
/// a time but no payload it can skip. Empty when they are sound, declare no
/// more than `maxBytes` together and are followed by nothing else, with
/// `runs` set; else what to tell the user.
std::string walkStreams(PositionalInput& input, const std::string& inPath, std::size_t maxBytes,
                        std::vector<Run>& runs) {
    std::string reason;
    std::span<const std::uint8_t> window;
    std::uint64_t windowAt = 0;
    // The `n` bytes at `offset`, from the window when it holds them.
    const auto bytesAt = [&](std::uint64_t offset, std::size_t n) -> std::optional<std::span<const std::uint8_t>> {
        if (offset >= windowAt && offset + n <= windowAt + window.size()) return window.subspan(offset - windowAt, n);
        const auto read = input.at(
            offset, std::max<std::uint64_t>(n, std::min<std::uint64_t>(kRunBytes, input.size() - offset)), reason);
        if (!read) return std::nullopt;
        window = *read;
        windowAt = offset;
        return window.first(n);
    };
    const auto cannotRead = [&] { return "orvane: cannot read " + inPath + ": " + reason + "\n"; };

    std::uint64_t total = 0;
    std::uint64_t at = 0;
    std::uint64_t streamStart = 0;
    for (;;) {
        const std::uint64_t left = input.size() - at;
        auto head = bytesAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(lzfse::kBlockStartBytes, left)));
        if (!head) return cannotRead();
        const std::size_t headerBytes = lzfse::blockHeaderBytes(*head);
        if (headerBytes > head->size() && left > head->size()) {
            head = bytesAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(headerBytes, left)));
            if (!head) return cannotRead();
        }
        const lzfse::BlockFrame frame = lzfse::frameBlock(*head, static_cast<std::size_t>(left));
        if (frame.status == lzfse::DecodeStatus::ok && frame.decodedBytes > maxBytes - total) {
            char said[128];
            std::snprintf(said, sizeof said, ": decoding would exceed %zu bytes (raise --max-bytes to allow more)\n",
                          maxBytes);
            return "orvane: " + inPath + said;
        }
        if (frame.status != lzfse::DecodeStatus::ok) {
            std::string text = "orvane: " + inPath + " is not a valid LZFSE stream: " + lzfse::describe(frame.status);
            if (streamStart > 0) text += " (in the stream that starts at byte " + std::to_string(streamStart) + ")";
            return text + "\n";
        }
        total += frame.decodedBytes;
        if (!runs.empty() && !runs.back().closesStream && runs.back().bytes + frame.streamBytes <= kRunBytes) {
            runs.back().bytes += frame.streamBytes;
        } else {
            runs.push_back({at, frame.streamBytes, false});
        }
        at += frame.streamBytes;
        if (!frame.end) continue;

        runs.back().closesStream = true;
        if (at == input.size()) return "";
        const auto next = bytesAt(at, static_cast<std::size_t>(std::min<std::uint64_t>(4, input.size() - at)));
        if (!next) return cannotRead();
        if (!startsABlock(*next)) {
            char said[160];
            std::snprintf(said, sizeof said,
                          ": %llu bytes after the end of the LZFSE stream (at byte %llu) are not a stream\n",
                          static_cast<unsigned long long>(input.size() - at), static_cast<unsigned long long>(at));
            return "orvane: " + inPath + said;
        }
        streamStart = at;
    }
}

int decodeFile(const std::string& inPath, const std::string& outPath, std::size_t maxBytes) {
    std::string reason;
    auto file = InputFile::open(inPath, reason);
    if (!file) return cannot("read", inPath, reason);
    auto input = PositionalInput::open(*file, reason);
    if (!input) return cannot("read", inPath, reason);

    // Every stream's block headers first: a stream that is over the limit,
    // damaged in its framing or followed by stray bytes writes nothing.
    std::vector<Run> runs;
    if (const std::string refusal = walkStreams(*input, inPath, maxBytes, runs); !refusal.empty()) {
        std::fputs(refusal.c_str(), stderr);
        return 1;
    }

    auto output = OutputFile::open(outPath, &*file, reason);
    if (!output) return cannot("write", outPath, reason);
    // Writing a piece overlaps decoding the next: the writer copies each
    // piece it is handed and writes the copy on a thread of its own.
    orvane::tool::BackgroundWriter writer(*output);
    const lzfse::Sink sink = [&](std::span<const std::uint8_t> piece) { return writer.write(piece); };
    std::optional<lzfse::BlockDecoder> decoder;
    for (const Run& run : runs) {
        if (!decoder) decoder.emplace(sink, maxBytes);
        const auto blocks = input->at(run.start, run.bytes, reason);
        if (!blocks) return cannot("read", inPath, reason);
        const auto status = decoder->add(*blocks);
        if (status == lzfse::DecodeStatus::stopped) return cannot("write", outPath, std::strerror(writer.error()));
        if (status != lzfse::DecodeStatus::ok) {
            std::fprintf(stderr, "orvane: %s is not a valid LZFSE stream: %s\n", inPath.c_str(),
                         lzfse::describe(status));
            return 1;
        }
        if (run.closesStream) decoder.reset();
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
