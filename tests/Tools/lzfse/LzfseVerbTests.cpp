// `orvane lzfse` on files as scripts use it: streams larger than the tool's
// pieces and segments, concatenated streams, stray bytes, a stream that
// expands past --max-bytes, and outputs that must not be written.

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Lzfse/Lzfse.h"
#include "tests/Tools/RunTool.h"

namespace fs = std::filesystem;
namespace lzfse = orvane::platform::lzfse;
using orvane::testing::runOrvane;
using orvane::testing::runProgram;
using Bytes = std::vector<std::uint8_t>;

namespace {

Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

/// Text that compresses like prose, different for each seed.
Bytes text(std::size_t size, std::uint32_t seed) {
    static const char* const kWords[] = {"van ", "solar ", "galley ", "bed ", "tank ", "battery ", "roof ", "\n"};
    Bytes out;
    std::uint32_t x = seed * 2654435761u + 1;
    while (out.size() < size) {
        x ^= x << 13;
        x ^= x >> 17;
        x ^= x << 5;
        for (const char* c = kWords[x % 8]; *c != 0; ++c) out.push_back(static_cast<std::uint8_t>(*c));
    }
    out.resize(size);
    return out;
}

class LzfseVerb : public ::testing::Test {
 protected:
    void SetUp() override {
        dir_ = fs::temp_directory_path() / ("orvane-lzfse-verb-" + std::to_string(::getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }

    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    std::string write(const std::string& name, const Bytes& bytes) const {
        std::ofstream(path(name), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return path(name);
    }

    Bytes read(const std::string& name) const {
        std::ifstream in(path(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }

    fs::path dir_;
};

}  // namespace

// 9 MiB: more than two of the encoder's segments and many of the decoder's
// pieces, through files and through a pipeline.
TEST_F(LzfseVerb, RoundTripsAcrossSegmentsAndPieces) {
    const Bytes input = text(9u << 20, 1);
    write("in.txt", input);
    const auto encoded = runOrvane({"lzfse", "encode", path("in.txt"), path("in.lzfse")});
    ASSERT_EQ(encoded.exitCode, 0) << encoded.err;
    // The tool's stream is the codec's, byte for byte.
    EXPECT_TRUE(read("in.lzfse") == lzfse::encode(input));
    const auto decoded = runOrvane({"lzfse", "decode", path("in.lzfse"), path("out.txt")});
    ASSERT_EQ(decoded.exitCode, 0) << decoded.err;
    EXPECT_TRUE(read("out.txt") == input);

    const std::string orvane = orvane::testing::orvaneToolPath();
    const auto piped = runProgram("sh", {"-c", "\"$0\" lzfse encode - - < \"$1\" | \"$0\" lzfse decode - - > \"$2\"",
                                         orvane, path("in.txt"), path("piped.txt")});
    ASSERT_EQ(piped.exitCode, 0) << piped.err;
    EXPECT_TRUE(read("piped.txt") == input);
}

TEST_F(LzfseVerb, ConcatenatedStreamsAreDecodedInTurn) {
    const Bytes a = text(300000, 2), b = text(5000, 3);
    write("both.lzfse", lzfse::encode(a) + lzfse::encode(b) + lzfse::encode({}));
    const auto r = runOrvane({"lzfse", "decode", path("both.lzfse"), "-"});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_TRUE(Bytes(r.out.begin(), r.out.end()) == a + b);

    // A stream of nothing makes an empty file, not none.
    write("empty.lzfse", lzfse::encode({}));
    const auto empty = runOrvane({"lzfse", "decode", path("empty.lzfse"), path("empty.out")});
    ASSERT_EQ(empty.exitCode, 0) << empty.err;
    EXPECT_TRUE(fs::is_regular_file(path("empty.out")));
    EXPECT_EQ(fs::file_size(path("empty.out")), 0u);
}

// Bytes after a stream that are not another stream are an error, found
// before any output is written.
TEST_F(LzfseVerb, StrayBytesAfterTheStreamAreAnError) {
    const Bytes stream = lzfse::encode(text(100000, 4));
    struct Row {
        const char* name;
        Bytes after;
        const char* said;
    };
    const Row rows[] = {
        {"text", Bytes{'j', 'u', 'n', 'k', '\n'}, "5 bytes after the end of the LZFSE stream"},
        {"a second stream cut short", Bytes(stream.begin(), stream.begin() + 1000), "stream is truncated"},
        {"three bytes", Bytes{'b', 'v', 'x'}, "3 bytes after the end of the LZFSE stream"},
    };
    for (const auto& row : rows) {
        fs::remove(path("out.txt"));
        write("in.lzfse", stream + row.after);
        const auto r = runOrvane({"lzfse", "decode", path("in.lzfse"), path("out.txt")});
        EXPECT_EQ(r.exitCode, 1) << row.name;
        EXPECT_NE(r.err.find(row.said), std::string::npos) << row.name << ": " << r.err;
        EXPECT_NE(r.err.find(path("in.lzfse")), std::string::npos) << row.name << ": " << r.err;
        EXPECT_FALSE(fs::exists(path("out.txt"))) << row.name;
    }
}

// Decoding starts before the block headers are all checked, so a fault in
// the last one must still keep the first pieces from being written: an
// existing output file is left as it was.
TEST_F(LzfseVerb, AFaultAtTheEndOfALongStreamWritesNothing) {
    const Bytes input = text(9u << 20, 6);
    const Bytes stream = lzfse::encode(input);
    Bytes unknownLast = stream;
    // The last block's magic, just before the end-of-stream block's.
    const std::size_t last =
        std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()).rfind("bvx", stream.size() - 5);
    ASSERT_GT(last, stream.size() / 2);
    unknownLast[last + 3] = 'Z';
    struct Row {
        const char* name;
        Bytes in;
        std::vector<std::string> options;
        const char* said;
    };
    const Row rows[] = {
        {"an unknown last block", unknownLast, {}, "unknown block kind"},
        {"a limit one byte short", stream, {"--max-bytes", std::to_string(input.size() - 1)}, "would exceed"},
    };
    for (const auto& row : rows) {
        write("in.lzfse", row.in);
        write("out.txt", Bytes{'k', 'e', 'e', 'p'});
        std::vector<std::string> args{"lzfse", "decode"};
        args.insert(args.end(), row.options.begin(), row.options.end());
        args.insert(args.end(), {path("in.lzfse"), path("out.txt")});
        const auto r = runOrvane(args);
        EXPECT_EQ(r.exitCode, 1) << row.name;
        EXPECT_NE(r.err.find(row.said), std::string::npos) << row.name << ": " << r.err;
        EXPECT_TRUE(read("out.txt") == (Bytes{'k', 'e', 'e', 'p'})) << row.name;
    }
}

// 1100 blocks that each declare a mebibyte of zeros, in under a megabyte.
TEST_F(LzfseVerb, ExpandingStreamIsRefusedByItsDeclaredSizes) {
    Bytes block = lzfse::encode(Bytes(std::size_t{1} << 20, 0));
    block.resize(block.size() - 4);
    Bytes bomb;
    for (int i = 0; i < 1100; ++i) bomb.insert(bomb.end(), block.begin(), block.end());
    write("zeros.lzfse", bomb + lzfse::encode({}));
    ASSERT_LT(bomb.size(), 1u << 20);

    for (const std::vector<std::string>& limit :
         {std::vector<std::string>{}, std::vector<std::string>{"--max-bytes", "5000000"}}) {
        std::vector<std::string> args{"lzfse", "decode"};
        args.insert(args.end(), limit.begin(), limit.end());
        args.insert(args.end(), {path("zeros.lzfse"), path("zeros.out")});
        const auto r = runOrvane(args);
        const std::string n = limit.empty() ? "1073741824" : "5000000";
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("would exceed " + n + " bytes"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find("not a valid LZFSE stream"), std::string::npos) << r.err;
        EXPECT_FALSE(fs::exists(path("zeros.out")));
    }
    // The limit is the output size, inclusive.
    write("three.lzfse", block + block + block + lzfse::encode({}));
    EXPECT_EQ(runOrvane({"lzfse", "decode", "--max-bytes", "3145728", path("three.lzfse"), path("three")}).exitCode, 0);
    EXPECT_EQ(fs::file_size(path("three")), 3u << 20);
    EXPECT_EQ(runOrvane({"lzfse", "decode", "--max-bytes", "3145727", path("three.lzfse"), path("three")}).exitCode, 1);
}

// An output that is the input is refused (a verb run on its own output by
// mistake); a directory, a missing file or a device is reported, not a crash.
TEST_F(LzfseVerb, RefusesInputsAndOutputsItCannotUse) {
    const Bytes stream = lzfse::encode(text(50000, 5));
    write("in.lzfse", stream);
    fs::create_directories(path("folder"));
    struct Row {
        const char* name;
        std::vector<std::string> args;
        int exitCode;
        std::string said;
    };
    const Row rows[] = {
        {"decode onto itself", {"decode", path("in.lzfse"), path("in.lzfse")}, 1, "it is the input file"},
        {"encode onto itself", {"encode", path("in.lzfse"), path("in.lzfse")}, 1, "it is the input file"},
        {"a directory", {"encode", path("folder"), path("x")}, 1, "cannot read " + path("folder") + ": it is a directory"},
        {"a missing file", {"decode", path("nothing"), path("x")}, 1, "cannot read " + path("nothing") + ": it does not exist"},
        {"a device", {"decode", path("in.lzfse"), "/dev/full"}, 1, "cannot write /dev/full: it is a character device"},
        {"--max-bytes on encode", {"encode", "--max-bytes", "5", path("in.lzfse"), path("x")}, 2, "decode"},
    };
    for (const auto& row : rows) {
        std::vector<std::string> args{"lzfse"};
        args.insert(args.end(), row.args.begin(), row.args.end());
        const auto r = runOrvane(args);
        EXPECT_EQ(r.exitCode, row.exitCode) << row.name;
        EXPECT_NE(r.err.find(row.said), std::string::npos) << row.name << ": " << r.err;
    }
    EXPECT_TRUE(read("in.lzfse") == stream);
    EXPECT_FALSE(fs::exists(path("x")));
}
