/*
 * Builds the van scene once and then keeps it in step with the store. makeSCNView() creates the
 * view, lets the coordinator fill the scene and only then makes it the delegate. For each frame
 * renderer() posts a task to the main queue, where stepFrame() advances the store by a bounded
 * time step and syncVisuals() copies the result into the nodes. syncVisuals() writes to nodes that
 * buildScene() assigns or attaches, so building has to come first.
 */
#include "Trailwick3D/TrailwickSceneView.h"

// Index
// [SECTION] Resources
// [SECTION] View
// [SECTION] Scene build
// [SECTION] Per-frame sync

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "OrvaneNextKit/Rendering/OrvaneSceneKitRealism.h"
#include "Platform/Core/Settings.h"
#include "Platform/Usd/Usdz.h"

namespace trailwick {

using orvane::Float3;
using orvane::Float4;
using orvane::platform::BoxGeometry;
using orvane::platform::Camera;
using orvane::platform::LightingModel;
using orvane::platform::LightType;
using orvane::platform::makeMaterial;
using orvane::platform::NodeHandle;
using orvane::platform::Scene;
using orvane::platform::SceneNode;
using orvane::platform::SceneView;
using orvane::platform::ShadowMode;
using orvane::platform::SphereGeometry;

// ============================================================================
// [SECTION] Resources
// ============================================================================

SceneResources SceneResources::standard() {
    SceneResources resources;
    std::error_code error;
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    // Two parents up from the executable: /opt/app/bin/trailwick leads to
    // /opt/app/share/trailwick3d.
    const auto installed = executable.parent_path().parent_path() / "share" / "trailwick3d";
    // The error test comes first because a failed read_symlink returns an empty path, and the
    // relative path made from it would then be looked up in the working directory.
    if (!error && std::filesystem::is_directory(installed, error)) {
        resources.directory = installed;
    } else {
        // This fallback is not checked here; if the directory is wrong, it shows later as "not
        // found" diagnostics from loadFabUSDZ().
        resources.directory = TRAILWICK_SOURCE_RESOURCES;
    }
    // A model that is present but cannot be read is left out; the reason is
    // dropped on purpose.
    resources.loadScene = [](const std::filesystem::path& file) { return orvane::platform::loadUsdzScene(file); };
    return resources;
}

// ============================================================================
// [SECTION] View
// ============================================================================

std::shared_ptr<TrailwickSceneView::Coordinator> TrailwickSceneView::makeCoordinator(
    SceneResources resources, orvane::platform::MainQueue& queue) const {
    // The coordinator has to be owned by a shared_ptr, because renderer() calls weak_from_this();
    // otherwise that pointer would be empty and each frame would be dropped.
    return std::make_shared<Coordinator>(store, std::move(resources), queue);
}

std::unique_ptr<SceneView> TrailwickSceneView::makeSCNView(Context& context) const {
    // A coordinator already in the context is kept, so a caller can supply one with its own
    // resources or queue.
    if (!context.coordinator) context.coordinator = makeCoordinator();
    auto view = std::make_unique<SceneView>();
    // The same value as kSceneBackdrop in the root view, which stands in when no scene is hosted;
    // keep the two equal.
    view->backgroundColor = {0.14f, 0.24f, 0.36f, 1};
    view->allowsCameraControl = true;
    view->antialiasingMode = orvane::platform::AntialiasingMode::multisampling4X;
    view->preferredFramesPerSecond = 60;
    // The simulation advances from the frame callback, so frames must keep coming even when
    // nothing on screen has changed.
    view->rendersContinuously = true;
    view->isPlaying = true;

    auto scene = std::make_shared<Scene>();
    view->scene = scene;
    context.coordinator->buildScene(*scene, *view);
    // Set last, so that no frame callback reaches the coordinator before its nodes are in place.
    view->delegate = context.coordinator;
    return view;
}

// Copies state without advancing time, so a change in the store can show before the next
// simulation step and extra calls do not speed the simulation up.
void TrailwickSceneView::updateNSView(SceneView&, Context& context) const {
    if (context.coordinator) context.coordinator->syncVisuals();
}

TrailwickSceneView::Coordinator::Coordinator(TrailwickStore& store, SceneResources resources,
                                             orvane::platform::MainQueue& queue)
    : store_(store), resources_(std::move(resources)), queue_(queue) {}

// ============================================================================
// [SECTION] Scene build
// ============================================================================

NodeHandle TrailwickSceneView::Coordinator::loadFabUSDZ(const std::string& name) {
    const std::string file = name + ".usdz";
    std::error_code error;
    // The FabAssets folder is tried first and the resource directory itself second, so a file
    // present in both is taken from FabAssets. The error_code overload makes a failed lookup count
    // as absent instead of throwing.
    std::filesystem::path path = resources_.directory / "FabAssets" / file;
    if (!std::filesystem::is_regular_file(path, error)) {
        path = resources_.directory / file;
        if (!std::filesystem::is_regular_file(path, error)) {
            orvane::platform::diagnostic("trailwick3d: model " + name + " not found under " +
                                         resources_.directory.string());
            return nullptr;
        }
    }
    // Resources without a loader give a scene without models, and no diagnostic is written.
    if (!resources_.loadScene) return nullptr;
    const std::shared_ptr<Scene> loaded = resources_.loadScene(path);
    if (!loaded) {
        orvane::platform::diagnostic("trailwick3d: model " + name + " at " + path.string() + " cannot be read");
        return nullptr;
    }
    // Says where the models came from: an installed tree or the sources.
    orvane::platform::diagnostic("trailwick3d: model " + name + " loaded from " + path.string());

    // One holder for all top-level nodes lets the caller place the model as a whole while its
    // parts keep their own offsets. A transform on the loaded root itself is not carried over.
    NodeHandle holder = SceneNode::make();
    // A copy of the list: adding a child takes it from the loaded root.
    const std::vector<NodeHandle> children = loaded->rootNode()->childNodes();
    for (const NodeHandle& child : children) holder->addChildNode(child);
    return holder;
}

// Run this once per coordinator: it adds children to member nodes, so a second call would double
// the clouds, the bed and the models. It ends with syncVisuals(), so the first frame already shows
// the store's state.
void TrailwickSceneView::Coordinator::buildScene(Scene& scene, SceneView& view) {
    const NodeHandle& root = scene.rootNode();

    // 1. Background.
    scene.backgroundColor = {0.2f, 0.34f, 0.5f, 1};

    // 2. Camera.
    auto camera = std::make_shared<Camera>();
    camera->fieldOfViewDeg = 46;
    camera->zNear = 0.1f;
    camera->zFar = 140;
    camera->wantsHDR = false;
    camera->screenSpaceAmbientOcclusionIntensity = 0;
    NodeHandle cameraNode = SceneNode::make();
    cameraNode->camera = camera;
    cameraNode->position = {7.4f, 4.3f, 7.2f};
    // The position is set before this call because the aim depends on where the node stands.
    cameraNode->look({-0.1f, 1.35f, 0});
    root->addChildNode(cameraNode);
    view.pointOfView = cameraNode;

    // 3. Sun.
    sunLight_->type = LightType::directional;
    // A starting value only: the syncVisuals() call at the end of the build replaces it with the
    // clear or cloudy intensity.
    sunLight_->intensity = 720;
    sunLight_->color = {1, 0.92f, 0.78f, 1};
    sunLight_->castsShadow = true;
    sunLight_->shadowMode = ShadowMode::forward;
    sunLight_->shadowMapSize = {2048, 2048};
    sunLight_->shadowRadius = 3.2f;
    NodeHandle sunNode = SceneNode::make();
    sunNode->light = sunLight_;
    sunNode->position = {7, 11, 6};
    sunNode->look({0, 0, 0});
    root->addChildNode(sunNode);

    // 4. Fill light.
    auto fill = std::make_shared<orvane::platform::Light>();
    fill->type = LightType::omni;
    fill->intensity = 75;
    fill->color = {1, 0.78f, 0.48f, 1};
    NodeHandle fillNode = SceneNode::make();
    fillNode->light = fill;
    fillNode->position = {0.4f, 2.0f, -0.3f};
    root->addChildNode(fillNode);

    // 5. Bounce light.
    orvane::OrvaneSceneKitRealism::attachNeuralRadianceBounceLight(scene, {0, 1.8f, -0.5f}, {0.95f, 0.8f, 0.56f},
                                                                   {0.42f, 0.65f, 0.9f}, 185.0);

    // 6. Ground.
    auto groundMaterial =
        orvane::OrvaneSceneKitRealism::makeWeatheredMaterial(orvane::WeatheringMaterialPreset::pouredConcrete, 128);
    groundMaterial->multiply.setColor({0.46f, 0.42f, 0.36f, 1});
    auto groundBox = std::make_shared<BoxGeometry>(14.0f, 0.16f, 14.0f, 0.04f);
    groundBox->setMaterials({groundMaterial});
    NodeHandle ground = SceneNode::make();
    ground->geometry = groundBox;
    // Half the slab's 0.16 thickness below zero, which puts its upper face at y = 0.
    ground->position = {0, -0.08f, 0};
    root->addChildNode(ground);

    // 7. The van body's parent.
    root->addChildNode(vanChassisRoot_);

    // 8. Optional models.
    struct Model {
        const char* name;
        // When false, position is ignored and the node stays where loadFabUSDZ() left it.
        bool placed;
        Float3 position;
    };
    const Model models[] = {
        {"fab_tw_sprinter_shell", false, {0, 0, 0}},
        {"fab_tw_galley_pod", true, {-0.56f, 0.62f, -0.45f}},
        {"fab_tw_solar_rack", true, {-0.08f, 2.54f, 0.1f}},
    };
    // A model that cannot be loaded is skipped and the loop goes on. The others hang under the
    // chassis, so they sink and tilt with it, unlike the ground and the clouds under the root.
    for (const Model& model : models) {
        if (NodeHandle node = loadFabUSDZ(model.name)) {
            if (model.placed) node->position = model.position;
            vanChassisRoot_->addChildNode(node);
        }
    }

    // 9. Bed hinge.
    murphyBedPivot_->position = {-0.84f, 1.05f, 1.32f};

    // 10. Bed materials.
    auto frameMaterial = makeMaterial(LightingModel::physicallyBased);
    frameMaterial->diffuse.setColor({0.44f, 0.28f, 0.15f, 1});
    auto mattressMaterial = makeMaterial(LightingModel::physicallyBased);
    mattressMaterial->diffuse.setColor({0.94f, 0.92f, 0.88f, 1});
    mattressMaterial->roughness.setNumber(0.82f);

    // 11. Bed frame.
    auto frameBox = std::make_shared<BoxGeometry>(0.08f, 1.56f, 1.72f, 0.02f);
    frameBox->setMaterials({frameMaterial});
    NodeHandle frame = SceneNode::make();
    frame->geometry = frameBox;
    // Half of the 1.56 height, so the frame's lower edge lies on the pivot and turning the pivot
    // swings the bed like a hinge.
    frame->position = {0, 0.78f, 0};
    murphyBedPivot_->addChildNode(frame);

    // 12. Mattress.
    auto mattressBox = std::make_shared<BoxGeometry>(0.14f, 1.46f, 1.62f, 0.04f);
    mattressBox->setMaterials({mattressMaterial});
    NodeHandle mattress = SceneNode::make();
    mattress->geometry = mattressBox;
    // Across x the frame reaches 0.04 and the mattress spans 0.02 to 0.16, so they overlap by 0.02
    // and no gap shows. The mattress is 0.10 smaller in height and length, which leaves a rim of
    // 0.05 all round.
    mattress->position = {0.09f, 0.78f, 0};
    murphyBedPivot_->addChildNode(mattress);

    // 13.
    vanChassisRoot_->addChildNode(murphyBedPivot_);

    // 14. Water gauge.
    auto waterMaterial = makeMaterial(LightingModel::physicallyBased);
    waterMaterial->diffuse.setColor({0.08f, 0.74f, 0.96f, 0.85f});
    waterMaterial->emission.setColor({0.06f, 0.52f, 0.86f, 1});
    waterMaterial->emission.intensity = 0.7f;
    auto waterBox = std::make_shared<BoxGeometry>(0.34f, 0.42f, 0.95f, 0.03f);
    waterBox->setMaterials({waterMaterial});
    // Kept in a member because syncVisuals() rescales it to show the tank level.
    waterGaugeNode_ = SceneNode::make();
    waterGaugeNode_->geometry = waterBox;
    waterGaugeNode_->position = {0.55f, 0.84f, 1.58f};
    vanChassisRoot_->addChildNode(waterGaugeNode_);

    // 15. Clouds.
    auto cloudMaterial = makeMaterial(LightingModel::physicallyBased);
    cloudMaterial->diffuse.setColor({0.95f, 0.97f, 1, 0.86f});
    cloudMaterial->roughness.setNumber(0.95f);
    // The remainders by 3 and 2 vary size and height so that no two of the five puffs share both.
    // For i = 4 they are 1 and 0: radius 0.87, position (1.6, 4.3, 0).
    for (int i = 0; i < 5; ++i) {
        const auto fi = static_cast<float>(i);
        const auto mod3 = static_cast<float>(i % 3);
        const auto mod2 = static_cast<float>(i % 2);
        auto sphere = std::make_shared<SphereGeometry>(mod3 * 0.22f + 0.65f);
        sphere->setMaterials({cloudMaterial});
        NodeHandle puff = SceneNode::make();
        puff->geometry = sphere;
        // Flattens the sphere into a puff that is widest along x.
        puff->scale = {1.5f, 0.65f, 1.1f};
        puff->position = {fi * 0.75f - 1.4f, mod2 * 0.2f + 4.3f, mod3 * 0.5f - 0.5f};
        cloudsRoot_->addChildNode(puff);
    }

    // 16.
    root->addChildNode(cloudsRoot_);

    // 17.
    syncVisuals();
}

// ============================================================================
// [SECTION] Per-frame sync
// ============================================================================

void TrailwickSceneView::Coordinator::syncVisuals() {
    // The assignments below set absolute values and add nothing to the previous ones, so repeated
    // calls with the same state give the same picture.
    const float sag = store_.loadPhysics().smoothedSagMeters;
    const float bias = static_cast<float>(store_.rearAxlePercent() - 50);
    // Sag is drawn 2.8 times its size to make it visible: 0.05 m lowers the van by 0.14.
    vanChassisRoot_->position = {0, -2.8f * sag, 0};
    // An even split leaves the van level. A rear share of 60 gives a bias of 10 and a pitch of
    // -0.045 rad, about 2.6 degrees.
    vanChassisRoot_->eulerAngles = {-0.0045f * bias, 0, 0};
    // Angle 0 keeps the bed upright; the minus sign makes a growing angle swing its top toward +x.
    murphyBedPivot_->eulerAngles = {0, 0, -store_.murphyBedSpring().angleRad};
    // A full 45 gallons gives scale 1 and 22.5 gives 0.5. Below 5.4 gallons the floor of 0.12
    // holds, so an empty tank still shows a thin slab and the scale does not reach zero.
    waterGaugeNode_->scale = {1, std::max(static_cast<float>(store_.waterTankGallons() / 45.0), 0.12f), 1};
    const bool cloudy = store_.solarCloudCover();
    cloudsRoot_->isHidden = !cloudy;
    // Updated even while hidden, so the clouds return at the right point of their drift. They sway
    // 0.95 to either side, and a full cycle takes about 14 (2 pi / 0.45) of simTime.
    cloudsRoot_->position = {std::sin(store_.simTime() * 0.45f) * 0.95f, 0, 0};
    sunLight_->intensity = cloudy ? 640.0f : 1180.0f;
}

void TrailwickSceneView::Coordinator::renderer(SceneView&, double updateAtTime) {
    // Render thread: touch nothing here, only hand the frame to the main queue.
    std::weak_ptr<Coordinator> weak = weak_from_this();
    // The weak pointer lets a task that is still queued when the coordinator goes away do nothing.
    // The frame's time travels by value, so waiting in the queue does not alter the step length.
    queue_.post([weak, updateAtTime] {
        if (auto self = weak.lock()) self->stepFrame(updateAtTime);
    });
}

void TrailwickSceneView::Coordinator::stepFrame(double time) {
    float dt = 1.0f / 60.0f;
    // Zero means that no frame has been seen yet, and the first step then uses 1/60 s.
    if (lastTime_ != 0) {
        double difference = time - lastTime_;
        // The upper bound first, so a NaN difference takes the longest step.
        if (!(difference <= 0.033)) difference = 0.033;
        // A repeated or backward timestamp still moves the simulation forward by 4 ms, so the
        // store is not given a zero or negative step.
        if (difference < 0.004) difference = 0.004;
        dt = static_cast<float>(difference);
    }
    // Stores the real time, not the bounded one: after a 2 s pause the store advances 0.033 s once
    // and the rest is dropped, not caught up over later frames.
    lastTime_ = time;
    // Stepping comes before the sync, so the nodes show the state just computed and not that of
    // the frame before.
    store_.step(dt);
    syncVisuals();
}

}  // namespace trailwick
