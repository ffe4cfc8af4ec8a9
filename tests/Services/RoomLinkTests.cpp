/*
 * Checks how a blueprint becomes a shareable room. A code is three letters from a name prefix, a
 * hyphen and three characters from a hash over the blueprint's share hash prefix and its title;
 * the same code then ends both the preview address and the relay address. Because the code is
 * computed, not drawn at random, the same input gives the same room, and the expected values can
 * be written out here.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneCloudflareRoomLink.h"
#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"
#include "Platform/Core/Settings.h"

using orvane::BlueprintPlacedNode;
using orvane::BlueprintSceneKind;
using orvane::Orvane3DBlueprint;
namespace RoomLink = orvane::OrvaneCloudflareRoomLink;

namespace {

/// The small van example; its share hash prefix is 37B46319.
Orvane3DBlueprint exampleVan(std::string title = "Van") {
    // Fields are filled by position, so a new field order in the struct would shift these values,
    // and with them the hash behind the expected 3NV.
    return Orvane3DBlueprint{1, BlueprintSceneKind::roomLayout, std::move(title), "clear", {{"batteryAh", 400}},
                             {{"clouds", false}}, {BlueprintPlacedNode{"bed", 1, 0, -2, 90, 1}}};
}

const std::string kPreview = "https://rooms.example.test";
const std::string kRelay = "wss://relay.example.test";

bool endsWith(const std::string& text, const std::string& tail) {
    // The size test comes first because the subtraction is unsigned: with a shorter text it would
    // wrap and compare() would throw.
    return text.size() >= tail.size() && text.compare(text.size() - tail.size(), tail.size(), tail) == 0;
}

}  // namespace

TEST(RoomLink, WorkedExampleIsBri3NV) {
    const auto invite = RoomLink::makeInvite("Bri", exampleVan(), kPreview, kRelay);
    EXPECT_EQ(invite.roomCode, "BRI-3NV");
    EXPECT_EQ(invite.previewURL, "https://rooms.example.test/room/BRI-3NV");
    EXPECT_EQ(invite.relayWebSocketURL, "wss://relay.example.test/room/BRI-3NV");
    // The suffix is the three lowest 5-bit groups of the hash of "37B46319|Van": 25, 12, 19.
    const auto hash = orvane::OrvaneDailyChallengeSeed::deterministicHash("37B46319", "Van");
    // Each group indexes the 32-character alphabet, lowest first: 25 is 3, 12 is N and 19 is V,
    // which spells 3NV.
    EXPECT_EQ(hash % 32, 25u);
    EXPECT_EQ((hash / 32) % 32, 12u);
    EXPECT_EQ((hash / 1024) % 32, 19u);
}

TEST(RoomLink, LettersComeFromTheUpperCasedPrefix) {
    struct Row {
        const char* name;
        const char* prefix;
        const char* letters;
    };
    // Non-letters are dropped before three are taken, so "a-b.c!d" reaches past its first three
    // characters to ABC. Missing letters are filled with S, so "3D " becomes D and then DSS.
    // Upper-casing can lengthen the text: sharp s and a give SSA.
    const Row rows[] = {
        {"display name start", "Bri", "BRI"},
        {"digit and space dropped", "3D ", "DSS"},
        {"empty", "", "SSS"},
        {"two letters", "ab", "ABS"},
        {"only the first three", "trailwick", "TRA"},
        {"punctuation dropped", "a-b.c!d", "ABC"},
        {"no letters at all", "42 ?!", "SSS"},
        {"sharp s upper-cases to two letters", "\u00DFa", "SSA"},
        {"accented Latin", "\u00E9t\u00E9", "\u00C9T\u00C9"},
        {"Greek", "\u03C9\u03BC\u03AD\u03B3\u03B1", "\u03A9\u039C\u0388"},
        {"combining accent stays with its letter", "e\u0301a", "E\u0301AS"},
    };
    for (const auto& row : rows) EXPECT_EQ(RoomLink::roomLetters(row.prefix), row.letters) << row.name;
    EXPECT_EQ(RoomLink::makeInvite("3D ", exampleVan(), kPreview, kRelay).roomCode, "DSS-3NV");
}

TEST(RoomLink, SuffixUsesOnlyTheUnambiguousAlphabet) {
    EXPECT_EQ(RoomLink::roomAlphabet.size(), 32u);
    EXPECT_EQ(RoomLink::roomSuffix(0), "AAA");
    // 31 in all three groups is 32767, the largest 15-bit value. In the next check, 7 shifted by
    // 15 sets only bits above those groups.
    EXPECT_EQ(RoomLink::roomSuffix(31 + 31 * 32 + 31 * 1024), "999");
    EXPECT_EQ(RoomLink::roomSuffix(25 + 12 * 32 + 19 * 1024 + (7ull << 15)), "3NV") << "higher bits do not matter";
    std::set<std::string> codes;
    for (int i = 0; i < 2000; ++i) {
        const auto code = RoomLink::makeInvite("Bri", exampleVan("Van " + std::to_string(i)), kPreview, kRelay).roomCode;
        ASSERT_EQ(code.size(), 7u);
        EXPECT_EQ(code.substr(0, 4), "BRI-");
        for (char c : code.substr(4)) {
            EXPECT_EQ(RoomLink::roomAlphabet.find(c) != std::string_view::npos, true) << code;
            EXPECT_EQ(std::string("IO01").find(c), std::string::npos) << code;
        }
        codes.insert(code);
    }
    // 2000 even draws from 32768 rooms would leave about 1940 distinct codes, so 1900 allows for
    // ordinary collisions. Different blueprints can therefore share a room.
    EXPECT_GT(codes.size(), 1900u) << "titles should spread over the 32768 rooms";
}

TEST(RoomLink, SameBlueprintSameRoomAndTheTitleMatters) {
    const auto first = RoomLink::makeInvite("Bri", exampleVan(), kPreview, kRelay);
    EXPECT_EQ(RoomLink::makeInvite("Bri", exampleVan(), kPreview, kRelay), first);
    EXPECT_NE(RoomLink::makeInvite("Bri", exampleVan("Van 2"), kPreview, kRelay).roomCode, first.roomCode);
    EXPECT_NE(RoomLink::makeInvite("Bri", exampleVan("van"), kPreview, kRelay).roomCode, first.roomCode);
}

TEST(RoomLink, ABlueprintWithoutJSONStillGetsARoom) {
    auto broken = exampleVan();
    // JSON has no number form for NaN, so one such coordinate is enough to leave the blueprint
    // without its share hash; the invite must still succeed.
    broken.nodes[0].x = std::nanf("");
    const auto invite = RoomLink::makeInvite("Bri", broken, kPreview, kRelay);
    const auto hash = orvane::OrvaneDailyChallengeSeed::deterministicHash("", "Van");
    EXPECT_EQ(invite.roomCode, "BRI-" + RoomLink::roomSuffix(hash));
}

TEST(RoomLink, AddressesEndInRoomCodeUnderTheConfiguredBases) {
    const auto invite = RoomLink::makeInvite("Bri", exampleVan());
    const auto& settings = orvane::platform::Settings::current();
    EXPECT_EQ(invite.previewURL, settings.roomPreviewBase + "/room/" + invite.roomCode);
    EXPECT_EQ(invite.previewURL.rfind("https://", 0), 0u);
    EXPECT_EQ(invite.relayWebSocketURL.rfind("wss://", 0), 0u);
    EXPECT_TRUE(endsWith(invite.relayWebSocketURL, "/room/" + invite.roomCode));

    // A base written with a trailing slash does not double it.
    const auto slashed = RoomLink::makeInvite("Bri", exampleVan(), kPreview + "/", kRelay + "/");
    EXPECT_EQ(slashed.previewURL, "https://rooms.example.test/room/BRI-3NV");
    EXPECT_EQ(slashed.relayWebSocketURL, "wss://relay.example.test/room/BRI-3NV");

    // Letters of other scripts stay in the code and are percent-encoded in the addresses.
    const auto greek = RoomLink::makeInvite("\u03C9\u03BC\u03B1", exampleVan(), kPreview, kRelay);
    EXPECT_EQ(greek.roomCode, "\u03A9\u039C\u0391-3NV");
    // Each byte of the UTF-8 form is escaped: capital omega is CE A9, hence %CE%A9. The hyphen and
    // the suffix stay as they are.
    EXPECT_EQ(greek.previewURL, "https://rooms.example.test/room/%CE%A9%CE%9C%CE%91-3NV");
}
