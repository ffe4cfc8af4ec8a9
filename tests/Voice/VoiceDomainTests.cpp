/*
 * Checks the voice domain enum, its raw strings and JSON form, and the command tables behind it.
 * The trailwick cases pin exact values, while the table test walks every domain and sends its
 * quick commands through the parser. Quick commands and rules are matched by position, so their
 * order must change together.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "OrvaneNextKit/Voice/OrvaneVoiceIntentParser.h"
#include "OrvaneNextKit/Voice/VoiceAppDomain.h"
#include "OrvaneNextKit/Voice/VoiceCommandTables.h"
#include "Platform/Json/CanonicalJson.h"
#include "Platform/Json/StrictJson.h"

using orvane::VoiceAppDomain;
namespace parser = orvane::OrvaneVoiceIntentParser;

TEST(VoiceAppDomain, RawValuesAndOrder) {
    const auto all = orvane::allCases<VoiceAppDomain>();
    ASSERT_EQ(all.size(), 19u);
    EXPECT_EQ(all[15], VoiceAppDomain::trailwick);
    EXPECT_EQ(orvane::fromRaw<VoiceAppDomain>("trailwick"), VoiceAppDomain::trailwick);
    std::set<std::string_view> raws;
    for (auto domain : all) {
        // The round trip and the set insertion together prove that no two domains share a raw
        // string.
        EXPECT_EQ(orvane::fromRaw<VoiceAppDomain>(orvane::rawValue(domain)), domain);
        EXPECT_TRUE(raws.insert(orvane::rawValue(domain)).second);
    }
    // Matching is exact: another letter case, a trailing space or an empty string gives nullopt.
    for (const char* unknown : {"Trailwick", "TRAILWICK", "trailwick ", "", "brightmoor3D"}) {
        EXPECT_EQ(orvane::fromRaw<VoiceAppDomain>(unknown), std::nullopt) << unknown;
    }
}

TEST(VoiceAppDomain, JsonFormIsTheRawValueString) {
    const auto written = orvane::platform::writeCanonicalJson(std::string(orvane::rawValue(VoiceAppDomain::trailwick)));
    EXPECT_EQ(written, "\"trailwick\"");
    const auto read = orvane::platform::json::parse(*written);
    // Stops the test here on failure, since the next line dereferences read and takes it as a
    // string.
    ASSERT_TRUE(read && read->is_string());
    EXPECT_EQ(orvane::fromRaw<VoiceAppDomain>(read->get<std::string>()), VoiceAppDomain::trailwick);
}

TEST(VoiceAppDomain, TrailwickQuickCommands) {
    EXPECT_EQ(orvane::quickCommands(VoiceAppDomain::trailwick),
              (std::vector<std::string_view>{"Drop Murphy bed", "Check axle weight", "Toggle solar clouds",
                                             "Fill water tank"}));
}

// Every domain keeps the table shape: 3 or 4 quick commands, each resolving
// to the rule at its own position; keywords are lower-case ASCII.
TEST(VoiceCommandTables, EveryDomainHasTheSameShape) {
    for (auto domain : orvane::allCases<VoiceAppDomain>()) {
        const auto name = orvane::rawValue(domain);
        const auto& table = orvane::voice_tables::table(domain);
        const auto& quick = orvane::quickCommands(domain);
        EXPECT_GE(quick.size(), 3u) << name;
        EXPECT_LE(quick.size(), 4u) << name;
        EXPECT_EQ(table.rules.size(), quick.size()) << name;
        EXPECT_TRUE(table.hintLine.starts_with("Say ")) << name;
        // Created anew for each domain, so two domains may use the same action ID but two rules of
        // one domain may not.
        std::set<std::string_view> actions;
        for (const auto& rule : table.rules) {
            EXPECT_FALSE(rule.keywords.empty()) << name;
            EXPECT_TRUE(actions.insert(rule.actionID).second) << name << " " << rule.actionID;
            EXPECT_NE(rule.actionID, "unknown") << name;
            for (auto keyword : rule.keywords) {
                EXPECT_FALSE(keyword.empty()) << name;
                // Spaces, digits and hyphens fail too, so a keyword is one unbroken run of
                // letters.
                for (char c : keyword) EXPECT_TRUE(c >= 'a' && c <= 'z') << name << " keyword " << keyword;
            }
        }
        // Bounded by both sizes because a failed EXPECT above does not stop the test, and the
        // tables could then differ in length.
        for (std::size_t i = 0; i < quick.size() && i < table.rules.size(); ++i) {
            const auto r = parser::parse(quick[i], domain);
            // A keyword that lets another rule of the domain win this phrase shows up here as the
            // wrong action ID.
            EXPECT_EQ(r.actionID, table.rules[i].actionID) << name << ": " << quick[i];
            EXPECT_EQ(r.confidence, parser::matchConfidence) << name << ": " << quick[i];
        }
    }
}
