/*
 * Follows a replay package from struct to sorted-key JSON to LZFSE bytes and back, and checks what
 * is turned away in each direction. Valid packages go through encodeReplayUnder50KB and
 * decodeReplay and must come back equal. For refusals, the tests compress hand-edited JSON
 * themselves, which lets them offer the decoder streams the encoder would not produce. The size
 * limit is probed with packages built to land exactly on either side of it.
 */
#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <limits>
#include <random>
#include <string>

#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"
#include "Platform/Lzfse/Lzfse.h"

namespace seed = orvane::OrvaneDailyChallengeSeed;
namespace lzfse = orvane::platform::lzfse;
using orvane::DeterministicReplayPackage;
using orvane::ReplayKeyframe;
using Bytes = std::vector<std::uint8_t>;

namespace {

DeterministicReplayPackage samplePackage() {
    return {"com.orvane.brightmoor3D", "2025-01-01", 1735689600,
            {{0.0f, "start", 0.0f, 0.0f}, {0.25f, "toggle_murphy_bed", 1.0f, -0.5f}, {1.5f, "solar", 0.1f, 0.3f}}};
}

// Compresses with no size limit and no look at the content, so text that is no package, or is too
// big for one, can still be given to the decoder.
Bytes compress(const std::string& text) {
    return lzfse::encode(std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A package whose compressed form is exactly `target` bytes: one keyframe tag
// of random printable characters, grown until the size lands on the target.
std::optional<DeterministicReplayPackage> packageCompressingTo(std::size_t target) {
    // Compressed size can jump over the target as the tag grows, so another pool is tried when one
    // fails. Fixed generator seeds give the same pools on each run.
    for (std::uint32_t s = 1; s < 50; ++s) {
        std::mt19937 rng(s);
        std::string pool;
        // The pool draws on 91 characters, about 6.5 bits each, so 50 000 compressed bytes need
        // some 61 000 of them; twice the target leaves room.
        while (pool.size() < 2 * target) {
            const char c = static_cast<char>(0x21 + rng() % 94);
            // These three are characters JSON may write with a backslash, which would turn one
            // character of the tag into two bytes.
            if (c != '"' && c != '\\' && c != '/') pool.push_back(c);
        }
        DeterministicReplayPackage p = samplePackage();
        // Each call leaves its tag in p, so p always matches the size measured last.
        auto sizeWith = [&](std::size_t n) {
            p.keyframes[0].actionTag = pool.substr(0, n);
            return compress(*orvane::replayPackageJson(p)).size();
        };
        std::size_t lo = 0, hi = pool.size();
        // Looks for the shortest tag that reaches the target, as if size only grew with length.
        // For 49 999 the pool has 99 998 characters and the first probe is 49 999.
        while (lo < hi) {
            const std::size_t mid = (lo + hi) / 2;
            if (sizeWith(mid) < target) lo = mid + 1; else hi = mid;
        }
        // Size need not rise evenly, so the search may stop just short of an exact hit; the next
        // lengths are tried one by one. Past the pool's end substr simply gives the whole pool.
        for (std::size_t n = lo; n < lo + 64; ++n) {
            if (sizeWith(n) == target) return p;
        }
    }
    return std::nullopt;
}

}  // namespace

TEST(ReplayPackageCodec, DecodeOfEncodeGivesThePackageBack) {
    struct Row {
        const char* name;
        DeterministicReplayPackage package;
    };
    // Strings with explicit lengths carry zero bytes that a plain literal would be cut at: length
    // 9 keeps the one inside the tag, and length 11 takes in the literal's own terminator after
    // ten characters.
    const Row rows[] = {
        {"sample", samplePackage()},
        {"no keyframes", {"a", "2025-01-01", 0, {}}},
        {"extreme integers", {"a", "b", std::numeric_limits<std::int64_t>::min(), {{1, "x", 2, 3}}}},
        {"largest integer", {"a", "b", std::numeric_limits<std::int64_t>::max(), {}}},
        {"floats at the edges of their width",
         {"a", "b", 1, {{FLT_MAX, "max", -FLT_MAX, FLT_MIN}, {std::numeric_limits<float>::denorm_min(), "tiny", 0.1f, 1e-7f},
                        {-0.0f, "negative zero", 16777217.0f, 3.4e38f}}}},
        {"strings needing escapes",
         {"quote\" slash/ back\\ tab\t nul", std::string("line\nfeed\x01", 11), 7,
          {{0.5f, std::string("emb\0edded", 9), 1, 2}}}},
        {"non-ASCII text", {"\xE2\x9B\xBA van \xF0\x9F\x9A\x90", "2025-12-31", -86400, {{2, "\xC3\xA9t\xC3\xA9", 1, 1}}}},
        {"many keyframes", [] {
             DeterministicReplayPackage p = samplePackage();
             // Frame 3 gets about 0.05, 1.11 and 0.25. Dividing by i + 1 keeps frame 0 from an
             // infinite value, which has no JSON form.
             for (int i = 0; i < 3000; ++i)
                 p.keyframes.push_back({static_cast<float>(i) / 60.0f, "step", static_cast<float>(i) * 0.37f, 1.0f / static_cast<float>(i + 1)});
             return p;
         }()},
    };
    for (const auto& row : rows) {
        const auto bytes = seed::encodeReplayUnder50KB(row.package);
        ASSERT_TRUE(bytes.has_value()) << row.name;
        const auto back = seed::decodeReplay(*bytes);
        ASSERT_TRUE(back.has_value()) << row.name;
        EXPECT_EQ(*back, row.package) << row.name;
    }
}

TEST(ReplayPackageCodec, WireFormIsCompactSortedJson) {
    const DeterministicReplayPackage p{"com.orvane.brightmoor3D", "2025-01-01", 1735689600, {{0.1f, "go", 1.5f, -2}}};
    // Floats are written in short form: 0.1f as 0.1, not the longer decimal of its exact value,
    // and -2 without a fraction.
    EXPECT_EQ(orvane::replayPackageJson(p),
              R"({"appID":"com.orvane.brightmoor3D","createdEpochSec":1735689600,"dailySeedID":"2025-01-01",)"
              R"("keyframes":[{"actionTag":"go","tSec":0.1,"valueA":1.5,"valueB":-2}]})");
    const auto bytes = seed::encodeReplayUnder50KB(p);
    ASSERT_TRUE(bytes);
    const auto json = lzfse::decode(*bytes, 1 << 20);
    ASSERT_TRUE(json);
    EXPECT_EQ(std::string(json->begin(), json->end()), *orvane::replayPackageJson(p));
}

TEST(ReplayPackageCodec, PackagesWithoutAJsonFormDoNotEncode) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        ReplayKeyframe keyframe;
        std::string appID;
    };
    const Row rows[] = {
        {"NaN time", {nan, "x", 0, 0}, "a"},
        {"infinite first value", {0, "x", inf, 0}, "a"},
        {"negative infinite second value", {0, "x", 0, -inf}, "a"},
        {"tag that is not UTF-8", {0, "\xC3", 0, 0}, "a"},
        {"app id with an encoded surrogate", {0, "x", 0, 0}, "\xED\xA0\x80"},
        {"app id with an overlong slash", {0, "x", 0, 0}, "\xC0\xAF"},
    };
    for (const auto& row : rows) {
        DeterministicReplayPackage p = samplePackage();
        p.appID = row.appID;
        // The bad keyframe goes in after three good ones, so checking just the first would not be
        // enough to refuse it.
        p.keyframes.push_back(row.keyframe);
        EXPECT_FALSE(seed::encodeReplayUnder50KB(p).has_value()) << row.name;
    }
}

