/*
 * Pins the fixed table of cross-application rewards and what the portfolio graph derives from it
 * for a given profile. Applications are addressed by their position in allAppIDs(), so the
 * expectations depend on the order of that list as well as on the order of the reward table. A
 * profile goes through buildRewards to get its unlock states, or through evaluate to get a
 * snapshot that also holds the discovery cards, whose texts quote the reward table.
 */
#include <gtest/gtest.h>

#include <set>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"

using orvane::CrossAppReward;
using orvane::OrvaneAppID;
using orvane::OrvanePortfolioGraph;
using orvane::OrvaneStudioProfile;

namespace {

// Put before an application's short name to form its full identifier, as in
// "com.orvane.roomcraft3d". Profiles, card ids and JSON use that full form.
constexpr const char* kPrefix = "com.orvane.";
constexpr const char* kStoreWeb = "https://apps.apple.com/app/id";

// Does no bounds check, so the position must be below the length of the list.
OrvaneAppID at(std::size_t position) { return orvane::allAppIDs()[position]; }

// Keeps the order in which buildRewards returns the rewards, so the expected lists below have to
// be in that order too.
std::vector<std::string> unlockedIDs(const OrvaneStudioProfile& p) {
    std::vector<std::string> ids;
    for (const auto& r : OrvanePortfolioGraph::buildRewards(p, kPrefix)) {
        if (r.isUnlocked) ids.push_back(r.id);
    }
    return ids;
}

}  // namespace

TEST(CrossAppRewards, TableHasTheFixedShape) {
    const auto& table = orvane::crossAppRewardDefinitions();
    // Source and target position for each table row, in table order. The loop below runs over the
    // table and indexes this array with the same i, so a new reward needs its pair here.
    const std::pair<std::size_t, std::size_t> pairs[] = {{0, 1}, {1, 2}, {2, 0},  {3, 5},  {5, 4},  {4, 6},
                                                         {6, 7}, {9, 11}, {8, 21}, {11, 15}, {10, 20}, {0, 3}};
    std::set<std::string> ids;
    for (std::size_t i = 0; i < table.size(); ++i) {
        const CrossAppReward& r = table[i];
        EXPECT_EQ(r.sourceApp, at(pairs[i].first)) << i;
        EXPECT_EQ(r.targetApp, at(pairs[i].second)) << i;
        EXPECT_TRUE(r.id.starts_with("rw_")) << r.id;
        // The definitions hold no state: whether a reward is unlocked is worked out later from a
        // profile.
        EXPECT_FALSE(r.isUnlocked);
        EXPECT_FALSE(r.rewardTitle.empty() || r.requirementText.empty() || r.milestoneKey.empty()) << r.id;
        ids.insert(r.id);
        // The last row, index 11, is the universal reward. It is exempt because it is the one
        // earned by the shared blueprint milestone.
        if (i < 11) {
            EXPECT_NE(r.sourceApp, OrvaneAppID::brightmoor3D);
            EXPECT_NE(r.targetApp, OrvaneAppID::brightmoor3D);
            EXPECT_NE(r.milestoneKey, orvane::sharedFirstBlueprintMilestone) << r.id;
            EXPECT_NE(r.milestoneKey, orvane::usedHandsfreeVoiceMilestone) << r.id;
        }
    }
    EXPECT_EQ(ids.size(), table.size()) << "ids are unique";
    EXPECT_EQ(table.back(), (CrossAppReward{"rw_universal_blueprint_pioneer", at(0), at(3), "shared_first_blueprint",
                                            "Studio Blueprint Pioneer Badge", "Share or import any 3D Blueprint code",
                                            false}));
}

TEST(CrossAppRewards, EachTitleNamesTheAppItIsForAndTheRequirementTheAppItIsEarnedIn) {
    // A discovery card names the first reward of its application, earned
    // there or used there: only a title that says which application the
    // finish is for reads true on both cards.
    const auto& table = orvane::crossAppRewardDefinitions();
    // Stops one short of the end, as the universal reward's title names no application. Writing i
    // + 1 also avoids the unsigned wrap of size() - 1 on an empty table.
    for (std::size_t i = 0; i + 1 < table.size(); ++i) {
        const CrossAppReward& r = table[i];
        EXPECT_TRUE(r.rewardTitle.ends_with(" for " + std::string(orvane::displayName(r.targetApp)))) << r.rewardTitle;
        EXPECT_NE(r.requirementText.find(orvane::displayName(r.sourceApp)), std::string::npos) << r.requirementText;
        // Every application but the target is tried, the source included, so a title that also
        // said where the reward is earned would fail.
        for (OrvaneAppID other : orvane::allAppIDs()) {
            if (other == r.targetApp) continue;
            EXPECT_EQ(r.rewardTitle.find(orvane::displayName(other)), std::string::npos)
                << r.rewardTitle << " names " << orvane::displayName(other);
        }
    }
}

