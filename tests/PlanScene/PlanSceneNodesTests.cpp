// What the 3D view shows of the plan: nothing of it, and every model at
// home, outside plan mode; every part at its true size and place, the
// scene's own models standing for theirs; the selection outlined; parts
// that overlap tinted red; the wiring coloured by drop; the ghost; a body
// of the plan's own van on another profile; and no work when the session's
// revision has not moved.

#include "Trailwick3D/PlanScene/PlanSceneNodes.h"

#include <gtest/gtest.h>

#include <cmath>

#include "PlanTestSupport.h"
#include "Platform/Scene/Geometry.h"
#include "Trailwick3D/PlanScene/PlanSceneFrame.h"

namespace {

using namespace trailwick::plan;
using namespace trailwick::plan_scene;
using orvane::Float3;
using orvane::platform::BoxGeometry;
using orvane::platform::NodeHandle;
using orvane::platform::SceneNode;
using plan_test::defaultPlan;
using plan_test::shippedCatalog;
using plan_test::shippedProfile;

// Scene coordinates are single precision and the plan's are converted to them, hence a tolerance
// rather than equality.
void expectNear(Float3 a, Float3 b, const char* what) {
    EXPECT_NEAR(a.x, b.x, 1e-5) << what;
    EXPECT_NEAR(a.y, b.y, 1e-5) << what;
    EXPECT_NEAR(a.z, b.z, 1e-5) << what;
}

/// Whether `node` and every node above it is shown.
bool shown(const NodeHandle& node) {
    // A hidden parent leaves its children's own flags alone, so the whole chain up to the root has
    // to be walked. A null handle skips the loop and counts as shown.
    for (NodeHandle n = node; n; n = n->parent()) {
        if (n->isHidden) return false;
    }
    return true;
}

// Stands in for the scene with bare nodes under one body, and gives each test a session holding
// the default plan with plan mode still off. A test changes the session, calls update() and then
// reads the nodes; changes do not reach the nodes before that call.
class PlanSceneNodesTest : public ::testing::Test {
protected:
    PlanSceneNodesTest() : session(shippedCatalog(), loadTables(), defaultPlan()) {
        // Where the scene's builder puts its models (see TrailwickSceneView).
        tank->position = {0.55f, 0.84f, 1.58f};
        // The tank gets geometry and a material of its own so that the tint tests have something
        // to look at; the bed and the shell stay bare nodes.
        tank->geometry = std::make_shared<BoxGeometry>(0.34f, 0.42f, 0.95f, 0.03f);
        tank->geometry->setMaterials({tankMaterial});
        bed->position = {-0.84f, 1.05f, 1.32f};
        body->addChildNode(tank);
        body->addChildNode(bed);
        body->addChildNode(shell);
        // Built last, once the models have the places and materials that the tests expect to get
        // back. The null entries are models this fixture does without.
        nodes = std::make_unique<PlanSceneNodes>(PlanSceneNodes::Models{nullptr, bed, tank, nullptr, shell});
        body->addChildNode(nodes->root());
    }
    // Static because it runs in the constructor's initializer list, before the members other than
    // the session exist. The check is an EXPECT since gtest's ASSERT macros cannot be used in a
    // function that returns a value.
    static std::optional<trailwick::wiring::WireTables> loadTables() {
        std::string error;
        auto tables = plan_test::sourceResources().loadWireTables(error);
        EXPECT_TRUE(tables) << error;
        return tables;
    }
    std::size_t indexOf(const std::string& id) const {
        const auto& parts = session.plan().parts;
        for (std::size_t i = 0; i < parts.size(); ++i) {
            if (parts[i].partId == id) return i;
        }
        // Marks the test as failed but lets it run on with the first part, so later failures in
        // the same test may only follow from this one.
        ADD_FAILURE() << id;
        return 0;
    }

