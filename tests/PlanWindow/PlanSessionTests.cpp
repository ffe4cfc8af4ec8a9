// The plan the window edits: a drag is one step whose figures follow every
// motion, a placement lands where its ghost stood, positions stay inside the
// cargo area on the 1 cm grid, and the document knows when it has changed;
// the session the window starts with, and what it says when data is missing.

#include "Trailwick3D/PlanWindow/PlanSession.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanRatings.h"
#include "Trailwick3D/Plan/StorePlanSync.h"
#include "Trailwick3D/PlanWindow/PlanSessionStart.h"

namespace {

using namespace trailwick::plan;
using plan_test::defaultPlan;
using plan_test::shippedCatalog;

// Gives each test a session of its own over the shipped catalog. The plan handed in counts as the
// saved state, so a fresh session has no unsaved changes and nothing to undo.
PlanSession sessionOf(BuildPlan plan) { return PlanSession(shippedCatalog(), std::nullopt, std::move(plan)); }

TEST(PlanSession, ADragFollowsEveryMotionAndIsOneStep) {
    PlanSession session = sessionOf(defaultPlan());
    // Taken before the drag begins, because during a drag the figures describe the moving copy and
    // the resting load could no longer be read.
    const double rearBefore = session.figures().rear.axle.loadKg;
    const Vec3 from = session.plan().parts[0].positionM;
    const std::uint64_t revision = session.revision();

    ASSERT_TRUE(session.beginMove(0));
    // Positions are absolute, not offsets from the last motion: 0.5 and then 1.0 past the start
    // ends at 1.0, not 1.5. The cargo area's x grows towards the rear, so each motion should put
    // more load on the rear axle.
    session.moveTo({from.x + 0.5, from.y, from.z});
    const double midway = session.figures().rear.axle.loadKg;
    session.moveTo({from.x + 1.0, from.y, from.z});
    EXPECT_GT(session.figures().rear.axle.loadKg, midway) << "the figures follow the working copy";
    EXPECT_GT(midway, rearBefore);
    // Only growth is asked for, so the number of revisions one drag uses is left open.
    EXPECT_GT(session.revision(), revision);
    session.endMove();

    EXPECT_NEAR(session.plan().parts[0].positionM.x, from.x + 1.0, 1e-9);
    ASSERT_TRUE(session.undo()) << "the whole drag is one step";
    // Compared exactly, unlike the end of the drag above: undo has to bring back the stored
    // position, not one worked out by moving back.
    EXPECT_EQ(session.plan().parts[0].positionM, from);
    EXPECT_DOUBLE_EQ(session.figures().rear.axle.loadKg, rearBefore);
    // This is what proves the two motions were one step: had each been recorded, one undo would
    // leave another behind it.
    EXPECT_FALSE(session.canUndo());
}

TEST(PlanSession, ACancelledOrUnmovedDragLeavesNoStep) {
    PlanSession session = sessionOf(defaultPlan());
    const BuildPlan before = session.plan();
    ASSERT_TRUE(session.beginMove(1));
    session.moveTo({2.0, 0.0, 0.5});
    session.cancelMove();
    // The whole plan is compared, so a cancel that restored the position but altered anything else
    // would fail too.
    EXPECT_EQ(session.plan(), before);
    // Beginning again shows that the cancel really ended the first drag. This one has no motion
    // between begin and end, so there is no difference to record.
    ASSERT_TRUE(session.beginMove(1));
    session.endMove();
    // Checked once for both drags: a step left by either would show here.
    EXPECT_FALSE(session.canUndo());
    EXPECT_FALSE(session.hasUnsavedChanges());
}

TEST(PlanSession, AGhostLandsWhereItStoodSelectedAndOffTheFloorAddsNothing) {
    // Starting from an empty plan makes the placed part index 0 and the only source of added
    // weight, which the checks below rely on.
    PlanSession session = sessionOf(makeEmptyPlan(defaultPlan().profile));
    ASSERT_TRUE(session.beginPlacing("fridge-12v-65l"));
    // No position means the pointer is off the floor. Ending there returns false and drops the
    // ghost without touching plan or history.
    session.placeAt(std::nullopt);
    EXPECT_FALSE(session.endPlacing());
    EXPECT_TRUE(session.plan().parts.empty());
    EXPECT_FALSE(session.canUndo());

    ASSERT_TRUE(session.beginPlacing("fridge-12v-65l"));
    const double x = session.plan().profile.cargoFromM + 1.0;
    // x starts on a whole centimetre, so the extra 0.234 should snap to 0.23. NAN as height asks
    // for the floor: since a position is the part's centre, z becomes half the part's height.
    session.placeAt(Vec3{x + 0.234, 0.1, NAN});
    ASSERT_TRUE(session.ghost()->positionM);
    // Copied before the placement ends, because the ghost is gone afterwards and there would be
    // nothing left to compare the part with.
    const Vec3 at = *session.ghost()->positionM;
    ASSERT_TRUE(session.endPlacing());
    ASSERT_EQ(session.plan().parts.size(), 1u);
    EXPECT_EQ(session.plan().parts[0].positionM, at);
    EXPECT_NEAR(at.x, x + 0.23, 1e-9);
    EXPECT_NEAR(at.z, session.plan().parts[0].spec.sizeM.z / 2, 1e-9) << "stands on the floor";
    // The selection is an optional index, so this asks for a selection that exists and is 0, which
    // differs from having none.
    EXPECT_EQ(session.selection(), 0u);
    EXPECT_FALSE(session.ghost());
    EXPECT_GT(session.figures().addedKg, 0);
    EXPECT_FALSE(session.beginPlacing("no-such-part"));
}

TEST(PlanSession, PositionsStayInsideTheCargoAreaOnTheGrid) {
    PlanSession session = sessionOf(defaultPlan());
    const VanProfile& van = session.plan().profile;
    // Half of this size is what the expected values are built from: 0.3 along x, 0.25 along y and
    // 0.4 in height.
    const Vec3 size{0.6, 0.5, 0.8};
    struct Row {
        const char* name;
        Vec3 wanted;
        bool free;
        Vec3 expected;
    };
    // A part's centre can come no nearer to a wall than half its size. y is measured from the
    // middle of the van, so the right wall's limit is +side and the left wall's is -side.
    const double front = van.cargoFromM + 0.3, rear = van.cargoToM - 0.3, side = van.cargoWidthM / 2 - 0.25;
    const double x = van.cargoFromM + 1.0;  // on the grid: the profile's figures are whole centimetres
    // Snapping turns 0.2345 into 0.23 and 0.0149 into 0.01, while a free position keeps both. Free
    // lifts the grid only, not the walls: the left wall row is free and is still pulled in to
    // -side.
    const Row rows[] = {
        {"snapped", {x + 0.2345, 0.0149, 0.4}, false, {x + 0.23, 0.01, 0.4}},
        {"free", {x + 0.2345, 0.0149, 0.4}, true, {x + 0.2345, 0.0149, 0.4}},
        {"past the front", {-5, 0, 0.4}, false, {front, 0, 0.4}},
        {"past the rear", {50, 0, 0.4}, false, {rear, 0, 0.4}},
        {"past the right wall", {x, 9, 0.4}, false, {x, side, 0.4}},
        {"past the left wall", {x, -9, 0.4}, true, {x, -side, 0.4}},
        {"no height: on the floor", {x, 0, NAN}, false, {x, 0, 0.4}},
    };
    for (const Row& row : rows) {
        const Vec3 at = session.placeable(row.wanted, size, row.free);
        EXPECT_NEAR(at.x, row.expected.x, 1e-9) << row.name;
        EXPECT_NEAR(at.y, row.expected.y, 1e-9) << row.name;
        EXPECT_NEAR(at.z, row.expected.z, 1e-9) << row.name;
    }
}

TEST(PlanSession, RemovingKeepsTheSelectionOnTheSamePart) {
    PlanSession session = sessionOf(defaultPlan());
    ASSERT_GE(session.plan().parts.size(), 3u);
    // A copy of the id, because removing part 0 shifts the list and index 2 then means another
    // part or none.
    const std::string third = session.plan().parts[2].partId;
    session.select(2);
    // With part 0 gone the selected part moves from index 2 to 1, and the selection has to follow
    // it. A selection left at 2 would silently point at its neighbour.
    ASSERT_TRUE(session.removePart(0));
    ASSERT_TRUE(session.selectedPart());
    EXPECT_EQ(session.selectedPart()->partId, third);
    // Removing the selected part itself clears the selection rather than passing it to whatever
    // slides into its place.
    ASSERT_TRUE(session.removePart(*session.selection()));
    EXPECT_FALSE(session.selection());
    // An index past the end selects nothing, so callers never get a selection that cannot be
    // looked up.
    session.select(999);
    EXPECT_FALSE(session.selection());
}

TEST(PlanSession, TheDocumentKnowsWhenItDiffersFromWhatWasSaved) {
    PlanSession session = sessionOf(defaultPlan());
    EXPECT_EQ(session.name(), "Untitled plan");
    EXPECT_FALSE(session.hasUnsavedChanges());
    ASSERT_TRUE(session.rotatePart(0, 1));
    EXPECT_TRUE(session.hasUnsavedChanges());
    // Without a second argument the current plan becomes the saved one. The name is the file's
    // name without its folder and ending.
    session.savedTo("/tmp/plans/My van.json");
    EXPECT_EQ(session.name(), "My van");
    EXPECT_FALSE(session.hasUnsavedChanges());
    ASSERT_TRUE(session.undo());
    EXPECT_TRUE(session.hasUnsavedChanges()) << "undoing past the save is a change";
    // Redo leads back to the saved content, so the document is unchanged again: what counts is the
    // difference from the saved plan, not the number of edits made.
    ASSERT_TRUE(session.redo());
    EXPECT_FALSE(session.hasUnsavedChanges());
    // Both parts of the ending .plan.json go, which leaves "Weekender" and not "Weekender.plan".
    session.savedTo("/tmp/plans/Weekender.plan.json");
    EXPECT_EQ(session.name(), "Weekender");
    // A write that began before the last change: that change stays unsaved.
    const BuildPlan written = session.plan();
    ASSERT_TRUE(session.rotatePart(0, 1));
    // Passing the written copy marks that content as saved instead of the current plan. The
    // rotation is therefore still unsaved, and undoing it returns to exactly what was written.
    session.savedTo("/tmp/plans/Weekender.plan.json", written);
    EXPECT_TRUE(session.hasUnsavedChanges());
    ASSERT_TRUE(session.undo());
    EXPECT_FALSE(session.hasUnsavedChanges());

    // No path is given, so the name falls back to the untitled one although the session had been
    // saved before.
    session.open(makeEmptyPlan(session.plan().profile), std::nullopt);
    EXPECT_FALSE(session.canUndo()) << "an opened plan has its own history";
    EXPECT_FALSE(session.hasUnsavedChanges());
    EXPECT_EQ(session.name(), "Untitled plan");
}

}  // namespace

