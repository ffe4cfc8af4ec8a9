// Truncated and corrupted copies of every package: a load either fails with
// a reason or yields a scene, and never reads outside its input (the suite
// also runs under AddressSanitizer in the asan preset, and the crate reader
// has a fuzz target of its own).

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "Platform/Usd/LayerReaders.h"
#include "Platform/Usd/Usdz.h"
#include "Platform/Usd/ZipArchive.h"
#include "tests/Usd/PackageBuilder.h"

namespace {

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::platform::usd;
using orvane::platform::usd::testing::readFile;
using orvane::platform::usd::testing::storedZip;

// Each entry must keep the "usdz/" folder and the ".usdz" ending: the suite's name generator
// strips exactly those ten characters.
const char* const kPackages[] = {
    "usdz/AnimatedTriangle.usdz", "usdz/BoxAnimated.usdz", "usdz/RiggedSimple.usdz",
    "usdz/InterpolationTest.usdz", "usdz/RoughnessTest.usdz", "usdz/NormalsTextureBiasAndScale.usdz",
};

// A file that cannot be opened comes back as an empty vector, not as an error.
std::vector<std::uint8_t> package(const std::string& relative) {
    return readFile(std::string(ORVANE_TESTDATA_DIR) + "/" + relative);
}

/// The package's entries, the root layer replaced by `layer`.
std::vector<std::uint8_t> withRootLayer(const std::vector<std::uint8_t>& original, std::vector<std::uint8_t> layer) {
    // The entries are read back and zipped again, so the new archive has sizes and offsets that
    // match the new layer. A failed load then points at the layer and not at the zip around it.
    auto entries = readStoredZip(original, nullptr);
    EXPECT_TRUE(entries);
    std::vector<std::pair<std::string, std::vector<std::uint8_t>>> copy;
    for (const auto& entry : *entries) copy.emplace_back(entry.name, std::vector<std::uint8_t>(entry.data.begin(), entry.data.end()));
    // The first entry of a usdz package is its root layer, so replacing the front one is enough;
    // the order of the others is kept.
    copy.front().second = std::move(layer);
    return storedZip(copy);
}

std::vector<std::uint8_t> rootLayer(const std::vector<std::uint8_t>& original) {
    auto entries = readStoredZip(original, nullptr);
    EXPECT_TRUE(entries && !entries->empty());
    // The bytes are copied out, so a test can change the layer without touching the package it
    // came from.
    return {entries->front().data.begin(), entries->front().data.end()};
}

class DamagedPackages : public ::testing::TestWithParam<const char*> {};

TEST_P(DamagedPackages, TruncatedArchivesFail) {
    const auto bytes = package(GetParam());
    // A zip is found through the record at its very end, so even the smallest cut has to fail. At
    // 0.999 a file of 50,000 bytes keeps 49,950 and loses the whole 22-byte end record; at 0.0 the
    // reader gets an empty span.
    for (double fraction : {0.0, 0.1, 0.5, 0.9, 0.999}) {
        const auto cut = static_cast<std::size_t>(static_cast<double>(bytes.size()) * fraction);
        // Declared inside the loop, so each cut must give its own reason and cannot pass on one
        // left by the cut before.
        std::string error;
        EXPECT_FALSE(loadUsdzScene(std::span<const std::uint8_t>(bytes).first(cut), &error)) << "cut at " << cut;
        EXPECT_FALSE(error.empty());
    }
}

TEST_P(DamagedPackages, TruncatedRootLayersFail) {
    const auto bytes = package(GetParam());
    const auto layer = rootLayer(bytes);
    for (double fraction : {0.05, 0.5, 0.8}) {
        // Only the layer is shortened here. The archive rebuilt around it is complete, so the
        // refusal has to come from reading the layer.
        std::vector<std::uint8_t> cut(layer.begin(), layer.begin() + static_cast<std::ptrdiff_t>(static_cast<double>(layer.size()) * fraction));
        const auto damaged = withRootLayer(bytes, cut);
        std::string error;
        EXPECT_FALSE(loadUsdzScene(std::span<const std::uint8_t>(damaged), &error)) << "layer cut to " << cut.size();
        EXPECT_FALSE(error.empty());
    }
}

TEST_P(DamagedPackages, FlippedBytesNeverCrash) {
    // 64 bytes spread over the root layer flipped in turn: whatever the
    // result, the load returns.
    const auto bytes = package(GetParam());
    const auto layer = rootLayer(bytes);
    int failures = 0;
    // A layer of 6,400 bytes gives a step of 100 and flips at 50, 150 and so on up to 6,350. The
    // lower bound of 1 keeps the loop moving when the layer is shorter than 64 bytes.
    const std::size_t step = std::max<std::size_t>(layer.size() / 64, 1);
    for (std::size_t at = step / 2; at < layer.size(); at += step) {
        // A fresh copy each turn, so a load meets one damaged byte and not the sum of the earlier
        // ones.
        auto damaged = layer;
        // XOR with 0xFF inverts all eight bits, so the byte changes whatever its value was.
        damaged[at] ^= 0xFF;
        const auto repacked = withRootLayer(bytes, damaged);
        // One result alone proves nothing: a flip in plain number data can still give a scene.
        // Failures are therefore only counted.
        if (!loadUsdzScene(std::span<const std::uint8_t>(repacked))) ++failures;
    }
    EXPECT_GT(failures, 0) << "some flips must hit structure the reader checks";
}

INSTANTIATE_TEST_SUITE_P(Usdz, DamagedPackages, ::testing::ValuesIn(kPackages), [](const auto& info) {
    std::string name = info.param;
    // "usdz/BoxAnimated.usdz" has 21 characters, so 11 are taken from position 5: "BoxAnimated".
    // GoogleTest allows no slash or dot in a test name.
    return name.substr(5, name.size() - 10);
});

// Targeted damage to the crate's structure.
struct CrateDamage {
    const char* name;
    // A plain function pointer, so the lambdas in the case list can capture nothing.
    void (*apply)(std::vector<std::uint8_t>& crate);
};

// Copies with memcpy because the offset need not be aligned. Nothing is checked: eight bytes must
// exist from `at` on.
std::uint64_t get64(const std::vector<std::uint8_t>& b, std::size_t at) {
    std::uint64_t v;
    std::memcpy(&v, b.data() + at, 8);
    return v;
}
// Overwrites in place and never resizes, so the other offsets in the crate stay true.
void set64(std::vector<std::uint8_t>& b, std::size_t at, std::uint64_t v) { std::memcpy(b.data() + at, &v, 8); }

/// Offset of a section's start, from the table of contents.
std::size_t sectionStart(const std::vector<std::uint8_t>& crate, const char* name) {
    // The header holds the table's offset at byte 16. The table is a 64-bit count followed by
    // 32-byte entries: a 16-byte name, then start and size. Entry 2 thus lies at toc + 72 and its
    // start at toc + 88.
    const std::size_t toc = get64(crate, 16);
    const std::size_t count = get64(crate, toc);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t entry = toc + 8 + i * 32;
        if (std::strncmp(reinterpret_cast<const char*>(crate.data() + entry), name, 16) == 0) return get64(crate, entry + 16);
    }
    ADD_FAILURE() << "no section " << name;
    return 0;
}

