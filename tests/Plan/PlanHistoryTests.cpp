/*
 * Drives a PlanHistory through edits, undo and redo and compares the plan it holds with what it
 * should be after each step. It also covers the limit on kept steps, edits that are refused, and
 * the loss of redo after a new edit.
 */
#include <gtest/gtest.h>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanHistory.h"

using namespace plan_test;

TEST(PlanHistory, EveryKindOfEditUndoesAndRedoesToTheExactPlan) {
    PlanHistory history(defaultPlan());
    // Holds a copy of the plan after each edit: states[0] is the start and states[i] the plan
    // after i edits, so six edits give seven states.
    std::vector<BuildPlan> states{history.plan()};
    ASSERT_TRUE(history.addPart(shippedCatalog(), "gear-box-60l", {3.0, 0.4, 1.2}));
    states.push_back(history.plan());
    ASSERT_TRUE(history.movePart(0, {3.6, -0.59, 0.45}));
    states.push_back(history.plan());
    ASSERT_TRUE(history.rotatePart(1, 3));
    states.push_back(history.plan());
    ASSERT_TRUE(history.editFigure(3, "fillLevel01", 0.25));
    states.push_back(history.plan());
    ASSERT_TRUE(history.removePart(2));
    states.push_back(history.plan());
    ASSERT_TRUE(history.changeProfile(shippedProfile("sprinter-144-high-roof")));
    states.push_back(history.plan());

    // Stops at 1 because each turn compares with states[i - 1]; the undo after the loop then has
    // nothing left.
    for (std::size_t i = states.size() - 1; i > 0; --i) {
        ASSERT_TRUE(history.undo());
        EXPECT_EQ(history.plan(), states[i - 1]) << "undo to state " << i - 1;
    }
    EXPECT_FALSE(history.undo());
    for (std::size_t i = 1; i < states.size(); ++i) {
        ASSERT_TRUE(history.redo());
        EXPECT_EQ(history.plan(), states[i]) << "redo to state " << i;
    }
    EXPECT_FALSE(history.redo());
}

TEST(PlanHistory, KeepsTheLast200Steps) {
    PlanHistory history(defaultPlan());
    // Each move is 1 mm further than the last, so the x that remains tells which move it came
    // from: 250 moves less 200 undone leaves i = 49, x = 3.049.
    for (int i = 0; i < 250; ++i) history.movePart(0, {3.0 + i * 0.001, -0.59, 0.45});
    EXPECT_EQ(history.undoDepth(), PlanHistory::kDepth);
    int undone = 0;
    while (history.undo()) ++undone;
    EXPECT_EQ(undone, 200);
    // The oldest step left is the 50th move.
    EXPECT_DOUBLE_EQ(history.plan().parts[0].positionM.x, 3.0 + 49 * 0.001);
}

TEST(PlanHistory, ARefusedEditIsNoStep) {
    PlanHistory history(defaultPlan());
    EXPECT_FALSE(history.editFigure(3, "fillLevel01", 1.5));
    EXPECT_FALSE(history.editFigure(0, "dryMassKg", -1));
    EXPECT_FALSE(history.editFigure(0, "noSuchFigure", 1));
    EXPECT_FALSE(history.addPart(shippedCatalog(), "no-such-part", {}));
    EXPECT_FALSE(history.movePart(99, {}));
    // One check covers all five refusals, since a single recorded step would make undo possible.
    EXPECT_FALSE(history.canUndo());
}

TEST(PlanHistory, ANewEditAfterAnUndoDropsTheRedo) {
    PlanHistory history(defaultPlan());
    history.movePart(0, {3.7, -0.59, 0.45});
    history.undo();
    ASSERT_TRUE(history.canRedo());
    // A different kind of edit from the undone one, on the same part.
    history.rotatePart(0, 1);
    EXPECT_FALSE(history.canRedo());
}
