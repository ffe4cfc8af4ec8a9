/*
 * Checks what the share codec produces from a blueprint: the code, the link, the sizes, the
 * validity flag and the notes. One worked example fixes the exact output, and the other tests vary
 * a single rule or limit around the same example. Breaking a sharing rule makes the package
 * invalid but still yields a code that decodes to the unchanged blueprint. Numbers that JSON
 * cannot express are different, as they leave no code at all.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "tests/Blueprints/BlueprintFixtures.h"
#include "tests/Blueprints/ShareCodecTestSupport.h"

namespace codec = orvane::OrvaneUGCShareCodec;
using orvane::BlueprintPlacedNode;
using orvane::BlueprintSharePackage;
using orvane::Orvane3DBlueprint;
using orvane::testing::exampleVan;

namespace {

// Builds the expected note from the package's own figures, so it checks the wording and not the
// numbers; those are fixed in WorkedExample.
std::string verifiedNote(const BlueprintSharePackage& p) {
    return "Verified " + std::to_string(p.compressedBytes) + " B compressed (" + std::to_string(p.rawJSONBytes) +
           " B JSON) \u00B7 SHA-256 " + p.sha256Prefix;
}

// Replaces the example's nodes with equal ones that lie within bounds, so the number of nodes is
// the one rule under test.
Orvane3DBlueprint withNodes(std::size_t count) {
    auto b = exampleVan();
    b.nodes.assign(count, BlueprintPlacedNode{"crate", 1, 2, 3, 0, 1});
    return b;
}

// The middle node is the one under test, and "tank" is always out of bounds. The note names the
// first offender, so it says 'galley' when the given position is outside and 'tank' when it is
// still allowed.
Orvane3DBlueprint withNodeAt(float x, float y, float z) {
    auto b = exampleVan();
    b.nodes = {{"bed", 0, 0, 0, 0, 1}, {"galley", x, y, z, 720, -5}, {"tank", 1e6f, 0, 0, 0, 1}};
    return b;
}

}  // namespace

TEST(ShareCodecEncode, WorkedExample) {
    const auto p = codec::encode(exampleVan());
    EXPECT_EQ(p.sha256Prefix, "37B46319");
    EXPECT_EQ(p.rawJSONBytes, 194);
    EXPECT_EQ(p.compressedBytes, 149);
    EXPECT_EQ(p.shareCode,
              "OV3D-37B46319-NY3LCsIwEEX_5a4jVHFjdkI3gutupItpM31gmpQkRWvpvzsG3FwO8zh3Q2epj9AbWusXI9SRjbwrPEdnoBG8n-60-"
              "iVBwXnDcvLY_tuGjYxjS5ahjwrvnCt0IUmvknvoi_AH-nDaa4WZAk2cOOTOhpLgeh2gz0UhpXPgyOlWirq1TCHLB56oko_Ru6xPY_"
              "rVoSKH_Qs");
    // Made up of 5 for the prefix, 8 for the hash, 1 for the dash and 199 for the body. The 149
    // payload bytes are 49 groups of three, giving 196 characters, and 2 bytes more, giving 3
    // without padding.
    EXPECT_EQ(p.shareCode.size(), 213u);
    EXPECT_EQ(p.deepLinkURL, "orvane-3d://blueprint?code=" + p.shareCode);
    EXPECT_TRUE(p.isValid);
    EXPECT_EQ(p.validationNotes, std::vector<std::string>{"Verified 149 B compressed (194 B JSON) \u00B7 SHA-256 37B46319"});
}

// The bounds include 10000 itself on both sides, and the next float above it, about 10000.001, is
// already outside. The limit of 256 nodes is inclusive as well.
TEST(ShareCodecEncode, SharingRulesAndTheirNotes) {
    const std::string outOfBounds = "Node 'galley' coordinates out of playable bounds.";
    struct Row {
        const char* name;
        Orvane3DBlueprint blueprint;
        bool valid;
        std::vector<std::string> notesBeforeSize;  // the size note always follows
    };
    auto spaces = exampleVan();
    spaces.title = "   ";
    auto unicodeBlank = exampleVan();
    unicodeBlank.title = "\u3000\u00A0\t\r\n\u2028\u0085";
    auto spacedTitle = exampleVan();
    spacedTitle.title = "  Van  ";
    auto wildYawAndScale = withNodes(2);
    wildYawAndScale.nodes[1].yawDeg = 1e9f;
    wildYawAndScale.nodes[1].scale = -1e9f;
    // Breaks three rules at once. The resize adds 297 crates after the first three nodes, so
    // 'galley' at 10001 remains the first one out of bounds and the notes come in the order title,
    // count, position.
    auto everything = withNodeAt(10001, 0, 0);
    everything.title = "";
    everything.nodes.resize(300, BlueprintPlacedNode{"crate", 0, 0, 0, 0, 1});
    const Row rows[] = {
        {"title of three spaces", spaces, false, {"Blueprint title cannot be empty."}},
        {"title of Unicode blanks and line breaks", unicodeBlank, false, {"Blueprint title cannot be empty."}},
        {"title with inner text", spacedTitle, true, {}},
        {"256 nodes", withNodes(256), true, {}},
        {"257 nodes", withNodes(257), false, {"Node count exceeds 256 limit."}},
        {"x at +10000", withNodeAt(10000, 0, 0), false, {"Node 'tank' coordinates out of playable bounds."}},
        {"x at -10000, z at 10000", withNodeAt(-10000, 5, 10000), false,
         {"Node 'tank' coordinates out of playable bounds."}},
        {"x just above 10000", withNodeAt(std::nextafter(10000.0f, 2e4f), 0, 0), false, {outOfBounds}},
        {"y far below", withNodeAt(0, -10500, 0), false, {outOfBounds}},
        {"z above, only the first node named", withNodeAt(0, 0, 20000), false, {outOfBounds}},
        {"yaw and scale never examined", wildYawAndScale, true, {}},
        {"all checks in order", everything, false,
         {"Blueprint title cannot be empty.", "Node count exceeds 256 limit.", outOfBounds}},
    };
    for (const auto& row : rows) {
        const auto p = codec::encode(row.blueprint);
        auto expected = row.notesBeforeSize;
        // The note on the size comes last, after those of the rules, and appears for invalid
        // blueprints too.
        expected.push_back(verifiedNote(p));
        EXPECT_EQ(p.isValid, row.valid) << row.name;
        EXPECT_EQ(p.validationNotes, expected) << row.name;
        EXPECT_TRUE(p.shareCode.starts_with("OV3D-" + p.sha256Prefix + "-")) << row.name;
        // An invalid blueprint still gets a code that carries it unchanged.
        EXPECT_EQ(codec::decode(p.shareCode), row.blueprint) << row.name;
    }
}

// JSON has no form for NaN or infinity, so the encoding fails whether the number sits in a
// position, a scale or a parameter. The first blueprint also breaks the title and bounds rules,
// yet the failure note must stand alone.
TEST(ShareCodecEncode, NonFiniteNumbersGiveOnlyTheEncodeFailure) {
    const float nan = std::numeric_limits<float>::quiet_NaN();
    auto nodeNaN = withNodeAt(nan, 0, 0);
    nodeNaN.title = " ";  // its note is dropped too
    auto infiniteScale = withNodes(1);
    infiniteScale.nodes[0].scale = std::numeric_limits<float>::infinity();
    auto parameterNaN = exampleVan();
    parameterNaN.parameters["sunDeg"] = std::nan("");
    const BlueprintSharePackage failure{"", "", 0, 0, "", false, {"JSON encode failed"}};
    for (const auto& blueprint : {nodeNaN, infiniteScale, parameterNaN}) EXPECT_EQ(codec::encode(blueprint), failure);
}

TEST(ShareCodecEncode, PayloadSizeLimitIsInclusive) {
    const auto atLimit = orvane::testing::blueprintWithPayload(4096);
    const auto overLimit = orvane::testing::blueprintWithPayload(4097);
    // Both results are optional and are dereferenced below, so the test has to stop here if either
    // is empty.
    ASSERT_TRUE(atLimit && overLimit) << "no title length gives the boundary payload sizes";

    const auto fits = codec::encode(*atLimit);
    EXPECT_TRUE(fits.isValid);
    EXPECT_EQ(fits.validationNotes, std::vector<std::string>{verifiedNote(fits)});
    // The longest code a payload of 4096 bytes can give: 1365 groups of three make 5460
    // characters, the last byte makes 2, and prefix, hash and dash add 14, together 5476.
    EXPECT_LE(fits.shareCode.size(), 5476u);

    // One byte over the limit, the size note takes the place of the "Verified" note. The code is
    // still produced and decodes, so the limit marks the package as invalid without cutting
    // anything off.
    const auto tooBig = codec::encode(*overLimit);
    EXPECT_FALSE(tooBig.isValid);
    EXPECT_EQ(tooBig.validationNotes,
              std::vector<std::string>{"Compressed payload (4097 B) exceeds 4 KB share limit."});
    EXPECT_EQ(codec::decode(tooBig.shareCode), *overLimit);
}