    PlanSession session;
    NodeHandle body = SceneNode::make("body");
    orvane::platform::MaterialHandle tankMaterial = orvane::platform::makeMaterial();
    NodeHandle tank = SceneNode::make("tank");
    NodeHandle bed = SceneNode::make("bed");
    NodeHandle shell = SceneNode::make("shell");
    std::unique_ptr<PlanSceneNodes> nodes;
};

TEST_F(PlanSceneNodesTest, OutsidePlanModeNothingOfThePlanShowsAndTheModelsStayHome) {
    // The result tells whether update() had anything to do. With no session, or with plan mode off
    // from the start, there is nothing to show or put back.
    EXPECT_FALSE(nodes->update(nullptr));
    EXPECT_FALSE(nodes->update(&session)) << "plan mode is off";
    EXPECT_TRUE(nodes->root()->isHidden);

    session.setPlanMode(true);
    ASSERT_TRUE(session.movePart(indexOf("fresh-tank-45gal"), {4.0, 0.5, 0.22}));
    EXPECT_TRUE(nodes->update(&session));
    EXPECT_FALSE(nodes->root()->isHidden);
    EXPECT_NE(tank->position, (Float3{0.55f, 0.84f, 1.58f}));

    session.setPlanMode(false);
    EXPECT_TRUE(nodes->update(&session));
    EXPECT_TRUE(nodes->root()->isHidden);
    // Compared exactly, unlike the places checked with expectNear: a position worked back from
    // plan coordinates could be off by a rounding error.
    EXPECT_EQ(tank->position, (Float3{0.55f, 0.84f, 1.58f})) << "back exactly where the scene put it";
    EXPECT_FALSE(shell->isHidden);
}

TEST_F(PlanSceneNodesTest, EveryPartStandsAtItsTrueSizeAndTheScenesModelsFollowTheirParts) {
    session.setPlanMode(true);
    nodes->update(&session);
    const auto& parts = session.plan().parts;
    for (std::size_t i = 0; i < parts.size(); ++i) {
        SCOPED_TRACE(parts[i].partId);
        const NodeHandle node = nodes->partNode(i);
        ASSERT_TRUE(node);
        // The scene's own models are not boxes made for the plan. The bed has no geometry here, so
        // the dereference below would fail on it.
        if (node == tank || node == bed) continue;
        expectNear(node->position, toScene(parts[i].positionM), "at its centre");
        // The cast is unchecked, so it relies on every remaining part being drawn with a
        // BoxGeometry.
        const auto& box = static_cast<const BoxGeometry&>(*node->geometry);
        expectNear({box.width(), box.height(), box.length()}, sizeToScene(parts[i].placedSizeM()), "its size");
        EXPECT_TRUE(shown(node));
    }
    EXPECT_EQ(nodes->partNode(indexOf("fresh-tank-45gal")), tank) << "the scene's tank stands for it";
    expectNear(tank->position, {0.55f, 0.84f, 1.58f}, "the default plan leaves it where the scene put it");

    // Moved and turned, the model goes with its part, turned about its centre.
    const std::size_t t = indexOf("fresh-tank-45gal");
    const Vec3 at{4.2, 0.3, 0.22};
    ASSERT_TRUE(session.movePart(t, at));
    ASSERT_TRUE(session.rotatePart(t, 1));
    nodes->update(&session);
    // The expected centre is read back from the session rather than taken from `at`, so the check
    // follows whatever place the session settled on.
    expectNear(tank->position, toScene(session.plan().parts[t].positionM), "its centre");
    // One quarter turn is π/2, about the scene's vertical axis, y.
    EXPECT_NEAR(tank->eulerAngles.y, M_PI / 2, 1e-6);
}

TEST_F(PlanSceneNodesTest, TheSelectionIsOutlinedAndAPartOnAnotherIsTintedRed) {
    session.setPlanMode(true);
    nodes->update(&session);
    EXPECT_TRUE(nodes->outline()->isHidden);
    const std::size_t fridge = indexOf("fridge-12v-65l");
    session.select(fridge);
    nodes->update(&session);
    ASSERT_FALSE(nodes->outline()->isHidden);
    // The outline's edges enclose the part's box.
    const Box3 box = session.plan().parts[fridge].boxM();
    for (const NodeHandle& edge : nodes->outline()->childNodes()) {
        const Vec3 c = toPlan(edge->position);
        // Only x is checked. An edge running along x is centred on the box's middle, any other
        // lies at one of its ends: for a box from 3.0 to 3.6 that means 3.3, or within 0.02 of 3.0
        // or 3.6. The 2 cm leaves room for the edges to stand slightly off the faces.
        EXPECT_TRUE(std::abs(c.x - box.min.x) < 0.02 || std::abs(c.x - box.max.x) < 0.02 ||
                    std::abs(c.x - (box.min.x + box.max.x) / 2) < 1e-5);
    }

    // The baseline: no part of the default plan is flagged, so the red seen below comes from the
    // move alone.
    for (std::size_t i = 0; i < session.plan().parts.size(); ++i) EXPECT_FALSE(nodes->isTintedRed(i)) << i;
    const std::size_t galley = indexOf("galley-run-1200");
    // With both centres at the same point the two boxes overlap whatever their sizes.
    ASSERT_TRUE(session.movePart(fridge, session.plan().parts[galley].positionM));
    nodes->update(&session);
    EXPECT_TRUE(nodes->isTintedRed(fridge));
    EXPECT_TRUE(nodes->isTintedRed(galley));
    const auto& material = *nodes->partNode(fridge)->geometry->firstMaterial();
    EXPECT_GT(material.diffuse.color()->r, 0.8f);
    EXPECT_LT(material.diffuse.color()->g, 0.3f);
}

TEST_F(PlanSceneNodesTest, WiringRunsAreColouredByTheirDropAgainstTheirLimit) {
    // The argument is the drop divided by its limit, so 1 is exactly at the limit. 0.3 and 0.6
    // share a colour, while 0.9 and 1.2 each differ from the one before.
    EXPECT_EQ(PlanSceneNodes::dropColour(0.3), PlanSceneNodes::dropColour(0.6)) << "well within";
    EXPECT_NE(PlanSceneNodes::dropColour(0.9), PlanSceneNodes::dropColour(0.3)) << "near the limit";
    EXPECT_NE(PlanSceneNodes::dropColour(1.2), PlanSceneNodes::dropColour(0.9)) << "over it";

    session.setPlanMode(true);
    nodes->update(&session);
    const auto& circuits = session.figures().wiring.circuits;
    ASSERT_FALSE(circuits.empty());
    std::size_t bars = 0;
    for (const NodeHandle& bar : nodes->wiring()->childNodes()) bars += bar->isHidden ? 0 : 1;
    // A lower bound on the total, which leaves open how many bars a single run takes.
    EXPECT_GE(bars, circuits.size()) << "every run is drawn along its route";
    for (std::size_t c = 0; c < circuits.size(); ++c) {
        // The limits are fractions and the fitted drop is a percentage, hence the factor of 100.
        // With a limit of 0.04, say, a drop of 2 % gives 2 / 4 = 0.5.
        const double limit = (circuits[c].critical ? trailwick::wiring::kCriticalDropLimit : trailwick::wiring::kOtherDropLimit) * 100;
        EXPECT_EQ(nodes->wiringColour(c), PlanSceneNodes::dropColour(circuits[c].fittedDropPercent / limit)) << c;
    }
}

TEST_F(PlanSceneNodesTest, TheGhostStandsWhereThePartWouldLand) {
    session.setPlanMode(true);
    nodes->update(&session);
    EXPECT_TRUE(nodes->ghost()->isHidden);
    ASSERT_TRUE(session.beginPlacing("fridge-12v-65l"));
    // The NaN leaves the height for the session to settle. If it came through to the ghost's
    // place, the comparison below would fail, since NaN is near nothing.
    session.placeAt(Vec3{4.0, 0.0, std::nan("")});
    nodes->update(&session);
    ASSERT_FALSE(nodes->ghost()->isHidden);
    expectNear(nodes->ghost()->position, toScene(*session.ghost()->positionM), "the ghost's place");
    // Placing goes on, but with no position there is nowhere to draw the ghost.
    session.placeAt(std::nullopt);
    nodes->update(&session);
    EXPECT_TRUE(nodes->ghost()->isHidden);
}

TEST_F(PlanSceneNodesTest, NothingIsDoneWhileTheRevisionStands) {
    session.setPlanMode(true);
    EXPECT_TRUE(nodes->update(&session));
    EXPECT_FALSE(nodes->update(&session));
    // Selecting leaves the plan as it is, yet it must move the revision, or the outline would not
    // follow the selection.
    session.select(0);
    EXPECT_TRUE(nodes->update(&session));
}

TEST_F(PlanSceneNodesTest, AnotherProfileGetsABodyOfItsOwnAndFromAboveTheRoofIsLeftOff) {
    session.setPlanMode(true);
    nodes->update(&session);
    EXPECT_FALSE(nodes->showsOwnBody()) << "the scene's van is the default profile's";
    EXPECT_FALSE(shell->isHidden);

    ASSERT_TRUE(session.changeProfile(shippedProfile("transit-148-high-roof")));
    nodes->update(&session);
    EXPECT_TRUE(nodes->showsOwnBody());
    // The scene's shell has to go while the plan's own body is shown, or two vans would be drawn
    // in the same place.
    EXPECT_TRUE(shell->isHidden);

    session.setTopView(true);
    nodes->update(&session);
    EXPECT_TRUE(nodes->showsOwnBody());
    for (std::size_t i = 0; i < session.plan().parts.size(); ++i) {
        if (session.plan().parts[i].spec.zone == Zone::roof) {
            // Asked through shown(), so it does not matter whether the part itself is hidden or a
            // node above it.
            EXPECT_FALSE(shown(nodes->partNode(i))) << i;
        }
    }
}

}  // namespace

