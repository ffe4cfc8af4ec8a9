// A van's body from a profile's figures: its wheels stand on the profile's
// wheelbase and tracks, the rear wall leaves the rear doors' opening free,
// every door opening has its frame, and from above only the floor plan is left.

#include "Trailwick3D/PlanScene/PlanVanBody.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>

#include "PlanTestSupport.h"
#include "Platform/Scene/Geometry.h"
#include "Trailwick3D/PlanScene/PlanSceneFrame.h"

namespace {

using namespace trailwick::plan;
using namespace trailwick::plan_scene;
using orvane::platform::BoxGeometry;
using orvane::platform::NodeHandle;


// Gives a panel's extent in plan axes. The position goes through toPlan and the size, held as
// width, height and length along the scene's axes, through directionToPlan. The cast is unchecked,
// so the node must carry a BoxGeometry; its rotation and its parent's transform are not read.
Box3 boxOf(const NodeHandle& node) {
    const auto& box = static_cast<const BoxGeometry&>(*node->geometry);
    const Vec3 centre = toPlan(node->position);
    return Box3::around(centre, directionToPlan({box.width(), box.height(), box.length()}));
}

TEST(PlanVanBody, StandsOnTheProfilesWheelsAndLeavesItsDoorsOpen) {
    for (const char* id : {"sprinter-144-high-roof", "sprinter-170-high-roof", "transit-148-high-roof"}) {
        SCOPED_TRACE(id);
        const VanProfile profile = plan_test::shippedProfile(id);
        const PlanVanBody body(profile);

        // Whole millimetres keep rounding noise in the floats from failing the comparison, and a
        // set makes the order of the child nodes irrelevant.
        std::set<std::pair<long, long>> wheels;
        for (const NodeHandle& wheel : body.wheels()->childNodes()) {
            const Vec3 at = toPlan(wheel->position);
            wheels.emplace(std::lround(at.x * 1000), std::lround(at.y * 1000));
        }
        // The front axle is the plan's x = 0 and the rear one stands a wheelbase behind it. A
        // front track of 1.7 m would put wheels at y = -850 and 850.
        const std::set<std::pair<long, long>> expected{
            {0, std::lround(-profile.frontTrackM / 2 * 1000)},
            {0, std::lround(profile.frontTrackM / 2 * 1000)},
            {std::lround(profile.wheelbaseM * 1000), std::lround(-profile.rearTrackM / 2 * 1000)},
            {std::lround(profile.wheelbaseM * 1000), std::lround(profile.rearTrackM / 2 * 1000)}};
        EXPECT_EQ(wheels, expected);

        // Nothing of the walls stands in a door's opening.
        for (const DoorOpening& door : profile.doors) {
            // The opening is drawn in by 1 cm so that a panel which only meets its edge does not
            // count, but it reaches 10 cm further at the high end of x. An opening from x = 4.00
            // to 4.05 is tested from 4.01 to 4.15.
            const Box3 inset{{door.clearM.min.x + 0.01, door.clearM.min.y + 0.01, door.clearM.min.z + 0.01},
                             {door.clearM.max.x + 0.1, door.clearM.max.y - 0.01, door.clearM.max.z - 0.01}};
            for (const NodeHandle& panel : body.upper()->childNodes()) {
                EXPECT_FALSE(boxOf(panel).overlaps(inset, 0)) << door.name;
            }
        }
        // The count covers all doors together: three doors need at least nine nodes.
        EXPECT_GE(body.doorFrames()->childNodes().size(), 3 * profile.doors.size()) << "a frame round each";
    }
}

TEST(PlanVanBody, FromAboveOnlyTheFloorPlanIsLeft) {
    PlanVanBody body(plan_test::shippedProfile("transit-148-high-roof"));
    EXPECT_FALSE(body.upper()->isHidden);
    body.setSeenFromAbove(true);
    EXPECT_TRUE(body.upper()->isHidden);
    EXPECT_FALSE(body.wheels()->isHidden);
    EXPECT_FALSE(body.doorFrames()->isHidden);
    body.setSeenFromAbove(false);
    EXPECT_FALSE(body.upper()->isHidden);
}

}  // namespace
