// orvane lzfse encode|decode IN OUT — the LZFSE codec on its own.
//
// Files go through in pieces: decode walks the block headers of the
// compressed input, checking their declared sizes against --max-bytes, and
// decodes the runs of blocks the walk has passed while it goes on; it writes
// the output as it is decoded, keeping only the history matches reach, but
// nothing before the walk has passed every stream. Encode reads and
// compresses a segment at a time. Neither holds a whole output or a whole
// uncompressed input.

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Lzfse/Lzfse.h"
#include "Platform/Memory/HugePageBuffer.h"
#include "Platform/Text/PrintableText.h"
#include "tools/orvane/Verb.h"
#include "tools/orvane/lzfse/ByteFiles.h"
#include "tools/orvane/lzfse/StreamWalk.h"

namespace {

namespace lzfse = orvane::platform::lzfse;
using orvane::tool::Arguments;
using orvane::tool::BlockRun;
using orvane::tool::InputFile;
using orvane::tool::OutputFile;
using orvane::tool::PositionalInput;
using orvane::tool::RunQueue;
using orvane::tool::walkStreams;

const char* const kUsage =
    "usage: orvane lzfse encode IN OUT\n"
    "       orvane lzfse decode [--max-bytes N] IN OUT\n"
    "IN or OUT may be - for standard input / output. decode refuses streams that\n"
    "would produce more than N bytes (default 1073741824); streams written one\n"
    "after another are decoded in turn, anything else after a stream is an error.\n";

// The decoder's pieces in huge pages: fresh small pages would each cost a
// fault on first touch and a TLB entry after (README, "Decoding a file").
std::shared_ptr<std::uint8_t[]> hugePagePiece(std::size_t bytes) {
    auto buffer = std::make_shared<orvane::platform::HugePageBuffer>(bytes);
    return {buffer, buffer->data()};
}

int cannot(const char* what, const std::string& path, const std::string& reason) {
    std::fprintf(stderr, "orvane: cannot %s %s: %s\n", what, orvane::platform::printableText(path).c_str(),
                 reason.c_str());
    return 1;
}

int decodeFile(const std::string& inPath, const std::string& outPath, std::size_t maxBytes) {
    std::string reason;
    auto file = InputFile::open(inPath, reason);
    if (!file) return cannot("read", inPath, reason);
    auto input = PositionalInput::open(*file, reason);
    if (!input) return cannot("read", inPath, reason);
    // The walk reads a file through a window of its own, no larger than it
    // needs; an input held in memory is shared, as reading it changes nothing.
    std::optional<PositionalInput> walkInput;
    if (!input->held()) {
        walkInput = PositionalInput::open(*file, reason, orvane::tool::kBlockRunBytes);
        if (!walkInput) return cannot("read", inPath, reason);
    }
    PositionalInput& walked = walkInput ? *walkInput : *input;

    // The block headers of every stream are walked on the writer's thread
    // while the runs it has passed are decoded here. The output is opened,
    // and a piece written, only once the walk has passed every stream: one
    // that is over the limit, damaged in its framing or followed by stray
    // bytes leaves the output as it was, and its message comes first.
    RunQueue runs;
    std::optional<OutputFile> output;
    std::string cannotOpen;  // why the output could not be opened
    orvane::tool::BackgroundWriter writer([&]() -> OutputFile* {
        runs.finish(walkStreams(walked, inPath, maxBytes, [&](const BlockRun& run) { runs.push(run); }));
        if (!runs.verdict().empty() || runs.abandoned()) return nullptr;
        auto opened = OutputFile::open(outPath, &*file, cannotOpen);
        if (!opened) return nullptr;
        return &output.emplace(std::move(*opened));
    });
    // Waits for the walk; true, with its message said, when it refused.
    const auto refused = [&] {
        const std::string verdict = runs.verdict();
        std::fputs(verdict.c_str(), stderr);
        return !verdict.empty();
    };
    // Failures end here, with the walk's refusal said first.
    const auto fail = [&](auto&& otherwise) {
        runs.abandon();
        return refused() ? 1 : otherwise();
    };

    // Writing a piece overlaps decoding the next, from the decoder's own
    // buffers: a piece stays as it is until the sink's next call returns.
    const lzfse::Sink sink = [&](std::span<const std::uint8_t> piece) { return writer.write(piece); };
    const auto cannotWrite = [&] {
        return cannot("write", outPath, writer.refused() ? cannotOpen : std::strerror(writer.error()));
    };
    std::optional<lzfse::BlockDecoder> decoder;
    while (const std::optional<BlockRun> run = runs.next()) {
        if (!decoder) decoder.emplace(sink, maxBytes, hugePagePiece);
        const auto blocks = input->at(run->start, run->bytes, reason);
        if (!blocks) return fail([&] { return cannot("read", inPath, reason); });
        const auto status = decoder->add(*blocks);
        if (status == lzfse::DecodeStatus::stopped) return fail(cannotWrite);
        if (status != lzfse::DecodeStatus::ok) {
            return fail([&] {
                std::fprintf(stderr, "orvane: %s is not a valid LZFSE stream: %s\n",
                             orvane::platform::printableText(inPath).c_str(), lzfse::describe(status));
                return 1;
            });
        }
        if (run->closesStream) decoder.reset();
    }
    if (refused()) return 1;
    if (!writer.finish()) return cannotWrite();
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