class CrateStructureDamage : public ::testing::TestWithParam<CrateDamage> {};

TEST_P(CrateStructureDamage, FailsCleanly) {
    const auto bytes = package("usdz/BoxAnimated.usdz");
    auto layer = rootLayer(bytes);
    // The damage functions write at fixed crate offsets, so the layer must be a crate before they
    // run.
    ASSERT_TRUE(looksLikeCrate(layer));
    GetParam().apply(layer);
    std::string error;
    EXPECT_FALSE(readCrateLayer(layer, &error));
    EXPECT_FALSE(error.empty());
    const auto damaged = withRootLayer(bytes, layer);
    EXPECT_FALSE(loadUsdzScene(std::span<const std::uint8_t>(damaged)));
}

// The cases aim at the reader's arithmetic as well as its bounds. A section count of 2^60 times 32
// bytes is 2^65, which wraps to 0 in 64 bits, so a size check on the plain product would let it
// through.
INSTANTIATE_TEST_SUITE_P(
    Usdc, CrateStructureDamage,
    ::testing::Values(
        CrateDamage{"OldVersion", [](auto& c) { c[9] = 3; }},
        CrateDamage{"TableOfContentsPastTheEnd", [](auto& c) { set64(c, 16, c.size() + 8); }},
        CrateDamage{"HugeSectionCount", [](auto& c) { set64(c, get64(c, 16), std::uint64_t{1} << 60); }},
        CrateDamage{"HugeTokenCount", [](auto& c) { set64(c, sectionStart(c, "TOKENS"), std::uint64_t{1} << 40); }},
        CrateDamage{"TokenSizeLie", [](auto& c) { set64(c, sectionStart(c, "TOKENS") + 8, std::uint64_t{1} << 33); }},
        CrateDamage{"HugeFieldCount", [](auto& c) { set64(c, sectionStart(c, "FIELDS"), std::uint64_t{1} << 50); }},
        CrateDamage{"StringIndexOutOfRange",
                    [](auto& c) {
                        const std::size_t at = sectionStart(c, "STRINGS");
                        // A count of 1 makes the reader look at the first index even if the layer
                        // had no strings; the index then becomes 4,294,967,295.
                        set64(c, at, 1);
                        std::memset(c.data() + at + 8, 0xFF, 4);
                    }},
        CrateDamage{"HugePathCount", [](auto& c) { set64(c, sectionStart(c, "PATHS"), std::uint64_t{1} << 45); }},
        CrateDamage{"MissingSpecs",
                    [](auto& c) {
                        const std::size_t toc = get64(c, 16);
                        for (std::size_t i = 0; i < get64(c, toc); ++i) {
                            char* name = reinterpret_cast<char*>(c.data() + toc + 8 + i * 32);
                            // Renaming leaves the count and the entry in place, so the table still
                            // parses and only the search for SPECS comes up empty.
                            if (std::strncmp(name, "SPECS", 16) == 0) name[0] = 'X';
                        }
                    }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(DamagedArchives, CompressedOrMisplacedEntriesAreRefused) {
    auto bytes = storedZip({{"a.usda", {'#', 'u', 's', 'd', 'a'}}});
    auto compressed = bytes;
    // Central directory method field: deflate.
    const std::size_t directory = bytes.size() - 22 - 46 - 6;
    compressed[directory + 10] = 8;
    std::string error;
    EXPECT_FALSE(readStoredZip(compressed, &error));
    EXPECT_EQ(error, "zip entry is compressed");
    auto misplaced = bytes;
    // The low byte of the offset goes from 0 to 64. That lies within the directory, where no local
    // header begins.
    misplaced[directory + 42] = 0x40;  // local header offset far past the end
    EXPECT_FALSE(readStoredZip(misplaced, &error));
    // The temporary archive lives until the end of the full expression, so the span is valid
    // throughout the load.
    EXPECT_FALSE(loadUsdzScene(std::span<const std::uint8_t>(storedZip({{"notes.txt", {'h', 'i'}}})), &error));
    EXPECT_EQ(error, "package holds no layer");
}

}  // namespace
