/*
 * Checks how two workspace ledgers merge, how a ledger becomes JSON and a digest, and which JSON
 * texts are read back. The merge tests build small ledgers with one helper and compare whole
 * results, so a wrong appID, timestamp or map entry fails the same check. The JSON tests pin one
 * exact text and then use it both for reading back and for the digest, which ties the three
 * operations together. The last two tests cover refusal: values that cannot be written, and texts
 * that are not accepted.
 */
#include <gtest/gtest.h>

#include <limits>

#include "OrvaneNextKit/Sync/Workspace/UniversalWorkspaceLedger.h"
#include "Platform/Crypto/Crypto.h"

using orvane::UniversalWorkspaceLedger;

namespace {

// The values are passed on by position, so the order here must follow the ledger's own field
// order. Blueprints and preferences have the same type, and swapping them would still compile.
UniversalWorkspaceLedger ledger(std::string app, double t, std::map<std::string, std::string> blueprints = {},
                                std::map<std::string, std::int64_t> scores = {},
                                std::map<std::string, std::string> preferences = {}) {
    return {std::move(app), t, std::move(blueprints), std::move(scores), std::move(preferences)};
}

}  // namespace

TEST(UniversalWorkspaceLedger, MergeRules) {
    struct Row {
        const char* name;
        UniversalWorkspaceLedger a, b, expected;
    };
    // The lowest 64-bit value shows that a score held by one side only is copied as it is.
    // Comparing it with an assumed 0 would turn it, and the -3 of the other ledger, into 0.
    constexpr auto kMin = std::numeric_limits<std::int64_t>::min();
    const Row rows[] = {
        {"key only in the older second ledger is added",
         ledger("A", 10, {{"x", "a"}}), ledger("B", 5, {{"y", "b"}}),
         ledger("A", 10, {{"x", "a"}, {"y", "b"}})},
        {"shared key: newer second ledger wins",
         ledger("A", 10, {{"x", "a"}}, {}, {{"p", "a"}}), ledger("B", 11, {{"x", "b"}}, {}, {{"p", "b"}}),
         ledger("A", 11, {{"x", "b"}}, {}, {{"p", "b"}})},
        {"shared key: older second ledger loses",
         ledger("A", 10, {{"x", "a"}}, {}, {{"p", "a"}}), ledger("B", 9, {{"x", "b"}}, {}, {{"p", "b"}}),
         ledger("A", 10, {{"x", "a"}}, {}, {{"p", "a"}})},
        {"equal timestamps: second ledger wins, first keeps its appID",
         ledger("A", 10, {{"x", "a"}}, {}, {{"p", "a"}}), ledger("B", 10, {{"x", "b"}}, {}, {{"p", "b"}}),
         ledger("A", 10, {{"x", "b"}}, {}, {{"p", "b"}})},
        {"scores take the larger value whatever the timestamps",
         ledger("A", 10, {}, {{"s", 9}, {"only-a", -3}}), ledger("B", 20, {}, {{"s", 5}, {"only-b", kMin}}),
         ledger("A", 20, {}, {{"s", 9}, {"only-a", -3}, {"only-b", kMin}})},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UniversalWorkspaceLedger::mergeCRDT(row.a, row.b), row.expected) << row.name;
    }
}

TEST(UniversalWorkspaceLedger, MergeLaws) {
    const UniversalWorkspaceLedger a = ledger("A", 10, {{"x", "a"}, {"ax", "1"}}, {{"s", 5}}, {{"p", "a"}});
    const UniversalWorkspaceLedger b = ledger("B", 12, {{"x", "b"}, {"bx", "2"}}, {{"s", 9}, {"t", -1}}, {{"q", "b"}});
    const UniversalWorkspaceLedger c = ledger("C", 11, {{"x", "c"}}, {{"s", 7}}, {{"p", "c"}});
    using L = UniversalWorkspaceLedger;

    EXPECT_EQ(L::mergeCRDT(a, a), a) << "idempotent";
    // The merge of a and b carries b's timestamp, 12, so merging b again is a tie. The tie goes to
    // b, whose values are already there.
    EXPECT_EQ(L::mergeCRDT(L::mergeCRDT(a, b), b), L::mergeCRDT(a, b)) << "merging again changes nothing";

    // With distinct timestamps the order matters only for appID.
    auto ab = L::mergeCRDT(a, b);
    // Here b comes first and a is older (10 against 12), so b keeps "x" while a still adds "ax"
    // and "p".
    auto ba = L::mergeCRDT(b, a);
    EXPECT_EQ(ab.appID, "A");
    EXPECT_EQ(ba.appID, "B");
    ba.appID = "A";
    EXPECT_EQ(ab, ba);
    EXPECT_EQ(ab.highScores.at("s"), 9);
    EXPECT_EQ(ab.updatedEpochSec, 12);

    // The timestamp is per ledger, not per entry, so grouping is not free;
    // what always holds is that nothing is lost along a chain of merges.
    auto left = L::mergeCRDT(L::mergeCRDT(a, b), c);
    // Keys are never removed, scores never decrease.
    for (const L* input : {&a, &b, &c}) {
        // Grouping matters for "p": a set it at 10 and c at 11, but the merge of a and b already
        // carries 12, so c loses. Merging b with c first would have kept c's value.
        for (const auto& [key, value] : input->savedBlueprintsByID) EXPECT_TRUE(left.savedBlueprintsByID.count(key));
        for (const auto& [key, value] : input->highScores) EXPECT_GE(left.highScores.at(key), value);
    }
}

