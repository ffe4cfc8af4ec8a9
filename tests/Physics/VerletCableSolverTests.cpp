/*
 * Checks a cable of nodes that step integrates under gravity, then relaxes towards a fixed segment
 * length. The first node follows the anchor; the last one follows a payload position if there is
 * one and otherwise swings free. Construction and setTotalLength both set the segment length, each
 * with its own lower limit. The tests also resize the public node list between calls, which the
 * solver has to cope with.
 */
#include <gtest/gtest.h>

#include "OrvaneNextKit/Physics/VerletCableSolver.h"

using namespace orvane;

TEST(VerletCableSolver, ConstructionSpacingAndSegmentFloors) {
    struct Row {
        const char* name;
        int count;
        Float3 end;
        std::size_t nodes;
        float segment;
    };
    // The segment length is the distance between the ends divided by the node count less one, but
    // at least 0.05. Five nodes over 0.1 give 0.1 / 4 = 0.025, raised to 0.05. A count of 2 is
    // raised to 3 nodes, so 0.1 / 2 = 0.05.
    const Row rows[] = {
        {"two becomes three", 2, {0, -0.1f, 0}, 3, 0.05f},
        {"three", 3, {0, -0.1f, 0}, 3, 0.05f},
        {"raw 0.025 floored", 5, {0, -0.1f, 0}, 5, 0.05f},
        {"ten nodes", 10, {0, -9, 0}, 10, 1.0f},
    };
    for (const auto& row : rows) {
        VerletCableSolver cable(row.count, {0, 0, 0}, row.end);
        ASSERT_EQ(cable.nodes.size(), row.nodes) << row.name;
        EXPECT_EQ(cable.nodes.front(), Float3(0, 0, 0)) << row.name;
        EXPECT_EQ(cable.nodes.back(), row.end) << row.name;
        EXPECT_FLOAT_EQ(cable.segmentLengthM, row.segment) << row.name;
    }
}

TEST(VerletCableSolver, SetTotalLengthDividesBySegmentsWithItsOwnFloor) {
    VerletCableSolver cable(10, {0, 0, 0}, {0, -9, 0});
    cable.setTotalLength(3);
    EXPECT_FLOAT_EQ(cable.segmentLengthM, 3.0f / 9);
    // 0.1 / 9 is about 0.011, and the floor here is 0.06 rather than the constructor's 0.05.
    cable.setTotalLength(0.1f);
    EXPECT_FLOAT_EQ(cable.segmentLengthM, 0.06f);
    // The constructor gives at least three nodes, so two take a resize. The length is divided by
    // the current node count less one, here 1.
    cable.nodes.resize(2);
    cable.setTotalLength(1);
    EXPECT_FLOAT_EQ(cable.segmentLengthM, 1.0f);
}

TEST(VerletCableSolver, FirstIntegrationDropsEachFreeNodeByGravityTimesDtSquared) {
    // A level cable at its rest length: the relaxation after the drop only
    // corrects the second-order stretch, far below the drop itself.
    VerletCableSolver cable(4, {0, 0, 0}, {3, 0, 0});
    const float dt = 1.0f / 60;
    cable.step({0, 0, 0}, std::nullopt, {0, 0}, 9.81f, dt);
    EXPECT_EQ(cable.nodes[0], Float3(0, 0, 0));
    // With no payload the last node falls like the inner ones: 9.81 / 3600, about 0.0027.
    for (std::size_t i = 1; i < cable.nodes.size(); ++i) {
        EXPECT_NEAR(cable.nodes[i].y, -9.81f / 3600, 1e-6f) << i;
    }
}

TEST(VerletCableSolver, EndsArePinnedExactly) {
    for (bool payload : {true, false}) {
        VerletCableSolver cable(8, {0, 0, 0}, {0, -3.5f, 0});
        const Float3 anchor{0.3f, 0.1f, -0.2f};
        const Float3 bottom{0.5f, -3.0f, 0.25f};
        for (int i = 0; i < 30; ++i) {
            cable.step(anchor, payload ? std::optional<Float3>(bottom) : std::nullopt, {0.4f, 0.1f}, 9.81f, 1.0f / 60);
        }
        // Equality is exact, so nothing may shift the ends after they are pinned for the last
        // time.
        EXPECT_EQ(cable.nodes.front(), anchor);
        if (payload) {
            EXPECT_EQ(cable.nodes.back(), bottom);
        } else {
            EXPECT_NE(cable.nodes.back(), bottom);
        }
    }
    // With two nodes the anchored segment moves the payload node after pinning it.
    VerletCableSolver pair(3, {0, 0, 0}, {0, -1, 0});
    // Three nodes over a length of 1 give segments of 0.5. The payload sits 2 below the anchor, so
    // the remaining segment is overstretched and pulls the node up from there.
    pair.nodes.resize(2);
    pair.step({0, 0, 0}, Float3{0, -2, 0}, {0, 0}, 9.81f, 1.0f / 60);
    EXPECT_NE(pair.nodes.back(), Float3(0, -2, 0));
}

TEST(VerletCableSolver, EmptyOrGrownNodeListsAreSafe) {
    VerletCableSolver cable(4, {0, 0, 0}, {0, -3, 0});
    cable.nodes.clear();
    cable.step({0, 0, 0}, Float3{0, -1, 0}, {0, 0}, 9.81f, 1.0f / 60);
    EXPECT_TRUE(cable.nodes.empty());

    VerletCableSolver grown(4, {0, 0, 0}, {0, -3, 0});
    // The added nodes keep the spacing of 1 and gravity is 0, so neither relaxation nor falling
    // should move them much. A previous position left at the origin would read as a speed of 5 per
    // step for the last node, far past the bound below.
    grown.nodes.push_back({0, -4, 0});
    grown.nodes.push_back({0, -5, 0});
    grown.step({0, 0, 0}, std::nullopt, {0, 0}, 0, 1.0f / 60);
    ASSERT_EQ(grown.nodes.size(), 6u);
    // The appended nodes had no history, so they started at rest: no fling.
    EXPECT_LT(std::abs(grown.nodes.back().y + 5), 1.0f);
}