TEST_F(PlanSceneNodesTest, AFlaggedModelIsTintedThroughItsMaterialsAndComesBackAsItWas) {
    // A copy rather than a reference, so it still holds the untinted look after the material has
    // changed.
    const orvane::platform::MaterialProperty own = tankMaterial->multiply;
    session.setPlanMode(true);
    const std::size_t t = indexOf("fresh-tank-45gal");
    const std::size_t fridge = indexOf("fridge-12v-65l");
    ASSERT_TRUE(session.movePart(fridge, session.plan().parts[t].positionM));
    nodes->update(&session);
    ASSERT_TRUE(nodes->isTintedRed(t));
    ASSERT_TRUE(tankMaterial->multiply.color());
    EXPECT_LT(tankMaterial->multiply.color()->g, 0.5f) << "the tank's own material is tinted red";

    ASSERT_TRUE(session.undo());
    nodes->update(&session);
    EXPECT_FALSE(nodes->isTintedRed(t));
    // The whole property is compared, not just its colour, so anything else the tint altered must
    // be restored too.
    EXPECT_EQ(tankMaterial->multiply, own);

    // Brings the overlap back so that plan mode is left while the tint is on; that path has to
    // restore the material as well.
    ASSERT_TRUE(session.redo());
    nodes->update(&session);
    session.setPlanMode(false);
    nodes->update(&session);
    EXPECT_EQ(tankMaterial->multiply, own) << "plan mode off: the scene's own look";
}