TEST(ReplayPackageCodec, LimitIsBelowFiftyThousandCompressedBytes) {
    const auto under = packageCompressingTo(49'999);
    const auto at = packageCompressingTo(50'000);
    ASSERT_TRUE(under && at) << "could not build packages on the boundary";
    const auto accepted = seed::encodeReplayUnder50KB(*under);
    ASSERT_TRUE(accepted.has_value());
    // Also shows that the encoder's output has the size the helper measured, so the two packages
    // really lie one byte apart across the limit.
    EXPECT_EQ(accepted->size(), 49'999u);
    EXPECT_EQ(seed::decodeReplay(*accepted), *under);
    EXPECT_FALSE(seed::encodeReplayUnder50KB(*at).has_value());
    // The same limit holds when reading: a stream of 50 000 bytes is refused
    // before it is decompressed, even when it holds a package.
    const auto atBytes = compress(*orvane::replayPackageJson(*at));
    ASSERT_EQ(atBytes.size(), 50'000u);
    EXPECT_FALSE(seed::decodeReplay(atBytes).has_value());
    // The uncompressed JSON may be far larger than the limit.
    DeterministicReplayPackage big = samplePackage();
    // Each of these keyframes takes 54 bytes of JSON with its comma, over a million in total, but
    // the repetition compresses well.
    for (int i = 0; i < 20000; ++i) big.keyframes.push_back({1, "repeat", 2, 3});
    ASSERT_GT(orvane::replayPackageJson(big)->size(), 500'000u);
    EXPECT_TRUE(seed::encodeReplayUnder50KB(big).has_value());
}

TEST(ReplayPackageCodec, DecodeRefusesWhatIsNotAPackage) {
    const std::string good = *orvane::replayPackageJson(samplePackage());
    struct Row {
        const char* name;
        Bytes bytes;
    };
    // Changes the first match only. If the text is not found, replace throws std::out_of_range, so
    // an edit that no longer applies cannot pass unnoticed.
    auto replaced = [&](const std::string& from, const std::string& to) {
        std::string text = good;
        text.replace(text.find(from), from.size(), to);
        return compress(text);
    };
    // The unedited sample decodes in the round-trip test, so an edited row is refused for its
    // edit. 1e39 fits a double but not a float, whose largest value is about 3.4e38, while 1e400
    // fits neither. The row of brackets is below the compressed limit, so its size cannot be the
    // reason it is refused.
    const Row rows[] = {
        {"plain JSON, not compressed", Bytes(good.begin(), good.end())},
        {"empty bytes", {}},
        {"truncated stream", [&] { Bytes b = compress(good); b.resize(b.size() - 1); return b; }()},
        {"compressed text that is not JSON", compress("not json at all")},
        {"compressed JSON array", compress("[1,2,3]")},
        {"missing appID", replaced(R"("appID":"com.orvane.brightmoor3D",)", "")},
        {"missing dailySeedID", replaced(R"("dailySeedID":"2025-01-01",)", "")},
        {"missing createdEpochSec", replaced(R"("createdEpochSec":1735689600,)", "")},
        {"missing keyframes", compress(R"({"appID":"a","createdEpochSec":1,"dailySeedID":"d"})")},
        {"missing keyframe tSec", replaced(R"("tSec":0.25,)", "")},
        {"missing keyframe actionTag", replaced(R"("actionTag":"start",)", "")},
        {"appID not a string", replaced(R"("appID":"com.orvane.brightmoor3D")", R"("appID":7)")},
        {"epoch seconds with a fraction", replaced("1735689600", "1735689600.5")},
        {"epoch seconds as a string", replaced("1735689600", "\"1735689600\"")},
        {"keyframes not an array", compress(R"({"appID":"a","createdEpochSec":1,"dailySeedID":"d","keyframes":{}})")},
        {"keyframe not an object", compress(R"({"appID":"a","createdEpochSec":1,"dailySeedID":"d","keyframes":[1]})")},
        {"value as a string", replaced(R"("valueA":1)", R"("valueA":"1")")},
        {"value beyond the float range", replaced(R"("valueA":1)", R"("valueA":1e39)")},
        {"value beyond the double range", replaced(R"("valueA":1)", R"("valueA":1e400)")},
        {"value below it", replaced(R"("valueA":1)", R"("valueA":-1e400)")},
        {"epoch seconds past 64 bits", replaced("1735689600", "123456789012345678901234567890")},
        {"30 MB of \"[\" in under 20 kB", compress(std::string(30u << 20, '['))},
        {"null value", replaced(R"("valueB":-0.5)", R"("valueB":null)")},
    };
    for (const auto& row : rows) EXPECT_FALSE(seed::decodeReplay(row.bytes).has_value()) << row.name;
}

TEST(ReplayPackageCodec, DecodeIgnoresExtraKeysAndKeyOrder) {
    // valueB comes before valueA here, so reading values by position instead of by key would swap
    // 1 and 2.
    const std::string text =
        R"({ "keyframes" : [ {"valueB":2,"extra":[1],"valueA":1,"actionTag":"a","tSec":0.5} ],)"
        R"( "createdEpochSec" : 12, "note":"x", "dailySeedID":"2025-01-01", "appID":"app" })";
    const auto p = seed::decodeReplay(compress(text));
    ASSERT_TRUE(p.has_value());
    EXPECT_EQ(*p, (DeterministicReplayPackage{"app", "2025-01-01", 12, {{0.5f, "a", 1, 2}}}));
}