TEST(PlanSession, EditsWithOneJoinKeyInARowAreOneStep) {
    PlanSession session = sessionOf(defaultPlan());
    // The search below relies on the default plan holding a fresh-water tank. The index found is
    // reused for the second session, which starts from the same plan.
    std::size_t tank = 0;
    while (session.plan().parts[tank].spec.fluid != FluidKind::freshWater) ++tank;
    const double before = session.plan().parts[tank].spec.fillLevel01;

    // A slider's drag: one step, whatever the number of values on the way.
    for (double level : {0.2, 0.3, 0.4}) ASSERT_TRUE(session.editFigure(tank, "fillLevel01", level, "fill"));
    EXPECT_FALSE(session.editFigure(tank, "fillLevel01", 7.0, "fill")) << "outside the range";
    EXPECT_DOUBLE_EQ(session.plan().parts[tank].spec.fillLevel01, 0.4) << "a refused value keeps the run's last";
    // One undo passes over 0.3 and 0.2 and returns to the level before the run. The refused 7.0
    // must not have added a step of its own either.
    ASSERT_TRUE(session.undo());
    EXPECT_DOUBLE_EQ(session.plan().parts[tank].spec.fillLevel01, before);
    EXPECT_FALSE(session.canUndo());

    // Another edit between two runs keeps them apart.
    ASSERT_TRUE(session.editFigure(tank, "fillLevel01", 0.5, "fill"));
    ASSERT_TRUE(session.rotatePart(0, 1));
    ASSERT_TRUE(session.editFigure(tank, "fillLevel01", 0.6, "fill"));
    // Were the two runs joined across the rotation, this undo would skip the 0.5. It takes back
    // the 0.6 alone.
    ASSERT_TRUE(session.undo());
    EXPECT_DOUBLE_EQ(session.plan().parts[tank].spec.fillLevel01, 0.5);

    // A whole-plan run that comes back where it started leaves no step.
    PlanSession other = sessionOf(defaultPlan());
    BuildPlan changed = other.plan();
    changed.parts[tank].spec.fillLevel01 = 0.1;
    ASSERT_TRUE(other.replace(changed, "store"));
    // The second replacement shares the key, so it joins the first. The joined step would then
    // begin and end with the same plan, and it is dropped.
    ASSERT_TRUE(other.replace(defaultPlan(), "store"));
    EXPECT_FALSE(other.canUndo());
    EXPECT_EQ(other.plan(), defaultPlan());
}