// The build alone, as a clip shows it: the parts in place, but no outline, red
// tint, floor marks, wiring or ghost, whatever the session has going on.
TEST_F(PlanSceneNodesTest, WithoutTheMarksOnlyThePartsShow) {
    const orvane::platform::MaterialProperty own = tankMaterial->multiply;
    // A second set of nodes over the same models. Both sets act on the one tank material, so
    // everything about this build is checked before `nodes` is updated and tints it.
    PlanSceneNodes build(PlanSceneNodes::Models{nullptr, bed, tank, nullptr, shell}, PlanSceneNodes::Marks::leftOut);
    body->addChildNode(build.root());
    session.setPlanMode(true);
    const std::size_t t = indexOf("fresh-tank-45gal");
    const std::size_t fridge = indexOf("fridge-12v-65l");
    // This and the next steps give the marks something to show: an overlap to tint, a ghost with a
    // place, a selection to outline and circuits to draw. Without them the checks for hidden marks
    // would prove little.
    ASSERT_TRUE(session.movePart(fridge, session.plan().parts[t].positionM));
    ASSERT_TRUE(session.beginPlacing("fridge-12v-40l"));
    session.placeAt(Vec3{3.0, 0.0, 0.3});
    session.select(fridge);
    ASSERT_FALSE(session.figures().wiring.circuits.empty());

    ASSERT_TRUE(build.update(&session));
    for (std::size_t i = 0; i < session.plan().parts.size(); ++i) {
        EXPECT_TRUE(shown(build.partNode(i))) << session.plan().parts[i].partId;
        EXPECT_FALSE(build.isTintedRed(i)) << session.plan().parts[i].partId;
    }
    EXPECT_EQ(tankMaterial->multiply, own) << "the overlapped tank keeps its own look";
    // An untinted box wears its category's plain colour, even though this fridge is both selected
    // and overlapping.
    EXPECT_EQ(*build.partNode(fridge)->geometry->firstMaterial()->diffuse.color(),
              PlanSceneNodes::categoryColour(PartCategory::fridge));
    for (const NodeHandle& mark : {build.outline(), build.ghost(), build.floorMarks(), build.wiring()}) {
        EXPECT_FALSE(shown(mark)) << mark->name;
    }
    // The same session with the marks: they are there to leave out.
    ASSERT_TRUE(nodes->update(&session));
    EXPECT_TRUE(shown(nodes->outline()));
    EXPECT_TRUE(shown(nodes->ghost()));
    EXPECT_TRUE(nodes->isTintedRed(fridge));
}