// A reward counts as unlocked if its milestone is reached, its source application was visited, or
// its id is already in the profile. Visiting position 0 unlocks rows 0 and 11, whose source it is,
// but not row 2, where it is only the target.
TEST(CrossAppRewards, UnlockedByMilestoneVisitOrEarlierUnlock) {
    const std::string universal = "rw_universal_blueprint_pioneer";
    const std::string first = orvane::crossAppRewardDefinitions()[0].id;
    struct Row {
        const char* name;
        OrvaneStudioProfile profile;
        std::vector<std::string> unlocked;
    };
    // Builds each profile inside the table's initializer: edit changes a fresh profile, which is
    // then returned, so a row shows only how it differs from a new one.
    auto with = [](auto edit) {
        OrvaneStudioProfile p = OrvaneStudioProfile::fresh(1);
        edit(p);
        return p;
    };
    const Row rows[] = {
        {"new profile", OrvaneStudioProfile::fresh(1), {}},
        {"shared a blueprint", with([](auto& p) { p.milestones.insert("shared_first_blueprint"); }), {universal}},
        {"visited position 0", with([](auto& p) { p.visitedApps.insert("com.orvane.roomcraft3d"); }),
         {first, universal}},
        {"visited this application", with([](auto& p) { p.visitedApps.insert("com.orvane.brightmoor3d"); }), {}},
        {"unlocked earlier, nothing else", with([&](auto& p) { p.unlockedRewardIDs.insert(universal); }), {universal}},
        {"the voice milestone unlocks nothing", with([](auto& p) { p.milestones.insert("used_handsfree_voice"); }), {}},
    };
    for (const Row& row : rows) EXPECT_EQ(unlockedIDs(row.profile), row.unlocked) << row.name;
}

TEST(CrossAppRewards, JsonRoundTripsUnderTheFieldNames) {
    CrossAppReward r = orvane::crossAppRewardDefinitions().back();
    // Switched on so that a reader which dropped the field and left it false would fail the round
    // trip.
    r.isUnlocked = true;
    const auto text = r.toJSON(kPrefix);
    ASSERT_TRUE(text.has_value());
    // Exact text, so it also fixes the alphabetical key order and the use of full application
    // identifiers.
    EXPECT_EQ(*text,
              R"({"id":"rw_universal_blueprint_pioneer","isUnlocked":true,"milestoneKey":"shared_first_blueprint",)"
              R"("requirementText":"Share or import any 3D Blueprint code","rewardTitle":"Studio Blueprint Pioneer Badge",)"
              R"("sourceApp":"com.orvane.roomcraft3d","targetApp":"com.orvane.galebench"})");
    EXPECT_EQ(CrossAppReward::fromJSON(*text, kPrefix), r);
    std::string unknownApp = *text;
    // Replaces the 9 letters of "galebench", giving a well-formed identifier under the right
    // prefix that matches no application. Parsing has to reject the whole reward.
    unknownApp.replace(unknownApp.find("galebench"), 9, "nowhere");
    EXPECT_EQ(CrossAppReward::fromJSON(unknownApp, kPrefix), std::nullopt);
}

TEST(DiscoveryCards, EightCardsInListOrderWithoutTheCurrentApplication) {
    struct Row {
        const char* name;
        OrvaneAppID current;
        std::vector<std::size_t> positions;
    };
    // The rows agree on one order, 0 1 2 5 4 6 3 8 9, from which the current application is left
    // out before the first eight are taken. With 8 as current, 9 moves up to fill the last place;
    // the application in the first row is not among the nine, so 9 is cut off.
    const Row rows[] = {
        {"this application", OrvaneAppID::brightmoor3D, {0, 1, 2, 5, 4, 6, 3, 8}},
        {"position 0", at(0), {1, 2, 5, 4, 6, 3, 8, 9}},
        {"a listed application further down", at(8), {0, 1, 2, 5, 4, 6, 3, 9}},
    };
    for (const Row& row : rows) {
        const auto snapshot =
            OrvanePortfolioGraph::evaluate(OrvaneStudioProfile::fresh(1), row.current, kPrefix, kStoreWeb);
        std::vector<std::size_t> positions;
        for (const auto& card : snapshot.discoveryCards) positions.push_back(orvane::position(card.app));
        EXPECT_EQ(positions, row.positions) << row.name;
    }
}

TEST(DiscoveryCards, CardTextsAndLinks) {
    const auto snapshot =
        OrvanePortfolioGraph::evaluate(OrvaneStudioProfile::fresh(1), OrvaneAppID::brightmoor3D, kPrefix, kStoreWeb);
    ASSERT_EQ(snapshot.discoveryCards.size(), 8u);
    const auto& first = snapshot.discoveryCards[0];
    EXPECT_EQ(first.id, "card_com.orvane.roomcraft3d");
    // The first reward naming position 0 is the first table row.
    EXPECT_EQ(first.perkSubtitle, std::string(orvane::shortTagline(at(0))) + " \u00B7 Unlocks: " +
                                      orvane::crossAppRewardDefinitions()[0].rewardTitle);
    EXPECT_EQ(first.appStoreURL, "https://apps.apple.com/app/id" + std::string(orvane::appleAppID(at(0))));
    for (const auto& card : snapshot.discoveryCards) EXPECT_FALSE(card.usesIDFA);
    EXPECT_FALSE(snapshot.usesIDFA);
    // All rewards are listed, locked ones too; a fresh profile has none unlocked.
    EXPECT_EQ(snapshot.rewards.size(), 12u);
    EXPECT_EQ(snapshot.unlockedCount, 0);

    // Gale Bench (position 3) is the source of row 3 before it is the universal reward's target.
    const auto& gale = snapshot.discoveryCards[6];
    // Checked first because index 6 is position 3 only in the card order that applies when
    // brightmoor3D is current.
    ASSERT_EQ(gale.app, at(3));
    EXPECT_TRUE(gale.perkSubtitle.ends_with(" \u00B7 Unlocks: " + orvane::crossAppRewardDefinitions()[3].rewardTitle));
}