TEST(PlanSession, APartPlacedWithoutADragGoesWhereNothingElseIs) {
    PlanSession session = sessionOf(defaultPlan());
    const std::size_t before = session.plan().parts.size();
    // The parts pile up in one session, so each later part must also keep clear of those placed
    // before it.
    for (const char* id : {"fridge-12v-40l", "fresh-tank-20gal", "solar-100w", "bike-rack-2"}) {
        ASSERT_TRUE(session.placeAtFreeSpot(id)) << id;
        ASSERT_EQ(session.selection(), session.plan().parts.size() - 1) << id;
        const PlacedPart& placed = session.plan().parts.back();
        // The zone is looked up from the placed part's own spec, so each part is held to the zone
        // it belongs in.
        const Box3* zone = session.plan().profile.zoneBox(placed.spec.zone);
        ASSERT_TRUE(zone) << id;
        EXPECT_TRUE(zone->contains(placed.boxM(), kPlacementSlackM)) << id << " inside its zone";
        for (const PlanWarning& w : session.figures().warnings) {
            // Warnings name parts by index and the new part may stand on either side. Warnings
            // between other parts are not this test's concern.
            const bool aboutIt = w.partA == static_cast<int>(session.plan().parts.size() - 1) ||
                                 w.partB == static_cast<int>(session.plan().parts.size() - 1);
            EXPECT_FALSE(aboutIt && (w.kind == WarningKind::overlap || w.kind == WarningKind::blocksDoor ||
                                     w.kind == WarningKind::outsideZone))
                << id << ": " << orvane::rawValue(w.kind);
        }
    }
    EXPECT_EQ(session.plan().parts.size(), before + 4);
    EXPECT_FALSE(session.placeAtFreeSpot("no-such-part"));

    // A zone with no room left: the part still goes in, and its overlap is said.
    PlanSession full = sessionOf(defaultPlan());
    std::size_t placed = full.plan().parts.size();
    // Asking for a free spot places nothing, so the loop fills the area with benches until no spot
    // is left. The bound of 200 turns an endless fill into a failure.
    while (full.freeSpot(*full.catalog().find("bench-2-belts"))) {
        ASSERT_TRUE(full.placeAtFreeSpot("bench-2-belts"));
        ASSERT_LT(++placed, 200u) << "the cargo area fills up";
    }
    // Succeeds although the search has just found no spot: a full zone is reported through the
    // warnings, not by refusing the part.
    ASSERT_TRUE(full.placeAtFreeSpot("bench-2-belts"));
    const int last = static_cast<int>(full.plan().parts.size() - 1);
    bool overlapSaid = false;
    for (const PlanWarning& w : full.figures().warnings) {
        overlapSaid = overlapSaid || (w.kind == WarningKind::overlap && (w.partA == last || w.partB == last));
    }
    EXPECT_TRUE(overlapSaid);
}

