/*
 * Pins the daily contract draw and the list of portal destinations. A UTC day becomes a seed text,
 * the seed and the app are hashed, and the hash picks where in the template list three
 * neighbouring contracts begin. Portal addresses are built from each destination's id and a hub
 * host, given by the test or taken from settings. Clock times are passed in, so no result depends
 * on the day of the run.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <set>

#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneDailyContractEngine.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneEcosystemPortals.h"
#include "OrvaneNextKit/Media/Replay/OrvaneDailyChallengeSeed.h"
#include "Platform/Core/Settings.h"

using orvane::OrvaneAppID;
namespace Contracts = orvane::OrvaneDailyContractEngine;
namespace Portals = orvane::OrvaneEcosystemPortals;
using namespace std::chrono;

namespace {

sys_seconds utc(int y, unsigned m, unsigned d, int hour = 0, int minute = 0, int second = 0) {
    return sys_days{year{y} / month{m} / day{d}} + hours{hour} + minutes{minute} + seconds{second};
}

/// The first day from 2025-01-01 on which `app` draws `f`.
std::optional<sys_seconds> firstDayWith(OrvaneAppID app, std::uint64_t f) {
    for (int offset = 0; offset < 400; ++offset) {
        // Noon keeps the sample well inside its UTC day. The search stops after 400 days and gives
        // nullopt, so a hash that never yields f fails the test instead of looping for ever.
        const auto noon = utc(2025, 1, 1, 12) + days{offset};
        const auto seed = orvane::OrvaneDailyChallengeSeed::todaySeedID(noon);
        if (orvane::OrvaneDailyChallengeSeed::deterministicHash(seed, orvane::rawValue(app)) % 5 == f) return noon;
    }
    return std::nullopt;
}

}  // namespace

TEST(DailyContracts, ThreeConsecutiveTemplatesWrappingAfterTheLast) {
    struct Row {
        std::size_t f;
        std::array<std::size_t, 3> templates;
    };
    // Each start adds 0, 1 and 2 and wraps at 5: for f = 3 that is 3, 4 and 5, and 5 wraps to 0.
    // All five possible starts are listed.
    const Row rows[] = {{0, {0, 1, 2}}, {1, {1, 2, 3}}, {2, {2, 3, 4}}, {3, {3, 4, 0}}, {4, {4, 0, 1}}};
    for (const auto& row : rows) EXPECT_EQ(Contracts::templateIndices(row.f), row.templates) << "f = " << row.f;
}

TEST(DailyContracts, DayHashPicksTheTemplates) {
    struct Row {
        std::uint64_t f;
        std::array<std::size_t, 3> templates;
    };
    // These are the two starts that wrap. The day is searched for, so the link from date to
    // template is tested without a hard-coded date.
    for (const Row& row : {Row{3, {3, 4, 0}}, Row{4, {4, 0, 1}}}) {
        const auto day = firstDayWith(OrvaneAppID::brightmoor3D, row.f);
        ASSERT_TRUE(day) << "f = " << row.f;
        const auto contracts = Contracts::contractsForToday(OrvaneAppID::brightmoor3D, *day);
        ASSERT_EQ(contracts.size(), 3u);
        for (std::size_t i = 0; i < 3; ++i) {
            const auto& chosen = Contracts::contractTemplates[row.templates[i]];
            EXPECT_EQ(contracts[i].title, chosen.title) << "f = " << row.f << ", position " << i;
            EXPECT_EQ(contracts[i].rewardPoints, chosen.rewardPoints) << "f = " << row.f << ", position " << i;
        }
    }
}

TEST(DailyContracts, SameDaySameContractsWithDayIdsAllOpen) {
    // One second past midnight and the last second of the same UTC day must give equal lists, so
    // the time of day plays no part in the draw.
    const auto early = Contracts::contractsForToday(OrvaneAppID::brightmoor3D, utc(2025, 3, 14, 0, 0, 1));
    const auto late = Contracts::contractsForToday(OrvaneAppID::brightmoor3D, utc(2025, 3, 14, 23, 59, 59));
    EXPECT_EQ(early, late);
    ASSERT_EQ(early.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(early[i].id, "2025-03-14_" + std::to_string(i));
        EXPECT_EQ(early[i].seedID, "2025-03-14");
        EXPECT_FALSE(early[i].completed);
    }
    // The next UTC day is drawn afresh (ids move with the day even when the templates repeat).
    const auto next = Contracts::contractsForToday(OrvaneAppID::brightmoor3D, utc(2025, 3, 15, 0, 0, 0));
    EXPECT_EQ(next[0].id, "2025-03-15_0");
}

TEST(DailyContracts, TheApplicationSaltsTheDraw) {
    // Over a month, two applications do not draw the same first template every day.
    int differing = 0;
    // Two apps may agree on some days, as there are only five starts, so a single differing day in
    // thirty is enough.
    for (int offset = 0; offset < 30; ++offset) {
        const auto day = utc(2025, 6, 1, 12) + days{offset};
        if (Contracts::contractsForToday(OrvaneAppID::brightmoor3D, day)[0].title !=
            Contracts::contractsForToday(OrvaneAppID::reefTank, day)[0].title) {
            ++differing;
        }
    }
    EXPECT_GT(differing, 0);
    // The seed text and the app's raw value are the whole input: 08:00 on 1 June yields the same
    // list as the seed "2025-06-01".
    EXPECT_EQ(Contracts::contractsForSeed("2025-06-01", orvane::rawValue(OrvaneAppID::reefTank)),
              Contracts::contractsForToday(OrvaneAppID::reefTank, utc(2025, 6, 1, 8)));
}

TEST(Portals, NineDestinationsWithTrailwickFourth) {
    const auto destinations = Portals::allDestinations("https://hub.example.test");
    ASSERT_EQ(destinations.size(), 9u);
    const auto& trailwick = destinations[3];
    EXPECT_EQ(trailwick.id, "trailwick");
    EXPECT_EQ(trailwick.title, "Trailwick 3D");
    EXPECT_EQ(trailwick.doorwayPitch, "Climb aboard the 170\" Sprinter solar campervan");
    EXPECT_EQ(trailwick.doorwayPitch.size(), 46u);
    EXPECT_EQ(trailwick.icon, "bus.fill");
    EXPECT_EQ(trailwick.accentHex, "#FB923C");
    EXPECT_EQ(trailwick.urlScheme, "trailwick3d://open");
    EXPECT_EQ(trailwick.webPreviewURL, "https://hub.example.test/app/trailwick3d");

    // regex_match needs the whole string to fit, so an id with a digit or hyphen, or a colour in
    // lower-case hex, fails.
    const std::regex slug("[a-z]+"), accent("#[0-9A-F]{6}");
    std::set<std::string> ids;
    for (const auto& d : destinations) {
        EXPECT_TRUE(std::regex_match(d.id, slug)) << d.id;
        EXPECT_TRUE(std::regex_match(d.accentHex, accent)) << d.id;
        EXPECT_EQ(d.urlScheme, d.id + "3d://open");
        EXPECT_EQ(d.webPreviewURL, "https://hub.example.test/app/" + d.id + "3d");
        EXPECT_FALSE(d.title.empty());
        EXPECT_FALSE(d.icon.empty());
        if (d.id != "trailwick") {
            EXPECT_GE(d.doorwayPitch.size(), 45u) << d.id;
            EXPECT_LE(d.doorwayPitch.size(), 65u) << d.id;
        }
        ids.insert(d.id);
    }
    // A set drops repeats, so nine entries left means that no id occurs twice.
    EXPECT_EQ(ids.size(), 9u) << "ids are identities";
}

TEST(Portals, PreviewsLiveOnTheConfiguredHubHost) {
    const auto destinations = Portals::allDestinations();
    // Plain concatenation holds only while the configured hubHost has no trailing slash; the
    // second check shows that such a slash in a given host is not doubled.
    EXPECT_EQ(destinations[3].webPreviewURL, orvane::platform::Settings::current().hubHost + "/app/trailwick3d");
    EXPECT_EQ(Portals::allDestinations("https://hub.example.test/")[3].webPreviewURL,
              "https://hub.example.test/app/trailwick3d");
}
