// Every verb of `orvane` that writes a file, on every kind of target, and
// failures part way that must leave the old file as it was.

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Lzfse/Lzfse.h"
#include "tests/Files/WriterTable.h"

namespace fs = std::filesystem;
namespace lzfse = orvane::platform::lzfse;
using orvane::testing::OutputTarget;
using orvane::testing::readWholeFile;
using orvane::testing::Writer;
using orvane::testing::WriterOnTarget;

namespace {

// A replay with a single keyframe. The creation time 1735689600 is midnight UTC on 2025-01-01, the
// same day as the seed id.
const std::string kReplayJSON =
    R"({"appID":"com.orvane.brightmoor3d","createdEpochSec":1735689600,"dailySeedID":"2025-01-01",)"
    R"("keyframes":[{"actionTag":"jump","tSec":0.5,"valueA":1,"valueB":2}]})";

// Replaces what the file held. The stream is a temporary, so it is flushed and closed when the
// statement ends, and a program started next sees all the bytes.
void writeBytes(const fs::path& path, std::string_view bytes) {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

// The file names here must match the "IN/..." arguments in the table below. The compressed input
// is made with the library's own encoder, so the decode verb gets a valid stream.
void makeInputs(const fs::path& in) {
    const std::string text = "van solar galley bed tank battery roof\n";
    writeBytes(in / "plain.txt", text);
    const auto stream = lzfse::encode(std::vector<std::uint8_t>(text.begin(), text.end()));
    writeBytes(in / "plain.lzfse", std::string_view(reinterpret_cast<const char*>(stream.data()), stream.size()));
    writeBytes(in / "replay.json", kReplayJSON);
}

// Must stay above the table: the table copies this string, and globals in one source file are
// initialised from top to bottom.
const std::string kOrvane = orvane::testing::orvaneToolPath();

// "IN/", "OUT" and "DIR" are placeholders in the arguments, not real paths. Bake is the odd one
// out: it is given a folder and names its files after the preset, so its row lists the one under
// test and the two written beside it.
const Writer kWriters[] = {
    {"ReelExport", kOrvane, {"reel", "export", "--frames", "1", "--size", "16x16", "--out", "OUT"}, "clip.mp4", true},
    {"LzfseEncode", kOrvane, {"lzfse", "encode", "IN/plain.txt", "OUT"}, "out.lzfse", true},
    {"LzfseDecode", kOrvane, {"lzfse", "decode", "IN/plain.lzfse", "OUT"}, "out.txt", true},
    {"ReplayEncode", kOrvane, {"replay", "encode", "IN/replay.json", "OUT"}, "replay.bin", true},
    {"SayWav", kOrvane, {"say", "hi", "--wav", "OUT"}, "hi.wav", true},
    {"SoundRender", kOrvane, {"sound", "render", "subBassThump", "OUT"}, "cue.wav", true},
    {"Bake",
     kOrvane,
     {"bake", "DIR", "--dimension", "8", "--preset", "pouredConcrete"},
     "pouredConcrete_albedo.png",
     false,
     {"pouredConcrete_normal.png", "pouredConcrete_roughness.png"}},
};

class OrvaneOutput : public ::testing::TestWithParam<WriterOnTarget> {};

/// A file with old bytes in a folder of its own, and what else is in it.
struct ExistingOutput {
    // Must come before `path`, whose initialiser uses it; members are initialised in the order
    // they are declared.
    orvane::testing::TempFolder folder;
    fs::path path = folder.path() / "existing.out";
    ExistingOutput() { writeBytes(path, "keep"); }
    // Counts the folder's direct entries, so a temporary left next to the output shows up as one
    // more than expected.
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder.path()), fs::directory_iterator()));
    }
};

}  // namespace

TEST_P(OrvaneOutput, WritesARegularFileAndRefusesEverythingElse) {
    // Each parameter pairs one writer with one kind of target, so a failing row names both.
    const auto& [writer, target] = GetParam();
    orvane::testing::runWriterOnTarget(writer, target, makeInputs);
}

INSTANTIATE_TEST_SUITE_P(EveryVerb, OrvaneOutput,
                         ::testing::ValuesIn(orvane::testing::writerRows(kWriters)),
                         orvane::testing::writerRowName);