TEST(PlanSessionStart, WhatCannotBeReadIsSaidAndLeftOut) {
    const PlanResources shipped = plan_test::sourceResources();
    struct Row {
        const char* name;
        PlanResources resources;
        bool session;       // plan mode is there at all
        std::size_t parts;  // the plan it starts with
        bool wiring;
        const char* said;   // part of the one problem said; none: nothing said
    };
    // Each copy breaks one directory only, so a row's outcome can be put down to that one loss.
    PlanResources noProfiles = shipped, noWiring = shipped, noParts = shipped;
    noProfiles.profilesDirectory = "/nonexistent/profiles";
    noWiring.wiringDirectory = "/nonexistent/wiring";
    noParts.partsDirectory = "/nonexistent/parts";
    const Row rows[] = {
        {"everything read", shipped, true, defaultPlan().parts.size(), true, nullptr},
        {"no profile: no plan mode", noProfiles, false, 0, false, "Plan mode is off"},
        {"no wire tables: no wiring figures", noWiring, true, defaultPlan().parts.size(), false, "no wiring figures"},
        {"no catalog: an empty plan", noParts, true, 0, true, "The plan starts empty"},
    };
    for (const Row& row : rows) {
        trailwick::TrailwickStore store;
        std::vector<std::string> problems;
        const auto session = startPlanSession(row.resources, store, problems);
        ASSERT_EQ(session != nullptr, row.session) << row.name;
        if (!row.said) {
            // The message is evaluated only when the check fails, and then there is a first
            // problem to print.
            EXPECT_TRUE(problems.empty()) << row.name << ": " << problems.front();
        } else {
            bool said = false;
            // Only a fragment is looked for, so the rest of the wording can change without
            // breaking the test.
            for (const std::string& p : problems) said = said || p.find(row.said) != std::string::npos;
            EXPECT_TRUE(said) << row.name;
        }
        // Without a profile there is no session, and the checks below would follow a null pointer.
        if (!session) continue;
        EXPECT_EQ(session->plan().parts.size(), row.parts) << row.name;
        // Circuits need both the wire tables and parts to wire: with no catalog the tables are
        // read, yet the empty plan has no circuits.
        EXPECT_EQ(!session->figures().wiring.circuits.empty(), row.wiring && row.parts > 0) << row.name;
        EXPECT_FALSE(session->canUndo()) << row.name << ": the start is no step";
    }
}