TEST(UniversalWorkspaceLedger, JsonIsCanonicalAndRoundTrips) {
    // The quarter second has an exact binary form, so the expected text needs no rounding.
    const auto l = ledger("com.orvane.brightmoor3d", 1765000000.25, {{"van_latest", "OV3D-AB-c/d"}},
                          {{"best", 42}, {"low", -7}}, {{"units", "metric"}});
    // Members and map keys stand in alphabetical order, without spaces, and the slash is escaped.
    // The digest covers these exact bytes, so changing any of this changes the digest too.
    const std::string expected =
        R"({"appID":"com.orvane.brightmoor3d","highScores":{"best":42,"low":-7},"preferences":{"units":"metric"},)"
        R"("savedBlueprintsByID":{"van_latest":"OV3D-AB-c\/d"},"updatedEpochSec":1765000000.25})";
    ASSERT_EQ(l.toJSON(), expected);
    EXPECT_EQ(UniversalWorkspaceLedger::fromJSON(expected), l);
    EXPECT_EQ(l.canonicalSHA256(), orvane::platform::sha256Hex(expected));
    EXPECT_EQ(l.canonicalSHA256().size(), 64u);
}

TEST(UniversalWorkspaceLedger, UnwritableLedgerHasNoJsonAndNoDigest) {
    struct Row {
        const char* name;
        UniversalWorkspaceLedger ledger;
    };
    // JSON has no form for infinity or NaN. The byte C3 opens a two-byte UTF-8 sequence, which "("
    // cannot complete.
    const Row rows[] = {
        {"infinite timestamp", ledger("A", std::numeric_limits<double>::infinity())},
        {"NaN timestamp", ledger("A", std::numeric_limits<double>::quiet_NaN())},
        {"broken UTF-8 in a preference", ledger("A", 1, {}, {}, {{"p", "\xC3("}})},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(row.ledger.toJSON(), std::nullopt) << row.name;
        EXPECT_EQ(row.ledger.canonicalSHA256(), "") << row.name;
    }
}

TEST(UniversalWorkspaceLedger, StrictReading) {
    struct Row {
        const char* name;
        const char* text;
        bool readable;
    };
    // The score 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds.
    const Row rows[] = {
        {"complete", R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{},"preferences":{}})", true},
        {"extra member ignored",
         R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{},"preferences":{},"x":0})", true},
        {"no preferences", R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{}})", false},
        {"no appID", R"({"updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{},"preferences":{}})", false},
        {"timestamp as text",
         R"({"appID":"a","updatedEpochSec":"1","savedBlueprintsByID":{},"highScores":{},"preferences":{}})", false},
        {"fractional score",
         R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{"s":1.5},"preferences":{}})", false},
        {"score beyond 64 bits",
         R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{},"highScores":{"s":9223372036854775808},"preferences":{}})",
         false},
        {"code that is not text",
         R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":{"v":1},"highScores":{},"preferences":{}})", false},
        {"map as array", R"({"appID":"a","updatedEpochSec":1,"savedBlueprintsByID":[],"highScores":{},"preferences":{}})",
         false},
        {"not JSON", "{\"appID\":", false},
        {"not an object", "[]", false},
    };
    for (const Row& row : rows) {
        EXPECT_EQ(UniversalWorkspaceLedger::fromJSON(row.text).has_value(), row.readable) << row.name;
    }
}
