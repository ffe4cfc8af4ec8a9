// The van scene's node tree, its sync from the store and the frame-step
// rules, without a GL context.

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "Trailwick3D/TrailwickSceneView.h"

using namespace orvane;
using namespace orvane::platform;
using trailwick::SceneResources;
using trailwick::TrailwickSceneView;
using trailwick::TrailwickStore;

namespace {

// A resource folder of its own per test, removed afterwards.
class TempResources {
public:
    // The folder name includes the running test's name, so an object of this class can only be
    // built while a test is running. Clearing first removes leftovers of an aborted run, and
    // FabAssets is created up front because opening a file for writing does not create its folder.
    TempResources() {
        dir_ = std::filesystem::temp_directory_path() /
               ("trailwick-scene-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        std::filesystem::remove_all(dir_);
        std::filesystem::create_directories(dir_ / "FabAssets");
    }
    ~TempResources() { std::filesystem::remove_all(dir_); }
    // The content is no valid model on purpose: these tests care about which paths are found and
    // passed to the loader.
    void touch(const std::filesystem::path& relative) { std::ofstream(dir_ / relative) << "not really usdz"; }
    const std::filesystem::path& dir() const { return dir_; }

private:
    std::filesystem::path dir_;
};

SceneResources noModels(const std::filesystem::path& dir) {
    // A loader that returns null for each path, so the scene is built without any model whatever
    // the folder holds.
    return {dir, [](const std::filesystem::path&) { return std::shared_ptr<Scene>(); }};
}

struct Built {
    // The view refers to its delegate weakly, so this handle is what keeps the coordinator alive
    // for the length of a test.
    std::shared_ptr<TrailwickSceneView::Coordinator> coordinator;
    std::unique_ptr<SceneView> view;
};

// Follows the host's order: the coordinator is made first and put in the context, then the view is
// made from that context. The TrailwickSceneView is a local that ends here, while the coordinator
// goes on using the store and queue, so both must outlive the returned value.
Built build(TrailwickStore& store, SceneResources resources, MainQueue& queue) {
    TrailwickSceneView sceneView(store);
    TrailwickSceneView::Context context{sceneView.makeCoordinator(std::move(resources), queue)};
    Built built;
    built.view = sceneView.makeSCNView(context);
    built.coordinator = context.coordinator;
    return built;
}

// Takes a plain function pointer, so only lambdas without captures fit. Results come in walk
// order, which callers use to tell nodes apart by index.
std::vector<NodeHandle> nodesWith(const Scene& scene, bool (*pick)(const SceneNode&)) {
    std::vector<NodeHandle> found;
    scene.rootNode()->forEachInSubtree([&](const NodeHandle& n) {
        if (pick(*n)) found.push_back(n);
    });
    return found;
}

// A tolerance of 0 asks for exact equality; it is used for values that are set directly, not
// computed.
void expectVec(Float3 actual, Float3 expected, float tolerance, const std::string& what) {
    EXPECT_NEAR(actual.x, expected.x, tolerance) << what;
    EXPECT_NEAR(actual.y, expected.y, tolerance) << what;
    EXPECT_NEAR(actual.z, expected.z, tolerance) << what;
}

class SceneViewTest : public ::testing::Test {
protected:
    TempResources resources_;
    // The clock stands still at its zero point, so real time has no influence on the queue in
    // these tests.
    MainQueue queue_{[] { return MainQueue::Clock::time_point{}; }};
    TrailwickStore store_;
};

}  // namespace

// ============================================================================
// View and scene build
// ============================================================================

TEST_F(SceneViewTest, ViewIsSetUpForContinuousMultisampledRendering) {
    Built b = build(store_, noModels(resources_.dir()), queue_);
    const SceneView& view = *b.view;
    // The view and its scene have separate background colours; the scene's is checked at the end
    // of this test.
    EXPECT_EQ(view.backgroundColor, Float4(0.14f, 0.24f, 0.36f, 1));
    EXPECT_TRUE(view.allowsCameraControl);
    EXPECT_EQ(view.antialiasingMode, AntialiasingMode::multisampling4X);
    EXPECT_EQ(view.preferredFramesPerSecond, 60);
    EXPECT_TRUE(view.rendersContinuously);
    EXPECT_TRUE(view.isPlaying);
    ASSERT_TRUE(view.scene);
    EXPECT_EQ(view.delegate.lock(), b.coordinator);
    EXPECT_EQ(view.scene->backgroundColor, Float4(0.2f, 0.34f, 0.5f, 1));
}

TEST_F(SceneViewTest, SceneWithoutModelsHoldsCameraLightsGroundVanAndClouds) {
    Built b = build(store_, noModels(resources_.dir()), queue_);
    const Scene& scene = *b.view->scene;
    const auto& coordinator = *b.coordinator;

    // Camera: the view's point of view, looking at (-0.1, 1.35, 0).
    const NodeHandle& pov = b.view->pointOfView;
    // The later checks dereference both the node and its camera, so a missing one has to stop the
    // test here.
    ASSERT_TRUE(pov && pov->camera);
    EXPECT_EQ(pov->parent(), scene.rootNode());
    EXPECT_EQ(pov->camera->fieldOfViewDeg, 46);
    EXPECT_EQ(pov->camera->zNear, 0.1f);
    EXPECT_EQ(pov->camera->zFar, 140);
    EXPECT_FALSE(pov->camera->wantsHDR);
    EXPECT_EQ(pov->camera->screenSpaceAmbientOcclusionIntensity, 0);
    expectVec(pov->position, {7.4f, 4.3f, 7.2f}, 0, "camera position");
    // A camera looks along its negative z axis, and column 2 of the world matrix is that axis in
    // world space.
    const Float3 forward = -glm::normalize(Float3(pov->worldTransform()[2]));
    expectVec(forward, glm::normalize(Float3(-0.1f, 1.35f, 0) - Float3(7.4f, 4.3f, 7.2f)), 1e-5f, "camera aim");

    // Lights: sun, fill and the bounce light.
    const auto lit = nodesWith(scene, [](const SceneNode& n) { return n.light != nullptr; });
    // The indices below rely on walk order: sun, fill, bounce.
    ASSERT_EQ(lit.size(), 3u);
    const Light& sun = *lit[0]->light;
    // The coordinator holds the very Light object that sits in the tree, so changing its intensity
    // during a sync reaches the rendered scene directly.
    EXPECT_EQ(lit[0]->light, coordinator.sunLight());
    EXPECT_EQ(sun.type, LightType::directional);
    EXPECT_EQ(sun.intensity, 1180) << "syncVisuals replaces the 720 of the build";
    EXPECT_EQ(sun.color, Float4(1, 0.92f, 0.78f, 1));
    EXPECT_TRUE(sun.castsShadow);
    EXPECT_EQ(sun.shadowMode, ShadowMode::forward);
    EXPECT_EQ(sun.shadowMapSize, Float2(2048, 2048));
    EXPECT_EQ(sun.shadowRadius, 3.2f);
    expectVec(lit[0]->position, {7, 11, 6}, 0, "sun position");
    expectVec(-glm::normalize(Float3(lit[0]->worldTransform()[2])), -glm::normalize(Float3(7, 11, 6)), 1e-5f,
              "sun aims at the origin");
    EXPECT_EQ(lit[1]->light->type, LightType::omni);
    EXPECT_EQ(lit[1]->light->intensity, 75);
    EXPECT_EQ(lit[1]->light->color, Float4(1, 0.78f, 0.48f, 1));
    expectVec(lit[1]->position, {0.4f, 2.0f, -0.3f}, 0, "fill position");
    EXPECT_EQ(lit[2]->name, "ovNeuralBounceGI");
    EXPECT_EQ(lit[2]->light->type, LightType::ambient);
    EXPECT_EQ(lit[2]->light->intensity, 185);

    // Ground: the weathered poured-concrete slab, top face at height 0.
    const auto& rootChildren = scene.rootNode()->childNodes();
    // Searches only the root's direct children and takes the first one with a box shape; boxes
    // deeper in the tree, such as under the van, are not considered.
    const auto ground = std::find_if(rootChildren.begin(), rootChildren.end(), [](const NodeHandle& n) {
        return n->geometry && dynamic_cast<const BoxGeometry*>(n->geometry.get()) != nullptr;
    });
    ASSERT_NE(ground, rootChildren.end());
    const auto& groundBox = dynamic_cast<const BoxGeometry&>(*(*ground)->geometry);
    EXPECT_EQ(groundBox.width(), 14);
    EXPECT_EQ(groundBox.height(), 0.16f);
    EXPECT_EQ(groundBox.length(), 14);
    EXPECT_EQ(groundBox.chamferRadius(), 0.04f);
    // Half of the 0.16 thickness, which places the top face at height 0.
    expectVec((*ground)->position, {0, -0.08f, 0}, 0, "ground position");
    ASSERT_EQ(groundBox.materials().size(), 1u);
    const Material& concrete = *groundBox.firstMaterial();
    EXPECT_EQ(concrete.lightingModel, LightingModel::physicallyBased);
    // A slot holds an image or a colour, and the accessor gives a null pointer when the asked kind
    // is absent, so each is checked before it is dereferenced.
    ASSERT_NE(concrete.diffuse.image(), nullptr);
    EXPECT_EQ((*concrete.diffuse.image())->width, 128);
    ASSERT_NE(concrete.multiply.color(), nullptr);
    EXPECT_EQ(*concrete.multiply.color(), Float4(0.46f, 0.42f, 0.36f, 1));

    // The van body: only the bed pivot and the water gauge without models.
    EXPECT_EQ(coordinator.vanChassisRoot()->parent(), scene.rootNode());
    // The order matters as well as the count: bed pivot first, then gauge. Loaded models would
    // come before both.
    ASSERT_EQ(coordinator.vanChassisRoot()->childNodes().size(), 2u);
    EXPECT_EQ(coordinator.vanChassisRoot()->childNodes()[0], coordinator.murphyBedPivot());
    EXPECT_EQ(coordinator.vanChassisRoot()->childNodes()[1], coordinator.waterGaugeNode());
    expectVec(coordinator.murphyBedPivot()->position, {-0.84f, 1.05f, 1.32f}, 0, "bed pivot");
    ASSERT_EQ(coordinator.murphyBedPivot()->childNodes().size(), 2u);
    expectVec(coordinator.waterGaugeNode()->position, {0.55f, 0.84f, 1.58f}, 0, "gauge");
    const Material& water = *coordinator.waterGaugeNode()->geometry->firstMaterial();
    EXPECT_EQ(*water.diffuse.color(), Float4(0.08f, 0.74f, 0.96f, 0.85f));
    EXPECT_EQ(water.emission.intensity, 0.7f);

    // No node carries a name except the bounce light.
    const auto named = nodesWith(scene, [](const SceneNode& n) { return !n.name.empty(); });
    // Even the root has an empty name, so a search by name can find nothing but the bounce light.
    ASSERT_EQ(named.size(), 1u);
    // Camera, three lights, ground, van and clouds make seven.
    EXPECT_EQ(rootChildren.size(), 7u);
}

TEST_F(SceneViewTest, FiveCloudPuffsWithTheirRadiiAndPositions) {
    Built b = build(store_, noModels(resources_.dir()), queue_);
    const NodeHandle& clouds = b.coordinator->cloudsRoot();
    EXPECT_EQ(clouds->parent(), b.view->scene->rootNode());
    struct Row {
        float radius;
        Float3 position;
    };
    // The values follow a pattern by index: the radius cycles through 0.65, 0.87 and 1.09, x
    // advances by 0.75, height alternates between 4.3 and 4.5, and z cycles through -0.5, 0 and
    // 0.5. Puff 3 therefore has the radius and z of puff 0, but sits at x = 0.85.
    const Row rows[] = {
        {0.65f, {-1.4f, 4.3f, -0.5f}},  {0.87f, {-0.65f, 4.5f, 0.0f}}, {1.09f, {0.1f, 4.3f, 0.5f}},
        {0.65f, {0.85f, 4.5f, -0.5f}},  {0.87f, {1.6f, 4.3f, 0.0f}},
    };
    ASSERT_EQ(clouds->childNodes().size(), 5u);
    for (std::size_t i = 0; i < 5; ++i) {
        const NodeHandle& puff = clouds->childNodes()[i];
        const auto* sphere = dynamic_cast<const SphereGeometry*>(puff->geometry.get());
        ASSERT_NE(sphere, nullptr) << i;
        EXPECT_NEAR(sphere->radius(), rows[i].radius, 1e-6f) << i;
        expectVec(puff->position, rows[i].position, 1e-6f, "puff " + std::to_string(i));
        // The spheres are squashed by node scale, so the radius checked above is the one before
        // scaling: 0.65 becomes 0.975 along x and about 0.42 in height.
        EXPECT_EQ(puff->scale, Float3(1.5f, 0.65f, 1.1f)) << i;
        EXPECT_EQ(*sphere->firstMaterial()->diffuse.color(), Float4(0.95f, 0.97f, 1, 0.86f));
    }
}

// ============================================================================
// Sync from the store
// ============================================================================

TEST_F(SceneViewTest, ChassisSinksAndPitchesWithThePayload) {
    struct Row {
        const char* name;
        int waterCycles;
        float pitch;
    };
    // Pitch is -0.0045 rad per unit of bias: 4 gives -0.018, 1 gives -0.0045 and 5 gives -0.0225.
    for (const Row& row : {Row{"initial store (bias 4)", 0, -0.018f}, Row{"8 gallons (bias 1)", 1, -0.0045f},
                           Row{"42 gallons (bias 5)", 2, -0.0225f}}) {
        // Each row needs a fresh store, because the number of tank cycles counts from the initial
        // state. No explicit sync follows, since building the view already applies the store's
        // values.
        TrailwickStore store;
        for (int i = 0; i < row.waterCycles; ++i) store.cycleWaterTank();
        Built b = build(store, noModels(resources_.dir()), queue_);
        const NodeHandle& chassis = b.coordinator->vanChassisRoot();
        EXPECT_NEAR(chassis->eulerAngles.x, row.pitch, 1e-6f) << row.name;
        EXPECT_EQ(chassis->eulerAngles.y, 0) << row.name;
        // The drop is the smoothed sag in metres times 2.8, downwards. The initial store's -0.112,
        // checked after the loop, corresponds to a sag of 0.04.
        EXPECT_NEAR(chassis->position.y, -2.8f * store.loadPhysics().smoothedSagMeters, 1e-7f) << row.name;
    }
    Built b = build(store_, noModels(resources_.dir()), queue_);
    EXPECT_NEAR(b.coordinator->vanChassisRoot()->position.y, -0.112f, 0.0005f);
}

TEST_F(SceneViewTest, WaterGaugeKeepsTwelvePercentWhenEmpty) {
    struct Row {
        double gallons;
        float scaleY;
    };
    // The scale is gallons divided by 45 with a floor of 0.12. 9 gallons give 0.2, while 3 would
    // give about 0.067 and are raised to 0.12, so the gauge never shrinks to nothing.
    for (const Row& row : {Row{0, 0.12f}, Row{3, 0.12f}, Row{9, 0.2f}, Row{45, 1.0f}}) {
        store_.setWaterTankGallons(row.gallons);
        Built b = build(store_, noModels(resources_.dir()), queue_);
        EXPECT_NEAR(b.coordinator->waterGaugeNode()->scale.y, row.scaleY, 1e-6f) << row.gallons;
        // Only the height follows the level; the width stays as built.
        EXPECT_EQ(b.coordinator->waterGaugeNode()->scale.x, 1);
    }
}

TEST_F(SceneViewTest, CloudsToggleWithTheSunAndDrift) {
    Built b = build(store_, noModels(resources_.dir()), queue_);
    auto& c = *b.coordinator;
    EXPECT_TRUE(c.cloudsRoot()->isHidden);
    EXPECT_EQ(c.sunLight()->intensity, 1180);

    store_.toggleClouds();
    // Changing the store does not touch the nodes by itself; they follow at the next sync.
    c.syncVisuals();
    EXPECT_FALSE(c.cloudsRoot()->isHidden);
    EXPECT_EQ(c.sunLight()->intensity, 640);
    EXPECT_EQ(c.cloudsRoot()->position.x, 0) << "no drift at simTime 0";
    // About one second of simulated time, where the drift is sin(0.45) * 0.95, roughly 0.41. The
    // lower bound of 0.3 below makes sure the comparison is not simply zero against zero.
    for (int i = 0; i < 60; ++i) store_.step(1.0f / 60);
    c.syncVisuals();
    EXPECT_NEAR(c.cloudsRoot()->position.x, std::sin(store_.simTime() * 0.45f) * 0.95f, 1e-6f);
    EXPECT_GT(c.cloudsRoot()->position.x, 0.3f);

    // The host's update path syncs too.
    store_.toggleClouds();
    TrailwickSceneView::Context context{b.coordinator};
    // A new TrailwickSceneView over the same store is enough for an update: the nodes to change
    // are reached through the coordinator in the context.
    TrailwickSceneView(store_).updateNSView(*b.view, context);
    EXPECT_TRUE(c.cloudsRoot()->isHidden);
    EXPECT_EQ(c.sunLight()->intensity, 1180);
}

TEST_F(SceneViewTest, BedPivotTurnsWithTheSpring) {
    Built b = build(store_, noModels(resources_.dir()), queue_);
    // The node turns by the negative of the spring's angle, and tolerance 0 shows that the build
    // already copied it over exactly.
    EXPECT_NEAR(b.coordinator->murphyBedPivot()->eulerAngles.z, -store_.murphyBedSpring().angleRad, 0);
    store_.toggleMurphyBed();
    // Five seconds of steps let the spring come close to rest; the remaining movement is covered
    // by the tolerance of 0.05 rad.
    for (int i = 0; i < 300; ++i) store_.step(1.0f / 60);
    b.coordinator->syncVisuals();
    EXPECT_NEAR(b.coordinator->murphyBedPivot()->eulerAngles.z, 0, 0.05f);
}

// ============================================================================
// Frame callback
// ============================================================================

TEST_F(SceneViewTest, EachFrameStepsTheStoreOnceWithAClampedStep) {
    Built b = build(store_, noModels(resources_.dir()), queue_);
    struct Row {
        const char* name;
        double time;
        float dt;
    };
    // Order matters, as each time is measured against the row before. The step is held between
    // 0.004 and 0.033 s: 0.2 s is cut to 0.033, 1 ms is raised to 0.004, 20 ms passes unchanged,
    // and a negative difference ends at the lower limit. The first frame has no predecessor and
    // uses 1/60 s; a NaN time gives the upper limit.
    const Row rows[] = {
        {"first frame", 5.0, 0.016666668f},
        {"0.2 s later", 5.2, 0.033f},
        {"1 ms later", 5.201, 0.004f},
        {"20 ms later", 5.221, static_cast<float>(5.221 - 5.201)},
        {"time went back", 5.0, 0.004f},
        {"not a number", std::numeric_limits<double>::quiet_NaN(), 0.033f},
    };
    for (const Row& row : rows) {
        // simTime adds up over the rows, so each row is judged by the difference it makes.
        const float before = store_.simTime();
        // The callback only puts a job on the queue. The store advances when drain runs that job,
        // which keeps store changes off the thread that renders.
        b.coordinator->renderer(*b.view, row.time);
        EXPECT_EQ(store_.simTime(), before) << row.name << ": nothing happens on the render thread";
        EXPECT_EQ(queue_.pendingCount(), 1u) << row.name;
        EXPECT_EQ(queue_.drain(), 1u) << row.name;
        EXPECT_FLOAT_EQ(store_.simTime() - before, row.dt) << row.name;
    }
}

TEST_F(SceneViewTest, FrameStepSyncsTheNodes) {
    Built b = build(store_, noModels(resources_.dir()), queue_);
    store_.toggleClouds();
    b.coordinator->renderer(*b.view, 1.0);
    // No explicit sync here: the queued job has to step the store and update the nodes by itself.
    queue_.drain();
    EXPECT_FALSE(b.coordinator->cloudsRoot()->isHidden);
    EXPECT_EQ(b.coordinator->lastTime(), 1.0);
}

TEST_F(SceneViewTest, JobOfAReleasedCoordinatorDoesNothing) {
    Built b = build(store_, noModels(resources_.dir()), queue_);
    b.coordinator->renderer(*b.view, 1.0);
    // Two jobs are waiting when the coordinator goes away, so neither may rely on it still
    // existing.
    b.coordinator->renderer(*b.view, 1.1);
    b.coordinator.reset();
    b.view.reset();
    // Both jobs still run and are counted, but simTime stays at 0. A job that kept the coordinator
    // alive would have stepped the store.
    EXPECT_EQ(queue_.drain(), 2u);
    EXPECT_EQ(store_.simTime(), 0);
}

// ============================================================================
// Optional models
// ============================================================================

TEST_F(SceneViewTest, ModelsComeFromFabAssetsFirstAndUnloadableOnesAreLeftOut) {
    // The galley exists in both places, the solar rack only in the outer folder and the shell only
    // in FabAssets, so the list of requested paths shows which location wins for each model.
    resources_.touch("FabAssets/fab_tw_galley_pod.usdz");
    resources_.touch("fab_tw_galley_pod.usdz");
    resources_.touch("fab_tw_solar_rack.usdz");
    resources_.touch("FabAssets/fab_tw_sprinter_shell.usdz");
    std::vector<std::filesystem::path> asked;
    // The loader records each path and captures the list by reference, so the list must outlive
    // the build.
    SceneResources resources{resources_.dir(), [&](const std::filesystem::path& path) -> std::shared_ptr<Scene> {
                                 asked.push_back(path);
                                 if (path.filename() == "fab_tw_sprinter_shell.usdz") return nullptr;  // unreadable
                                 auto scene = std::make_shared<Scene>();
                                 auto a = SceneNode::make("a");
                                 a->position = {1, 2, 3};
                                 scene->rootNode()->addChildNode(a);
                                 scene->rootNode()->addChildNode(SceneNode::make("b"));
                                 return scene;
                             }};
    Built b = build(store_, resources, queue_);

    // Three requests for four files: once the galley is found in FabAssets, its outer copy is not
    // tried. A file that fails to load, like the shell, has no second copy here to turn to.
    ASSERT_EQ(asked.size(), 3u);
    EXPECT_EQ(asked[0], resources_.dir() / "FabAssets" / "fab_tw_sprinter_shell.usdz");
    EXPECT_EQ(asked[1], resources_.dir() / "FabAssets" / "fab_tw_galley_pod.usdz");
    EXPECT_EQ(asked[2], resources_.dir() / "fab_tw_solar_rack.usdz");

    const auto& children = b.coordinator->vanChassisRoot()->childNodes();
    // The shell's null result leaves no empty node behind, so the galley moves up to index 0.
    ASSERT_EQ(children.size(), 4u) << "galley, solar rack, bed pivot, gauge";
    expectVec(children[0]->position, {-0.56f, 0.62f, -0.45f}, 0, "galley");
    expectVec(children[1]->position, {-0.08f, 2.54f, 0.1f}, 0, "solar rack");
    // The top-level nodes of a loaded scene end up under one holder node. The holder carries the
    // place in the van, so the children can keep the transforms they were loaded with.
    ASSERT_EQ(children[0]->childNodes().size(), 2u);
    EXPECT_EQ(children[0]->childNodes()[0]->name, "a");
    EXPECT_EQ(children[0]->childNodes()[1]->name, "b");
    expectVec(children[0]->childNodes()[0]->position, {1, 2, 3}, 0, "loaded child keeps its transform");
    EXPECT_EQ(children[2], b.coordinator->murphyBedPivot());
}

TEST_F(SceneViewTest, ThisBuildLeavesPresentModelFilesOut) {
    resources_.touch("FabAssets/fab_tw_sprinter_shell.usdz");
    resources_.touch("fab_tw_galley_pod.usdz");
    SceneResources resources = SceneResources::standard();
    // Only the folder is replaced and the standard loader stays. The files exist but hold plain
    // text, so just the bed pivot and the gauge are expected under the van.
    resources.directory = resources_.dir();
    Built b = build(store_, resources, queue_);
    EXPECT_EQ(b.coordinator->vanChassisRoot()->childNodes().size(), 2u);
}