TEST(PlanSessionStart, ThePlanStartsAtTheStoresWaterAndBattery) {
    trailwick::TrailwickStore store;
    // Both values are set before the session starts, since the start is where the plan takes them
    // over from the store.
    store.setWaterTankGallons(12);
    store.setBatteryAh(400);
    std::vector<std::string> problems;
    const auto session = startPlanSession(plan_test::sourceResources(), store, problems);
    ASSERT_TRUE(session);
    EXPECT_NEAR(*planFreshWaterGallons(session->plan()), 12, 1e-9);
    EXPECT_NEAR(*planBankAh(session->plan()), 400, 1e-9);
}

TEST(PlanSessionStart, TheRatingsAPersonGaveApplyToTheWindowsPlanAsToTheReport) {
    trailwick::TrailwickStore store;
    trailwick::BuildSheetInputs inputs;
    inputs.set(trailwick::SheetInput::frontAxleRatingKg, 1850, trailwick::InputSource::settings);
    inputs.set(trailwick::SheetInput::rearAxleRatingKg, 2600, trailwick::InputSource::settings);
    std::vector<std::string> problems;
    // The inputs are an optional last argument, which the other start tests leave out.
    const auto session = startPlanSession(plan_test::sourceResources(), store, problems, &inputs);
    ASSERT_TRUE(session);
    BuildPlan expected = defaultPlan();
    applySheetInputs(expected, inputs);
    // Guards the comparison that follows: if the inputs changed nothing, two untouched profiles
    // would match and prove nothing.
    EXPECT_EQ(expected.profile.rearAxleRatingKg, 2600) << "the default profile takes the ratings given";
    EXPECT_EQ(session->plan().profile, expected.profile);
    // The rating must reach the computed figures as well as the stored profile.
    EXPECT_DOUBLE_EQ(session->figures().rear.axle.ratingKg, 2600);
}
