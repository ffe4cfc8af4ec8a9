// What the pointer is over: a ray meets a height ahead of it, enters a box
// (or starts inside it), and picks the nearest part, the roof's parts left
// out when asked.

#include "Trailwick3D/PlanScene/PlanPicking.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>

namespace {

using namespace trailwick::plan;
using namespace trailwick::plan_scene;

const Box3 kUnitBox{{0, 0, 0}, {1, 1, 1}};

struct BoxCase {
    // Names the case in a failure message through SCOPED_TRACE.
    const char* name;
    Ray ray;
    // The ray parameter at entry, counted in lengths of the direction vector; nullopt means a
    // miss. From z = 3 down to the top at z = 1, direction -4 gives 2 / 4 = 0.5.
    std::optional<double> enters;
};

TEST(PlanPicking, ARayEntersABoxWhereItsSlabsOverlap) {
    const BoxCase cases[] = {
        {"straight down onto the top", {{0.5, 0.5, 3}, {0, 0, -1}}, 2.0},
        {"along x into the near face", {{-2, 0.5, 0.5}, {1, 0, 0}}, 2.0},
        {"a slanted ray through a corner's edge", {{-1, -1, 0.5}, {1, 1, 0}}, 1.0},
        {"a direction of any length", {{0.5, 0.5, 3}, {0, 0, -4}}, 0.5},
        {"from inside", {{0.5, 0.5, 0.5}, {0, 0, 1}}, 0.0},
        {"passing beside it", {{1.5, 0.5, 3}, {0, 0, -1}}, std::nullopt},
        {"parallel to a face, outside it", {{0.5, 2, 0.5}, {1, 0, 0}}, std::nullopt},
        {"pointing away", {{0.5, 0.5, 3}, {0, 0, 1}}, std::nullopt},
        {"passing its corner diagonally, missing", {{-1, 0.2, 3}, {1, 0, -0.5}}, std::nullopt},
    };
    for (const BoxCase& c : cases) {
        SCOPED_TRACE(c.name);
        const auto t = hitBox(c.ray, kUnitBox);
        // Ends the test on a mismatch, so a hit below also means that c.enters can be
        // dereferenced.
        ASSERT_EQ(t.has_value(), c.enters.has_value());
        if (t) {
            EXPECT_NEAR(*t, *c.enters, 1e-12);
        }
    }
}

TEST(PlanPicking, ARayMeetsAHeightOnlyAheadOfIt) {
    // From z = 3 to z = 1 at -1 per unit takes t = 2, so x = 1 + 2 × 0.5 = 2.
    const auto down = hitHeight({{1, 2, 3}, {0.5, 0, -1}}, 1);
    ASSERT_TRUE(down);
    EXPECT_NEAR(down->x, 2, 1e-12);
    EXPECT_EQ(down->z, 1) << "exactly the height asked";
    EXPECT_FALSE(hitHeight({{1, 2, 3}, {0, 0, 1}}, 1)) << "behind the origin";
    EXPECT_FALSE(hitHeight({{1, 2, 3}, {1, 0, 0}}, 1)) << "level with it";
}

// The low part fills x 1.5 to 2.5, y -0.5 to 0.5 and z 0 to 1. The roof part, centred over it,
// fills x 1 to 3, y -1 to 1 and z 2.15 to 2.25, so its rim overhangs the low one.
BuildPlan twoStacked() {
    BuildPlan plan;
    PlacedPart low;
    low.partId = "low";
    low.spec.sizeM = {1, 1, 1};
    low.positionM = {2, 0, 0.5};
    PlacedPart roof = low;
    roof.partId = "roof";
    roof.spec.zone = Zone::roof;
    roof.spec.sizeM = {2, 2, 0.1};
    roof.positionM = {2, 0, 2.2};
    plan.parts = {low, roof};
    return plan;
}

TEST(PlanPicking, TheNearestPartIsPickedAndAZoneCanBeLeftOut) {
    const BuildPlan plan = twoStacked();
    const Ray down{{2, 0, 5}, {0, 0, -1}};
    auto hit = pickPart(plan, down);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->index, 1u) << "the roof panel is nearer the eye";
    // The top face: centre 2.2 plus half the 0.1 thickness.
    EXPECT_NEAR(hit->pointM.z, 2.25, 1e-12);

    hit = pickPart(plan, down, {Zone::roof});
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->index, 0u) << "with the roof left out, the part inside";

    // x = 2.9 and y = 0.9 lie within the roof's rim but beyond the low part's 2.5 and 0.5.
    const Ray besideTheLowOne{{2.9, 0.9, 5}, {0, 0, -1}};
    EXPECT_TRUE(pickPart(plan, besideTheLowOne));
    EXPECT_FALSE(pickPart(plan, besideTheLowOne, {Zone::roof})) << "nothing but the roof's part there";

    EXPECT_FALSE(pickPart(plan, {{9, 9, 5}, {0, 0, -1}}));
}

}  // namespace