TEST(OrvaneOutputFailure, AnExportThatFailsLeavesTheOldFile) {
    ExistingOutput existing;
    // No encoder takes a picture this small; the writer gives up at the start.
    const auto r = orvane::testing::runOrvane(
        {"reel", "export", "--frames", "1", "--size", "2x2", "--out", existing.path.string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    EXPECT_EQ(readWholeFile(existing.path), "keep");
    EXPECT_EQ(existing.entries(), 1u) << "no temporary is left";
}

TEST(OrvaneOutputFailure, ADecodeThatFailsPartWayLeavesTheOldFile) {
    // Sound block headers, so the walk passes and the output is started; a
    // damaged payload in the first block, found while decoding.
    std::vector<std::uint8_t> plain;
    // Builds at least 200000 bytes of varied but repeatable text: i = 0 gives "0" and a line
    // break, 1 gives "7919 ", and 2 gives 15838 mod 10007, "5831 ". The product stays far inside
    // the range of int for the number of words needed.
    for (int i = 0; plain.size() < 200000; ++i) {
        const std::string word = std::to_string(i * 7919 % 10007) + (i % 9 == 0 ? "\n" : " ");
        plain.insert(plain.end(), word.begin(), word.end());
    }
    const auto stream = lzfse::encode(plain);
    // The size of the first block's header is read from its opening bytes, so the search below can
    // start behind it and leave the header intact.
    const std::size_t header = lzfse::blockHeaderBytes(std::span(stream).first(lzfse::kBlockStartBytes));
    std::vector<std::uint8_t> damaged;
    // Tries one altered byte at a time, 13 apart, each on a fresh copy, and stops at the first the
    // decoder rejects. A change that it does not notice is passed over, since the decode would
    // then succeed and test nothing.
    for (std::size_t at = header + 8; at < stream.size() / 2 && damaged.empty(); at += 13) {
        auto candidate = stream;
        // XOR with a non-zero value changes the byte whatever it was.
        candidate[at] ^= 0xA5;
        std::vector<std::uint8_t> out;
        if (lzfse::decode(candidate, std::size_t{1} << 30, out) != lzfse::DecodeStatus::ok) damaged = candidate;
    }
    ASSERT_FALSE(damaged.empty()) << "no byte of the payload makes the decoder fail";

    ExistingOutput existing;
    // Placed in the output's folder, which is why two entries are expected at the end.
    const fs::path in = existing.folder.path() / "damaged.lzfse";
    writeBytes(in, std::string_view(reinterpret_cast<const char*>(damaged.data()), damaged.size()));
    const auto r = orvane::testing::runOrvane({"lzfse", "decode", in.string(), existing.path.string()});
    EXPECT_EQ(r.exitCode, 1) << r.err;
    // The message ties the exit code to the damaged data; an input that could not be opened would
    // also fail, but for another reason.
    EXPECT_NE(r.err.find("not a valid LZFSE stream"), std::string::npos) << r.err;
    EXPECT_EQ(readWholeFile(existing.path), "keep");
    EXPECT_EQ(existing.entries(), 2u) << "the input and the old output, no temporary";
}

// "-" is standard input wherever a verb names an input file.
TEST(OrvaneInput, ADashReadsStandardInput) {
    orvane::testing::TempFolder folder;
    // Bakes a small picture first, to have a real PNG to feed to the verbs below.
    ASSERT_EQ(
        orvane::testing::runOrvane({"bake", folder.path().string(), "--dimension", "8", "--preset", "pouredConcrete"})
            .exitCode,
        0);
    const std::string png = readWholeFile(folder.path() / "pouredConcrete_albedo.png");
    const std::string usdz = readWholeFile(std::string(ORVANE_TESTDATA_DIR) + "/usdz/BoxAnimated.usdz");
    // With empty input the rows would fail for reasons that have nothing to do with the dash.
    ASSERT_FALSE(png.empty() || usdz.empty());
    const std::string clip = (folder.path() / "clip.mp4").string();
    struct Row {
        const char* name;
        std::vector<std::string> args;
        // A reference, so the strings read above must outlive the table; they are locals of the
        // same test.
        const std::string& input;
        std::string shows;
    };
    const Row rows[] = {
        {"usdz info", {"usdz", "info", "-"}, usdz, "mesh"},
        {"audit", {"audit", "-", "--app", "maps"}, png, "\"appName\""},
        {"reel export --snapshot",
         {"reel", "export", "--snapshot", "-", "--frames", "1", "--size", "16x16", "--out", clip},
         png,
         clip},
    };
    for (const Row& row : rows) {
        // The second argument is what the program finds on its standard input.
        const auto r = orvane::testing::runOrvane(row.args, row.input);
        EXPECT_TRUE(r.exitCode == 0 || r.exitCode == 1) << row.name << "\n"
                                                        << r.err;  // audit: 1 when the frame fails its gates
        // This message would mean that the dash was taken for the name of a file.
        EXPECT_EQ(r.err.find("cannot read"), std::string::npos) << row.name << "\n" << r.err;
        EXPECT_NE(r.out.find(row.shows), std::string::npos) << row.name << "\n" << r.out;
    }
}
