/*
 * Checks how spoken phrases are turned into an action, a slot value, a reply and a confidence. A
 * table of phrases runs through the parser for one domain, and each result is compared field by
 * field. Further tests show that another domain gives other results for the same words, and that
 * repeated parses agree in all but the measured time.
 */
#include <gtest/gtest.h>

#include <string>

#include "OrvaneNextKit/Voice/OrvaneVoiceIntentParser.h"

using orvane::VoiceAppDomain;
using orvane::VoiceCommandResolution;
namespace parser = orvane::OrvaneVoiceIntentParser;

namespace {

// Serves as the reply to phrases that are not understood and also as an input: it contains "bed",
// so parsing it gives the bed action.
constexpr const char* kHint = "Say drop Murphy bed, check axle weight, toggle solar clouds, or fill water tank.";

struct Expected {
    const char* actionID;
    const char* slotValue;
    const char* spokenReply;
};

const Expected kBed{"toggle_murphy_bed", "murphyBed", "Lowering hydraulic Murphy bed to check galley walkway."};
const Expected kAxle{"check_axle", "axleBalance", "Evaluating front-to-rear GVWR axle load distribution."};
const Expected kClouds{"toggle_clouds", "solarClouds",
                       "Toggling rooftop cumulus cloud cover to inspect live MPPT harvest."};
const Expected kWater{"toggle_water", "waterTank", "Updating fresh-water tank load and rear leaf-spring sag."};
const Expected kUnknown{"unknown", "", kHint};

}  // namespace

TEST(OrvaneVoiceIntentParser, TrailwickPhrases) {
    struct Row {
        const char* name;
        std::string phrase;
        Expected expected;
    };
    // Keywords match anywhere in the lowered text, so "embedded" triggers the bed rule. When
    // several rules match, their order decides, not the position in the phrase: "solar water
    // heater" gives clouds, not water. U+0130 lowers to an i followed by a combining dot, which
    // breaks up "weight" and leaves the phrase unknown.
    const Row rows[] = {
        {"quick command 1", "Drop Murphy bed", kBed},
        {"quick command 2", "Check axle weight", kAxle},
        {"quick command 3", "Toggle solar clouds", kClouds},
        {"quick command 4", "Fill water tank", kWater},
        {"upper case", "FILL WATER TANK", kWater},
        {"spaces kept around", "  fill water tank  ", kWater},
        {"empty", "", kUnknown},
        {"white space only", " \t\n", kUnknown},
        {"nonsense", "open the pod bay doors", kUnknown},
        {"keyword inside a word", "embedded sensors", kBed},
        {"earlier rule wins", "solar water heater", kClouds},
        {"earliest rule wins wherever it stands", "check the murphy bed weight", kBed},
        {"water is not watt", "water", kWater},
        {"wattage is", "wattage", kClouds},
        {"third keyword", "payload check", kAxle},
        {"hint line mentions bed", kHint, kBed},
        {"non-ASCII capitals lowered", "\u00C9TAT DU LIT MURPHY", kBed},
        {"Cyrillic then ASCII capitals", "\u0412\u041E\u0414\u0410 TANK", kWater},
        {"Kelvin sign lowers to k", "TAN\u212A", kWater},
        {"dotted capital I keeps its dot, no Turkish rule", "WE\u0130GHT", kUnknown},
        {"digits and punctuation stay", "axle-weight: 3500kg?", kAxle},
    };
    for (const auto& row : rows) {
        const auto r = parser::parse(row.phrase, VoiceAppDomain::trailwick);
        // The transcript is the phrase as given, with its capitals and outer spaces, not the
        // lowered text used for matching.
        EXPECT_EQ(r.transcript, row.phrase) << row.name;
        EXPECT_EQ(r.domain, VoiceAppDomain::trailwick) << row.name;
        EXPECT_EQ(r.actionID, row.expected.actionID) << row.name;
        EXPECT_EQ(r.slotValue, row.expected.slotValue) << row.name;
        EXPECT_EQ(r.spokenReply, row.expected.spokenReply) << row.name;
        // Wrapped in std::string because comparing two const char pointers would compare
        // addresses, not text.
        const float confidence = std::string(row.expected.actionID) == "unknown" ? 0.4f : 0.94f;
        EXPECT_EQ(r.confidence, confidence) << row.name;
        EXPECT_GE(r.parseMs, 0.0) << row.name;
    }
}

TEST(OrvaneVoiceIntentParser, RulesComeFromTheDomainArgumentOnly) {
    const auto r = parser::parse("Drop Murphy bed", VoiceAppDomain::reefTank);
    EXPECT_EQ(r.domain, VoiceAppDomain::reefTank);
    EXPECT_EQ(r.actionID, "unknown");
    EXPECT_EQ(r.confidence, parser::fallbackConfidence);
    EXPECT_NE(r.spokenReply, kHint);
    // The same phrase gives "toggle_water" in the trailwick domain.
    EXPECT_EQ(parser::parse("Fill water tank", VoiceAppDomain::reefTank).actionID, "check_water");
}

TEST(OrvaneVoiceIntentParser, RepeatedParsesDifferOnlyInTiming) {
    auto a = parser::parse("Toggle solar clouds", VoiceAppDomain::trailwick);
    auto b = parser::parse("Toggle solar clouds", VoiceAppDomain::trailwick);
    // The measured time differs from run to run and takes part in the comparison, so it is made
    // equal first; the last check shows that a difference of 0.001 alone makes two results
    // unequal.
    b.parseMs = a.parseMs;
    EXPECT_EQ(a, b);
    b.parseMs = a.parseMs + 0.001;
    EXPECT_NE(a, b);
}
