/*
 * Checks that OrvaneStudioProfile copies merge to the same result in any order, that equal content
 * gives equal canonical text and digest, and that the JSON reader refuses incomplete or wrongly
 * typed input. Most profiles come from one helper that fills the struct in declaration order, and
 * each test compares whole profiles, exact text or digests. The canonical form leaves the
 * timestamp out while the full JSON keeps it, so the two expected strings differ on purpose.
 */
#include <gtest/gtest.h>

#include <limits>
#include <nlohmann/json.hpp>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvaneStudioProfile.h"
#include "Platform/Crypto/Crypto.h"

using orvane::OrvaneStudioProfile;

namespace {

// Values are taken by copy and moved into the result, so callers can pass brace lists. The time
// comes first here but second in the struct, after the schema version, which is last here only so
// that it can default to 2.
OrvaneStudioProfile profile(double t, orvane::SortedStringSet visited, orvane::SortedStringSet milestones,
                            orvane::SortedStringSet unlocked, std::int64_t shared, std::int64_t voice,
                            std::map<std::string, double> metrics, std::int64_t schema = 2) {
    return {schema, t, std::move(visited), std::move(milestones), std::move(unlocked), shared, voice, std::move(metrics)};
}

}  // namespace

TEST(StudioProfile, MergeTakesMaximaAndUnions) {
    // Neither copy leads everywhere: a has the higher shared count (3 over 2), b the higher voice
    // count (7 over 1). A merge that simply kept the newer record would fail.
    const auto a = profile(10, {"x"}, {"m1"}, {"rw_a"}, 3, 1, {{"a", 1.0}}, 2);
    const auto b = profile(20, {"y"}, {"m2"}, {}, 2, 7, {{"a", -5.0}, {"b", -2.0}}, 3);
    // Metric a is max(1, -5) = 1. Metric b exists in one copy only and stays -2; treating the
    // missing side as 0 would wrongly give 0.
    const auto expected = profile(20, {"x", "y"}, {"m1", "m2"}, {"rw_a"}, 3, 7, {{"a", 1.0}, {"b", -2.0}}, 3);
    EXPECT_EQ(OrvaneStudioProfile::mergeCRDT(a, b), expected);
    EXPECT_EQ(OrvaneStudioProfile::mergeCRDT(b, a), expected);
}

TEST(StudioProfile, MergeLaws) {
    // The copies overlap only in part: sets that share an entry, empty sets, negative metrics and
    // metrics missing from some copies. The fresh profile adds the case with nothing recorded.
    // Four copies give 16 pairs and 64 triples.
    const OrvaneStudioProfile copies[] = {
        profile(10, {"x"}, {"m1"}, {}, 3, 1, {{"a", 1.0}, {"c", -1e300}}),
        profile(20, {"y", "x"}, {}, {"rw_b"}, 0, 9, {{"a", -5.0}, {"b", -2.0}}),
        profile(15, {}, {"m3"}, {"rw_c"}, 4, 0, {{"b", 8.5}}),
        OrvaneStudioProfile::fresh(0),
    };
    using P = OrvaneStudioProfile;
    for (const P& a : copies) {
        EXPECT_EQ(P::mergeCRDT(a, a), a) << "idempotent";
        for (const P& b : copies) {
            EXPECT_EQ(P::mergeCRDT(a, b), P::mergeCRDT(b, a)) << "commutative";
            for (const P& c : copies) {
                EXPECT_EQ(P::mergeCRDT(P::mergeCRDT(a, b), c), P::mergeCRDT(a, P::mergeCRDT(b, c))) << "associative";
            }
        }
    }
}

TEST(StudioProfile, MetricOnlyInTheSecondCopyIsKeptEvenAtTheLowestFiniteValue) {
    // The lowest finite double is the negated max(); numeric_limits min() is the smallest positive
    // normal value and would not test this.
    constexpr double kLowest = -std::numeric_limits<double>::max();
    const auto a = profile(1, {}, {}, {}, 0, 0, {});
    const auto b = profile(1, {}, {}, {}, 0, 0, {{"floor", kLowest}, {"neg", -3.0}});
    EXPECT_EQ(OrvaneStudioProfile::mergeCRDT(a, b).bestMetrics, b.bestMetrics);
}

