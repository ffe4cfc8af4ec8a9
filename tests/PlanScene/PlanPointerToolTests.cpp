// The pointer's hands in plan mode, with rays straight down onto the van:
// a press on a part selects it and a drag moves it on the grid (free with
// Alt) as one step; a click on the empty floor clears the selection while a
// press that moves there is the camera's; a part dragged in from the panel
// is a ghost on the floor until it lands.

#include "Trailwick3D/PlanScene/PlanPointerTool.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PlanTestSupport.h"

namespace {

using namespace trailwick::plan;
using trailwick::plan_scene::PlanPointerTool;
using trailwick::plan_scene::Ray;
using plan_test::defaultPlan;
using plan_test::shippedCatalog;

constexpr const char* kFridge = "fridge-12v-65l";

/// The pointer over (x, y) of the van, seen from straight above; pixels are
/// centimetres, so a few centimetres of motion is past the drag threshold.
PlanPointerTool::Pointer over(double x, double y, bool alt = false) {
    PlanPointerTool::Pointer p;
    p.pixel = {static_cast<float>(x * 100), static_cast<float>(y * 100)};
    p.ray = Ray{{x, y, 10}, {0, 0, -1}};
    p.alt = alt;
    return p;
}

class PlanPointerToolTest : public ::testing::Test {
protected:
    PlanPointerToolTest() : session(shippedCatalog(), std::nullopt, makeEmptyPlan(defaultPlan().profile)) {
        session.setPlanMode(true);
        EXPECT_TRUE(session.addPart(kFridge, {3.0, 0.0, 0.425}));
        session.select(std::nullopt);
    }
    PlanSession session;
    PlanPointerTool tool{session};
};

TEST_F(PlanPointerToolTest, APressOnAPartSelectsItAndADragMovesItOnTheGridAsOneStep) {
    const double rearBefore = session.figures().rear.axle.loadKg;
    // Taken hold of off its centre: the point under the pointer stays under it.
    EXPECT_TRUE(tool.down(over(3.1, 0.1)));
    EXPECT_EQ(session.selection(), std::optional<std::size_t>(0));
    EXPECT_TRUE(tool.move(over(3.3, 0.1)));
    EXPECT_TRUE(session.isMoving());
    EXPECT_TRUE(tool.move(over(3.604, 0.1)));
    EXPECT_NEAR(session.plan().parts[0].positionM.x, 3.50, 1e-9) << "snapped to the centimetre";
    EXPECT_GT(session.figures().rear.axle.loadKg, rearBefore) << "the figures follow the drag as it goes";
    EXPECT_TRUE(tool.up(over(3.604, 0.1)));
    EXPECT_FALSE(session.isMoving());
    EXPECT_DOUBLE_EQ(session.plan().parts[0].positionM.z, 0.425) << "along the floor";
    ASSERT_TRUE(session.undo()) << "the whole drag is one step";
    EXPECT_DOUBLE_EQ(session.plan().parts[0].positionM.x, 3.0);
    ASSERT_EQ(session.plan().parts.size(), 1u) << "and only the drag was undone";
}

TEST_F(PlanPointerToolTest, AltMovesOffTheGrid) {
    ASSERT_TRUE(tool.down(over(3.0, 0.0)));
    tool.move(over(3.2, 0.0, true));
    tool.move(over(3.2037, 0.0, true));
    tool.up(over(3.2037, 0.0, true));
    EXPECT_NEAR(session.plan().parts[0].positionM.x, 3.2037, 1e-9);
}

TEST_F(PlanPointerToolTest, APressThatDoesNotMoveOnlySelects) {
    ASSERT_TRUE(tool.down(over(3.0, 0.0)));
    EXPECT_TRUE(tool.move(over(3.01, 0.0))) << "within the threshold: still ours, not a move";
    EXPECT_TRUE(tool.up(over(3.01, 0.0)));
    EXPECT_EQ(session.selection(), std::optional<std::size_t>(0));
    EXPECT_DOUBLE_EQ(session.plan().parts[0].positionM.x, 3.0);
    session.undo();
    EXPECT_TRUE(session.plan().parts.empty()) << "the one step was the placing itself";
}

TEST_F(PlanPointerToolTest, AClickOnTheEmptyFloorDeselectsAndAPressThatMovesThereIsTheCameras) {
    session.select(0);
    // An orbit: not taken, and the selection stays.
    EXPECT_FALSE(tool.down(over(5.0, 0.5)));
    EXPECT_FALSE(tool.move(over(5.3, 0.5)));
    EXPECT_FALSE(tool.up(over(5.3, 0.5)));
    EXPECT_EQ(session.selection(), std::optional<std::size_t>(0));
    // A click.
    EXPECT_FALSE(tool.down(over(5.0, 0.5)));
    EXPECT_FALSE(tool.up(over(5.0, 0.5)));
    EXPECT_EQ(session.selection(), std::nullopt);
}

TEST_F(PlanPointerToolTest, OutsidePlanModeNothingIsTaken) {
    session.setPlanMode(false);
    EXPECT_FALSE(tool.down(over(3.0, 0.0)));
    EXPECT_FALSE(tool.up(over(3.0, 0.0)));
    EXPECT_EQ(session.selection(), std::nullopt);
    tool.dragOver(kFridge, over(4.0, 0.0).ray, false);
    EXPECT_FALSE(session.ghost());
}

TEST_F(PlanPointerToolTest, APartFromThePanelIsAGhostOnTheFloorUntilItLands) {
    tool.dragOver(kFridge, over(4.503, 0.2).ray, false);
    ASSERT_TRUE(session.ghost());
    ASSERT_TRUE(session.ghost()->positionM);
    EXPECT_NEAR(session.ghost()->positionM->x, 4.50, 1e-9);
    EXPECT_NEAR(session.ghost()->positionM->z, 0.425, 1e-9) << "standing on the floor";
    tool.dragOut();
    ASSERT_TRUE(session.ghost());
    EXPECT_FALSE(session.ghost()->positionM) << "off the view, it stands nowhere";
    tool.drop(kFridge, over(4.2, -0.3).ray, false);
    EXPECT_FALSE(session.ghost());
    ASSERT_EQ(session.plan().parts.size(), 2u);
    EXPECT_NEAR(session.plan().parts[1].positionM.x, 4.2, 1e-9);
    EXPECT_EQ(session.selection(), std::optional<std::size_t>(1)) << "it lands selected";
}

TEST_F(PlanPointerToolTest, ADropWhereThePointerMeetsNoFloorOrACancelAddsNothing) {
    tool.dragOver(kFridge, over(4.0, 0.0).ray, false);
    tool.drop(kFridge, Ray{{4, 0, 10}, {0, 0, 1}}, false);
    EXPECT_EQ(session.plan().parts.size(), 1u);
    tool.dragOver(kFridge, over(4.0, 0.0).ray, false);
    tool.cancelDrag();
    EXPECT_FALSE(session.ghost());
    EXPECT_EQ(session.plan().parts.size(), 1u);
}

TEST_F(PlanPointerToolTest, ThePartUnderARestingPointerIsNamedWithItsControlCharactersEscaped) {
    EXPECT_EQ(tool.hoverLabel(), "");
    tool.move(over(3.0, 0.0));
    EXPECT_EQ(tool.hoverLabel(), session.plan().parts[0].spec.name);
    tool.move(over(5.0, 0.5));
    EXPECT_EQ(tool.hoverLabel(), "");

    BuildPlan plan = session.plan();
    plan.parts[0].spec.name = "Fridge\x1b[2J";
    ASSERT_TRUE(session.replace(plan));
    tool.move(over(3.0, 0.0));
    const std::string label = tool.hoverLabel();
    EXPECT_EQ(label.find('\x1b'), std::string::npos) << label;
    EXPECT_NE(label.find("Fridge"), std::string::npos) << label;
}

}  // namespace

namespace {

TEST_F(PlanPointerToolTest, FromAboveTheRoofsPartsAreNotUnderThePointer) {
    ASSERT_TRUE(session.addPart("solar-200w", {3.0, 0.0, 2.2}));
    const std::string panel = session.plan().parts[1].spec.name;
    tool.move(over(3.0, 0.6));
    EXPECT_EQ(tool.hoverLabel(), panel) << "from the scene camera the panel is there";
    session.setTopView(true);
    tool.move(over(3.0, 0.6));
    EXPECT_EQ(tool.hoverLabel(), "") << "from above it is not drawn, and not under the pointer";
    tool.move(over(3.0, 0.0));
    EXPECT_EQ(tool.hoverLabel(), session.plan().parts[0].spec.name) << "the fridge below it is";
}

}  // namespace
