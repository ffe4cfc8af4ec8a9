/*
 * Pins down the JSON form of a blueprint in both directions. Blueprints from the shared fixtures
 * are written with `toJSON`, which gives nothing when a value has no JSON form, and texts are read
 * with `fromJSON`, which gives nothing when a document does not fit. The writing tests compare
 * exact bytes and a second writer; the reading tests mostly take the example's canonical text and
 * change one spot in it. Equality of blueprints carries many of these checks, so it has a test of
 * its own.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "OrvaneNextKit/Blueprints/Orvane3DBlueprint.h"
#include "Platform/Json/CanonicalJson.h"
#include "tests/Blueprints/BlueprintFixtures.h"

using orvane::BlueprintPlacedNode;
using orvane::BlueprintSceneKind;
using orvane::Orvane3DBlueprint;
using orvane::testing::exampleVan;
using orvane::testing::kExampleVanJSON;
using orvane::testing::storeVan;

// ---------------------------------------------------------------------------
// Scene kinds
// ---------------------------------------------------------------------------

TEST(BlueprintSceneKind, RawValuesRoundTripInDeclaredOrder) {
    const auto all = orvane::allCases<BlueprintSceneKind>();
    // The size must hold before `all[11]` is touched, since indexing past the end is undefined.
    ASSERT_EQ(all.size(), 12u);
    EXPECT_EQ(orvane::rawValue(all[0]), "roomLayout");
    EXPECT_EQ(orvane::rawValue(all[11]), "defenseArena");
    for (auto kind : all) EXPECT_EQ(orvane::fromRaw<BlueprintSceneKind>(orvane::rawValue(kind)), kind);
    EXPECT_FALSE(orvane::fromRaw<BlueprintSceneKind>("trailerPark"));
    // Matching is by exact case, so a capital first letter is already an unknown kind.
    EXPECT_FALSE(orvane::fromRaw<BlueprintSceneKind>("RoomLayout"));
}

// ---------------------------------------------------------------------------
// Writing
// ---------------------------------------------------------------------------

TEST(BlueprintJSON, ExampleWritesTheExact194Bytes) {
    const auto json = exampleVan().toJSON();
    ASSERT_TRUE(json);
    EXPECT_EQ(*json, kExampleVanJSON);
    // The length is checked apart from the text, so changing the writer and the fixture string
    // together still shows up here.
    EXPECT_EQ(json->size(), 194u);
}

// There are two ways to the same text: `toJSON` directly, and `toJsonValue` passed through the
// general canonical writer. They must agree byte for byte, so a change to number format, escaping
// or key order in one has to be made in the other.
TEST(BlueprintJSON, DirectWriterAgreesWithTheGenericCanonicalWriter) {
    struct Row {
        const char* name;
        Orvane3DBlueprint blueprint;
    };
    auto many = storeVan();
    // Mixes a slash, quotes and a tab with a two-byte and a four-byte UTF-8 character, which
    // together exercise the escaping rules and the text that passes through unescaped.
    many.title = "a/b \"quoted\" \t caf\u00E9 \U0001F690";
    many.presetID = "";
    // Values and keys that are easy to write differently: a negative zero, very large magnitudes,
    // a fraction without an exact binary form, and keys mixing upper case, lower case and a
    // non-ASCII letter whose order must match.
    many.parameters = {{"z", 0.1}, {"A", -0.0}, {"\u00E9", 1e21}, {"m", 1.0 / 3.0}, {"big", 1e300}};
    for (int i = 0; i < 5; ++i) {
        // Node numbers are floats, unlike the double parameters. 3e38 is close to the float
        // maximum of about 3.4e38, and 0.1 and 0.3 are not exact in binary, so the text must carry
        // enough digits to narrow back to the same float.
        many.nodes.push_back({"n" + std::to_string(i), 0.1f * static_cast<float>(i), -1e-7f, 3e38f, 359.5f, 0.3f});
    }
    const Row rows[] = {
        {"example", exampleVan()},
        {"store van", storeVan()},
        {"escapes, unicode, odd numbers", many},
        {"empty collections", Orvane3DBlueprint{7, BlueprintSceneKind::golfHole, "t", "p", {}, {}, {}}},
    };
    for (const auto& row : rows) {
        const auto direct = row.blueprint.toJSON();
        ASSERT_TRUE(direct) << row.name;
        EXPECT_EQ(direct, orvane::platform::writeCanonicalJson(row.blueprint.toJsonValue())) << row.name;
        // Reading the text back must give an equal blueprint, which shows that agreement between
        // the writers is not merely a shared loss of detail.
        EXPECT_EQ(Orvane3DBlueprint::fromJSON(*direct), row.blueprint) << row.name;
    }
}

TEST(BlueprintJSON, EmptyCollectionsAndStoreTitle) {
    // The extra parentheses are needed because the preprocessor would otherwise split the macro's
    // arguments at the commas inside the braces.
    EXPECT_EQ((Orvane3DBlueprint{1, BlueprintSceneKind::roomLayout, "T", "p", {}, {}, {}}.toJSON()),
              R"({"flags":{},"kind":"roomLayout","nodes":[],"parameters":{},"presetID":"p","schemaVersion":1,"title":"T"})");
    // The fixture lists waterGal and murphyBed first, but the output has its keys in sorted order.
    // In the title the inch mark is escaped while the middle dot stays as plain UTF-8.
    EXPECT_EQ(storeVan().toJSON(),
              "{\"flags\":{\"clouds\":false,\"murphyBed\":true},\"kind\":\"roomLayout\",\"nodes\":[],"
              "\"parameters\":{\"batteryAh\":600,\"sunDeg\":58,\"waterGal\":36},\"presetID\":\"clear\","
              "\"schemaVersion\":1,\"title\":\"Sprinter 170\\\" Overland \u00B7 600Ah\"}");
}

// JSON has no NaN or infinity and its text must be valid UTF-8. One bad value anywhere makes the
// whole blueprint unwritable; it is not replaced by null or skipped.
TEST(BlueprintJSON, BlueprintsWithoutAJsonFormAreRefused) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    struct Row {
        const char* name;
        Orvane3DBlueprint blueprint;
    };
    auto nodeNaN = exampleVan();
    nodeNaN.nodes[0].x = nan;
    auto yawInf = exampleVan();
    yawInf.nodes[0].yawDeg = -inf;
    auto parameterNaN = exampleVan();
    parameterNaN.parameters["sunDeg"] = std::nan("");
    auto brokenUtf8Title = exampleVan();
    // 0xC3 opens a two-byte UTF-8 sequence, and here the string ends before the second byte.
    brokenUtf8Title.title = "Van \xC3";
    auto brokenUtf8Key = exampleVan();
    // The byte 0xFF occurs nowhere in valid UTF-8. Placing it in a key shows that names are
    // checked as well as values.
    brokenUtf8Key.flags["\xFF"] = true;
    const Row rows[] = {
        {"NaN node x", nodeNaN},
        {"infinite yaw", yawInf},
        {"NaN parameter", parameterNaN},
        {"truncated UTF-8 in title", brokenUtf8Title},
        {"invalid byte in a flag name", brokenUtf8Key},
    };
    for (const auto& row : rows) EXPECT_FALSE(row.blueprint.toJSON()) << row.name;
}

// ---------------------------------------------------------------------------
// Equality
// ---------------------------------------------------------------------------

TEST(Orvane3DBlueprint, MapsCompareAsSetsListsInOrder) {
    auto a = exampleVan();
    a.parameters = {{"a", 1}, {"b", 2}};
    auto b = exampleVan();
    b.parameters.clear();
    // Inserted in the reverse order of `a`, which must make no difference to equality.
    b.parameters.emplace("b", 2);
    b.parameters.emplace("a", 1);
    EXPECT_EQ(a, b);

    auto twoNodes = exampleVan();
    twoNodes.nodes.push_back({"sink", 0, 0, 0, 0, 1});
    auto swapped = twoNodes;
    // Both blueprints hold the same bed and sink, so only their order can make them unequal.
    std::swap(swapped.nodes[0], swapped.nodes[1]);
    EXPECT_NE(twoNodes, swapped);
}

// ---------------------------------------------------------------------------
// Reading
// ---------------------------------------------------------------------------

namespace {
// Changes the first occurrence only, in a copy, so the shared text stays intact. If `from` is
// absent the test fails with its name and the text comes back unchanged; without that check, a row
// could quietly test the unedited document.
std::string replaced(std::string text, const std::string& from, const std::string& to) {
    const auto at = text.find(from);
    EXPECT_NE(at, std::string::npos) << from;
    if (at != std::string::npos) text.replace(at, from.size(), to);
    return text;
}
}  // namespace

TEST(BlueprintJSON, UnreadableDocuments) {
    const std::string& j = kExampleVanJSON;
    struct Row {
        const char* name;
        std::string json;
    };
    // Each edited row differs from a readable document in one respect, so the refusal can be put
    // down to it. Removed members take one comma with them to keep the rest valid JSON. Types are
    // not converted: 0 is no flag and "400" no parameter. 1e39 fits a double but not a float, and
    // 9223372036854775808 is 2^63, one more than a signed 64-bit integer holds.
    const Row rows[] = {
        {"not JSON", "{\"flags\":"},
        {"an array", "[]"},
        {"unknown scene kind", replaced(j, "roomLayout", "trailerPark")},
        {"kind in other case", replaced(j, "roomLayout", "RoomLayout")},
        {"flags missing", replaced(j, R"("flags":{"clouds":false},)", "")},
        {"nodes missing", replaced(j, R"("nodes":[{"kind":"bed","scale":1,"x":1,"y":0,"yawDeg":90,"z":-2}],)", "")},
        {"title missing", replaced(j, R"(,"title":"Van")", "")},
        {"title a number", replaced(j, R"("title":"Van")", R"("title":5)")},
        {"presetID null", replaced(j, R"("presetID":"clear")", R"("presetID":null)")},
        {"flag value a number", replaced(j, R"("clouds":false)", R"("clouds":0)")},
        {"parameter value a string", replaced(j, R"("batteryAh":400)", R"("batteryAh":"400")")},
        {"parameters an array", replaced(j, R"({"batteryAh":400})", "[400]")},
        {"node missing yawDeg", replaced(j, R"("yawDeg":90,)", "")},
        {"node kind a number", replaced(j, R"("kind":"bed")", R"("kind":3)")},
        {"node not an object", replaced(j, R"({"kind":"bed","scale":1,"x":1,"y":0,"yawDeg":90,"z":-2})", "7")},
        {"node number beyond float range", replaced(j, R"("x":1)", R"("x":1e39)")},
        {"fractional schemaVersion", replaced(j, R"("schemaVersion":1)", R"("schemaVersion":1.5)")},
        {"schemaVersion beyond 64 bits", replaced(j, R"("schemaVersion":1)", R"("schemaVersion":9223372036854775808)")},
        {"schemaVersion a string", replaced(j, R"("schemaVersion":1)", R"("schemaVersion":"1")")},
    };
    for (const auto& row : rows) EXPECT_FALSE(Orvane3DBlueprint::fromJSON(row.json)) << row.name;
}

TEST(BlueprintJSON, ReadableVariations) {
    const std::string& j = kExampleVanJSON;
    struct Row {
        const char* name;
        std::string json;
        Orvane3DBlueprint expected;
    };
    auto pointOne = exampleVan();
    // The text 0.1 must become the float nearest to it, the same value as the literal `0.1f`.
    pointOne.nodes[0].x = 0.1f;
    auto bigVersion = exampleVan();
    bigVersion.schemaVersion = INT64_MIN;
    auto exponentVersion = exampleVan();
    // 2e2 is a whole number despite its exponent and is accepted as 200, whereas 1.5 is refused in
    // the test above. What counts is the value, not the way it is spelt.
    exponentVersion.schemaVersion = 200;
    // Unknown members leave no trace, so the expected blueprint is the plain example. In the
    // reordered document 4e2 and -2.0 must read as 400 and -2.
    const Row rows[] = {
        {"extra member dropped", replaced(j, R"({"flags")", R"({"author":"kim","flags")"), exampleVan()},
        {"extra member inside a node", replaced(j, R"("kind":"bed")", R"("kind":"bed","color":"red")"), exampleVan()},
        {"white space and any member order",
         " {\n \"title\" : \"Van\", \"schemaVersion\" : 1, \"presetID\":\"clear\", \"parameters\":{\"batteryAh\":4e2},"
         " \"nodes\":[{\"z\":-2.0,\"yawDeg\":90,\"y\":0,\"x\":1,\"scale\":1,\"kind\":\"bed\"}], \"kind\":\"roomLayout\","
         " \"flags\":{\"clouds\":false}}\n",
         exampleVan()},
        {"0.1 narrowed to the nearest float", replaced(j, R"("x":1)", R"("x":0.1)"), pointOne},
        {"lowest 64-bit schemaVersion", replaced(j, R"("schemaVersion":1)", R"("schemaVersion":-9223372036854775808)"),
         bigVersion},
        {"integral schemaVersion in exponent form", replaced(j, R"("schemaVersion":1)", R"("schemaVersion":2e2)"),
         exponentVersion},
    };
    for (const auto& row : rows) {
        const auto read = Orvane3DBlueprint::fromJSON(row.json);
        // Stops before the dereference below, which would be undefined on an empty result.
        ASSERT_TRUE(read) << row.name;
        EXPECT_EQ(*read, row.expected) << row.name;
    }
    // Written back, the narrowed coordinate is the float's shortest form.
    EXPECT_NE(pointOne.toJSON()->find(R"("x":0.1,)"), std::string::npos);
}