TEST(StudioProfile, CanonicalFormAndDigest) {
    const auto p = profile(1765000000.5, {"com.orvane.b", "com.orvane.a"}, {"z", "m"}, {"rw_x"}, 2, 5,
                           {{"speed", 3.5}, {"alt", -1.0}});
    // Metrics become two parallel arrays in key order, so alt pairs with -1 and speed with 3.5.
    // Sets are sorted, the timestamp is absent, and -1.0 is written as -1.
    const std::string expected =
        R"({"metricKeys":["alt","speed"],"metricVals":[-1,3.5],"milestones":["m","z"],"schemaVersion":2,)"
        R"("sharedBlueprintCount":2,"unlockedRewardIDs":["rw_x"],"visitedApps":["com.orvane.a","com.orvane.b"],)"
        R"("voiceCommandsExecuted":5})";
    EXPECT_EQ(p.canonical().toJSON(), expected);
    // The digest covers exactly these bytes, so any change in spelling or member order changes it
    // for every profile.
    EXPECT_EQ(p.canonicalSHA256(), orvane::platform::sha256Hex(expected));

    // Neither the timestamp nor the order in which sets were built matters.
    auto later = p;
    later.updatedEpochSec += 1000;
    // schemaVersion is part of the hashed text, so the match below also needs fresh() to give
    // version 2, as p has.
    OrvaneStudioProfile rebuilt = OrvaneStudioProfile::fresh(3);
    for (const char* m : {"z", "m"}) rebuilt.milestones.insert(m);
    for (const char* v : {"com.orvane.a", "com.orvane.b"}) rebuilt.visitedApps.insert(v);
    rebuilt.unlockedRewardIDs = {"rw_x"};
    rebuilt.sharedBlueprintCount = 2;
    rebuilt.voiceCommandsExecuted = 5;
    rebuilt.bestMetrics = {{"alt", -1.0}, {"speed", 3.5}};
    EXPECT_EQ(later.canonicalSHA256(), p.canonicalSHA256());
    EXPECT_EQ(rebuilt.canonicalSHA256(), p.canonicalSHA256());
    auto other = p;
    other.voiceCommandsExecuted = 6;
    EXPECT_NE(other.canonicalSHA256(), p.canonicalSHA256());

    auto infinite = p;
    // JSON has no infinity. The digest reports this as an empty string and toJSON as nullopt, so
    // two profiles that cannot be encoded would have equal digests.
    infinite.bestMetrics["bad"] = std::numeric_limits<double>::infinity();
    EXPECT_EQ(infinite.canonicalSHA256(), "");
    EXPECT_EQ(infinite.toJSON(), std::nullopt);
}

TEST(StudioProfile, JsonRoundTripsAndReadsStrictly) {
    // 12.25 and 0.5 are exact in binary, so both the text and the round trip can be compared for
    // equality.
    const auto p = profile(12.25, {"a"}, {"m"}, {"rw"}, 1, 2, {{"k", 0.5}});
    const auto text = p.toJSON();
    ASSERT_TRUE(text.has_value());
    EXPECT_EQ(*text,
              R"({"bestMetrics":{"k":0.5},"milestones":["m"],"schemaVersion":2,"sharedBlueprintCount":1,)"
              R"("unlockedRewardIDs":["rw"],"updatedEpochSec":12.25,"visitedApps":["a"],"voiceCommandsExecuted":2})");
    EXPECT_EQ(OrvaneStudioProfile::fromJSON(*text), p);

    // This text is readable as it stands, and each row below changes at most one member of it, so
    // a refusal can be put down to that member.
    const nlohmann::json complete = nlohmann::json::parse(
        R"({"bestMetrics":{},"milestones":[],"schemaVersion":2,"sharedBlueprintCount":0,)"
        R"("unlockedRewardIDs":[],"updatedEpochSec":1,"visitedApps":["b","a","a"],"voiceCommandsExecuted":0})");
    auto without = [&](const char* member) {
        auto j = complete;
        j.erase(member);
        return j.dump();
    };
    auto with = [&](const char* member, nlohmann::json value) {
        auto j = complete;
        j[member] = std::move(value);
        return j.dump();
    };
    struct Row {
        const char* name;
        std::string text;
        bool readable;
    };
    // Unknown members are tolerated and duplicates collapse, but a missing member or a wrong type
    // makes the whole text unreadable. A count of 0.5 is refused, not cut to 0.
    const Row rows[] = {
        {"complete, duplicates in a set", complete.dump(), true},
        {"extra member", with("theme", "dark"), true},
        {"no bestMetrics", without("bestMetrics"), false},
        {"no milestones", without("milestones"), false},
        {"no schemaVersion", without("schemaVersion"), false},
        {"no updatedEpochSec", without("updatedEpochSec"), false},
        {"no voiceCommandsExecuted", without("voiceCommandsExecuted"), false},
        {"set holding a number", with("milestones", nlohmann::json::array({1})), false},
        {"set as an object", with("visitedApps", nlohmann::json::object()), false},
        {"metric as text", with("bestMetrics", {{"k", "1"}}), false},
        {"fractional counter", with("sharedBlueprintCount", 0.5), false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(OrvaneStudioProfile::fromJSON(row.text).has_value(), row.readable) << row.name << ": " << row.text;
    }
    EXPECT_EQ(OrvaneStudioProfile::fromJSON(complete.dump())->visitedApps, (orvane::SortedStringSet{"a", "b"}));
}
