/*
 * Builds the van's 3D scene and keeps it in step with the store and the plan. The coordinator
 * holds the nodes that move; buildScene creates and parents them once for a view, and syncVisuals
 * then copies state into them. A frame starts on the render thread, is posted to the main queue,
 * advances the store there and is then synced, so the store and nodes are changed on that queue
 * and not by the renderer. Pointer and drag events take another path: they become rays in the
 * plan's coordinates, go to the pointer tool, and are followed by a sync of the plan's part alone.
 * Without a plan, the tool, the plan nodes and the top camera are not made, and the code tests for
 * that.
 */
#include "Trailwick3D/TrailwickSceneView.h"

// Index
// [SECTION] Resources
// [SECTION] View
// [SECTION] Scene build
// [SECTION] Per-frame sync
// [SECTION] Plan mode: what is drawn and the camera
// [SECTION] Plan mode: the pointer's hands

#include <algorithm>
#include <cmath>
#include <system_error>
#include <vector>

#include "OrvaneNextKit/Rendering/OrvaneSceneKitRealism.h"
#include "Platform/Core/Settings.h"
#include "Platform/Usd/Usdz.h"
#include "Trailwick3D/PlanScene/PlanPointerTool.h"
#include "Trailwick3D/PlanScene/PlanSceneFrame.h"
#include "Trailwick3D/PlanScene/PlanSceneNodes.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"

namespace trailwick {

using orvane::Float2;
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
    // Finds the models folder from the program's own location: a program at /opt/x/bin/trailwick3d
    // looks in /opt/x/share/trailwick3d. If that is no directory, the path compiled in as
    // TRAILWICK_SOURCE_RESOURCES is used.
    SceneResources resources;
    std::error_code error;
    // On Linux this link names the running executable, so the result does not depend on the
    // working directory.
    const auto executable = std::filesystem::read_symlink("/proc/self/exe", error);
    const auto installed = executable.parent_path().parent_path() / "share" / "trailwick3d";
    // The error from read_symlink must be tested first, because is_directory overwrites it. After
    // a failed read the path would be the relative share/trailwick3d, which could match a folder
    // in the working directory.
    if (!error && std::filesystem::is_directory(installed, error)) {
        resources.directory = installed;
    } else {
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
    // Shared ownership is required: renderer() uses weak_from_this(), which is empty for an object
    // that no shared_ptr owns, and then no frame would be stepped.
    return std::make_shared<Coordinator>(store, std::move(resources), queue, plan, planMarks);
}

// Reuses the context's coordinator when there is one and makes it otherwise. Since buildScene adds
// the coordinator's own nodes to the scene, a coordinator serves one view.
std::unique_ptr<SceneView> TrailwickSceneView::makeSCNView(Context& context) const {
    if (!context.coordinator) context.coordinator = makeCoordinator();
    auto view = std::make_unique<SceneView>();
    // The same numbers as TrailwickRootView::kSceneBackdrop, so the two should be changed
    // together.
    view->backgroundColor = {0.14f, 0.24f, 0.36f, 1};
    view->allowsCameraControl = true;
    view->antialiasingMode = orvane::platform::AntialiasingMode::multisampling4X;
    view->preferredFramesPerSecond = 60;
    view->rendersContinuously = true;
    view->isPlaying = true;

    auto scene = std::make_shared<Scene>();
    view->scene = scene;
    context.coordinator->buildScene(*scene, *view);
    // Set after buildScene, so that no frame is reported to the coordinator before its nodes
    // exist.
    view->delegate = context.coordinator;
    return view;
}

// Copies the present state into the nodes without advancing time; the stepping is done in
// stepFrame.
void TrailwickSceneView::updateNSView(SceneView&, Context& context) const {
    if (context.coordinator) context.coordinator->syncVisuals();
}

// The host's callbacks hold the coordinator weakly, so they neither keep it alive nor call into it
// once it is gone. After that a pointer event counts as not taken, a drag does nothing and the
// hover text is empty.
void TrailwickSceneView::attachHands(orvane::platform::ui::SceneViewHost& host, Context& context) const {
    if (!context.coordinator) return;
    std::weak_ptr<Coordinator> weak = context.coordinator;
    host.onPointer = [weak](const orvane::platform::ui::PointerEvent& event, Float2 pixel, Float2 size) {
        const auto self = weak.lock();
        return self && self->pointer(event, pixel, size);
    };
    host.onDrag = [weak](const orvane::platform::ui::SceneDrag& drag, Float2 pixel, Float2 size) {
        if (const auto self = weak.lock()) self->drag(drag, pixel, size);
    };
    host.hoverText = [weak] {
        const auto self = weak.lock();
        return self ? self->hoverLabel() : std::string();
    };
}

TrailwickSceneView::Coordinator::Coordinator(TrailwickStore& store, SceneResources resources,
                                             orvane::platform::MainQueue& queue, plan::PlanSession* plan,
                                             bool planMarks)
    : store_(store), resources_(std::move(resources)), queue_(queue), plan_(plan), planMarks_(planMarks) {
    // The tool exists exactly when there is a plan, so the pointer methods test tool_ alone.
    if (plan_) tool_ = std::make_unique<plan_scene::PlanPointerTool>(*plan_);
}

// Defined here, where the types held by unique_ptr are complete, as deleting them requires.
TrailwickSceneView::Coordinator::~Coordinator() = default;

// ============================================================================
// [SECTION] Scene build
// ============================================================================

NodeHandle TrailwickSceneView::Coordinator::loadFabUSDZ(const std::string& name) {
    // Tries the FabAssets folder first and then the resource folder itself. A model that is
    // missing or unreadable gives null and a diagnostic, and buildScene carries on without it.
    const std::string file = name + ".usdz";
    std::error_code error;
    std::filesystem::path path = resources_.directory / "FabAssets" / file;
    if (!std::filesystem::is_regular_file(path, error)) {
        path = resources_.directory / file;
        if (!std::filesystem::is_regular_file(path, error)) {
            orvane::platform::diagnostic("trailwick3d: model " + name + " not found under " +
                                         resources_.directory.string());
            return nullptr;
        }
    }
    // With no loader set, models are skipped without a message.
    if (!resources_.loadScene) return nullptr;
    const std::shared_ptr<Scene> loaded = resources_.loadScene(path);
    if (!loaded) {
        orvane::platform::diagnostic("trailwick3d: model " + name + " at " + path.string() + " cannot be read");
        return nullptr;
    }
    // Says where the models came from: an installed tree or the sources.
    orvane::platform::diagnostic("trailwick3d: model " + name + " loaded from " + path.string());

    // One new node gathers the file's top-level nodes, so the caller can place the model as a
    // whole without touching the transforms inside it.
    NodeHandle holder = SceneNode::make();
    // A copy of the list: adding a child takes it from the loaded root.
    const std::vector<NodeHandle> children = loaded->rootNode()->childNodes();
    for (const NodeHandle& child : children) holder->addChildNode(child);
    return holder;
}

// Order matters in places. The models are loaded before the plan nodes, which take their handles,
// and the closing syncVisuals needs the bed, gauge, clouds and plan nodes in place. That last call
// also gives the first picture the store's values instead of the constants set here.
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
    cameraNode->look({-0.1f, 1.35f, 0});
    root->addChildNode(cameraNode);
    view.pointOfView = cameraNode;
    // Kept so that syncPlan can return to this camera after the top view.
    sceneCamera_ = cameraNode;
    // A plain pointer without ownership: the view must outlive the coordinator's use of it.
    // Handing the unique_ptr on does not move the view itself.
    view_ = &view;

    // 3. Sun.
    sunLight_->type = LightType::directional;
    // A starting value that the syncVisuals call at the end replaces with 1180, or with 640 under
    // cloud.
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
    // Half the slab's 0.16 thickness below zero, which puts its top face at y = 0.
    ground->position = {0, -0.08f, 0};
    root->addChildNode(ground);

    // 7. The van body's parent.
    root->addChildNode(vanChassisRoot_);

    // 8. Optional models.
    struct Model {
        const char* name;
        // Whether position is applied; when false the model stays at its parent's origin.
        bool placed;
        Float3 position;
    };
    // The order is fixed by the indexes used further down: loaded[0] is the shell, loaded[1] the
    // galley and loaded[2] the solar rack.
    const Model models[] = {
        {"fab_tw_sprinter_shell", false, {0, 0, 0}},
        {"fab_tw_galley_pod", true, {-0.56f, 0.62f, -0.45f}},
        {"fab_tw_solar_rack", true, {-0.08f, 2.54f, 0.1f}},
    };
    // An entry stays null when its model could not be loaded, and is passed on to the plan nodes
    // that way.
    NodeHandle loaded[std::size(models)];
    for (std::size_t i = 0; i < std::size(models); ++i) {
        const Model& model = models[i];
        if (NodeHandle node = loadFabUSDZ(model.name)) {
            if (model.placed) node->position = model.position;
            vanChassisRoot_->addChildNode(node);
            loaded[i] = node;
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
    // Raised by half its 1.56 height, so the lower edge lies on the pivot and the frame swings
    // about that edge, not about its middle.
    frame->position = {0, 0.78f, 0};
    murphyBedPivot_->addChildNode(frame);

    // 12. Mattress.
    auto mattressBox = std::make_shared<BoxGeometry>(0.14f, 1.46f, 1.62f, 0.04f);
    mattressBox->setMaterials({mattressMaterial});
    NodeHandle mattress = SceneNode::make();
    mattress->geometry = mattressBox;
    // The mattress spans 0.02 to 0.16 in x and the frame reaches 0.04, so it sinks 0.02 into the
    // frame and leaves no gap. In height it runs from 0.05 to 1.51, inside the frame's 0 to 1.56.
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
    waterGaugeNode_ = SceneNode::make();
    waterGaugeNode_->geometry = waterBox;
    waterGaugeNode_->position = {0.55f, 0.84f, 1.58f};
    vanChassisRoot_->addChildNode(waterGaugeNode_);

    // 15. Clouds.
    auto cloudMaterial = makeMaterial(LightingModel::physicallyBased);
    cloudMaterial->diffuse.setColor({0.95f, 0.97f, 1, 0.86f});
    cloudMaterial->roughness.setNumber(0.95f);
    // Size and place follow from the index, so the clouds look the same on each run. For i = 4,
    // mod3 is 1 and mod2 is 0: radius 0.87 at x 1.6, y 4.3, z 0.
    for (int i = 0; i < 5; ++i) {
        const auto fi = static_cast<float>(i);
        const auto mod3 = static_cast<float>(i % 3);
        const auto mod2 = static_cast<float>(i % 2);
        auto sphere = std::make_shared<SphereGeometry>(mod3 * 0.22f + 0.65f);
        sphere->setMaterials({cloudMaterial});
        NodeHandle puff = SceneNode::make();
        puff->geometry = sphere;
        puff->scale = {1.5f, 0.65f, 1.1f};
        puff->position = {fi * 0.75f - 1.4f, mod2 * 0.2f + 4.3f, mod3 * 0.5f - 0.5f};
        // All puffs hang from one node, so syncVisuals can hide and move them together.
        cloudsRoot_->addChildNode(puff);
    }

    // 16.
    root->addChildNode(cloudsRoot_);

    // The plan's nodes and the camera from above, only for a view of a plan.
    if (plan_) {
        // The handles are passed as galley, bed, water gauge, solar rack and shell, which is not
        // the table's order. They are the same nodes the scene already shows, not copies.
        planNodes_ = std::make_unique<plan_scene::PlanSceneNodes>(
            plan_scene::PlanSceneNodes::Models{loaded[1], murphyBedPivot_, waterGaugeNode_, loaded[2], loaded[0]},
            planMarks_ ? plan_scene::PlanSceneNodes::Marks::shown : plan_scene::PlanSceneNodes::Marks::leftOut);
        vanChassisRoot_->addChildNode(planNodes_->root());
        // A copy of the main camera, so that changing its angle and clip distances leaves the main
        // one alone. It has no useful position until frameTopCamera runs.
        auto top = std::make_shared<Camera>(*camera);
        // Narrow, from high up: close to a plan drawing, walls barely lean.
        top->fieldOfViewDeg = 18;
        topCamera_ = SceneNode::make("top view camera");
        topCamera_->camera = top;
        root->addChildNode(topCamera_);
    }

    // 17.
    syncVisuals();
}

// ============================================================================
// [SECTION] Per-frame sync
// ============================================================================

void TrailwickSceneView::Coordinator::syncVisuals() {
    // The sag is drawn 2.8 times its size, so 0.05 m lowers the body by 0.14.
    const float sag = store_.loadPhysics().smoothedSagMeters;
    // The lean is measured from an even split: 60 percent on the rear gives 10, a pitch of -0.045
    // radians or about 2.6 degrees, and 50 percent gives none.
    const float bias = static_cast<float>(store_.rearAxlePercent() - 50);
    vanChassisRoot_->position = {0, -2.8f * sag, 0};
    vanChassisRoot_->eulerAngles = {-0.0045f * bias, 0, 0};
    // At angle 0 the bed stands upright. The minus sign swings it towards +x, so a quarter turn
    // lays its top edge 1.56 out from the hinge.
    murphyBedPivot_->eulerAngles = {0, 0, -store_.murphyBedSpring().angleRad};
    // 45 gallons gives full height and 22.5 gives half. Below 5.4 gallons the floor of 0.12 holds,
    // so an empty tank still shows a thin block instead of a flat one.
    waterGaugeNode_->scale = {1, std::max(static_cast<float>(store_.waterTankGallons() / 45.0), 0.12f), 1};
    const bool cloudy = store_.solarCloudCover();
    cloudsRoot_->isHidden = !cloudy;
    // The clouds drift up to 0.95 to each side, with one full swing in about 14 seconds of
    // simulated time.
    cloudsRoot_->position = {std::sin(store_.simTime() * 0.45f) * 0.95f, 0, 0};
    sunLight_->intensity = cloudy ? 640.0f : 1180.0f;
    // Has to come last, because the plan may hide the clouds and place the models over what was
    // just set.
    syncPlan();
}

void TrailwickSceneView::Coordinator::renderer(SceneView&, double updateAtTime) {
    // Render thread: touch nothing here, only hand the frame to the main queue.
    std::weak_ptr<Coordinator> weak = weak_from_this();
    // The weak pointer is locked when the task runs, so a frame still waiting when the coordinator
    // goes away is dropped.
    queue_.post([weak, updateAtTime] {
        if (auto self = weak.lock()) self->stepFrame(updateAtTime);
    });
}

void TrailwickSceneView::Coordinator::stepFrame(double time) {
    // The first frame has no earlier one to measure from, which lastTime_ == 0 stands for, and
    // takes a sixtieth of a second.
    float dt = 1.0f / 60.0f;
    if (lastTime_ != 0) {
        double difference = time - lastTime_;
        // The upper bound first, so a NaN difference takes the longest step.
        if (!(difference <= 0.033)) difference = 0.033;
        // Steps stay between 4 and 33 ms. A half-second stall therefore advances the simulation by
        // 0.033 s instead of making it jump, and a time that stands still or runs backwards still
        // gives 0.004 s.
        if (difference < 0.004) difference = 0.004;
        dt = static_cast<float>(difference);
    }
    lastTime_ = time;
    // Stepped before syncing, so the nodes show the state this frame has reached.
    store_.step(dt);
    syncVisuals();
}

// ============================================================================
// [SECTION] Plan mode: what is drawn and the camera
// ============================================================================

void TrailwickSceneView::Coordinator::syncPlan() {
    // The plan nodes are made only when there is a plan, so past this test plan_ is not null.
    if (!planNodes_) return;
    const bool changed = planNodes_->update(plan_);
    // Every time: the store's per-frame values have just been set on the models.
    planNodes_->placeModels();
    const bool top = plan_->planMode() && plan_->topView();
    // The framing depends on the plan's van profile, so it is worked out again when the nodes
    // report a change and not on each frame.
    if (top && changed) frameTopCamera();
    // Nothing above the van between the camera and the cargo area.
    if (top) cloudsRoot_->isHidden = true;
    // Acts on the switch alone. Resetting the camera control on each frame would undo the user's
    // orbiting as it happens.
    if (top != topViewShown_ && view_) {
        topViewShown_ = top;
        view_->pointOfView = top ? topCamera_ : sceneCamera_;
        // The orbit starts again from the camera now in use.
        view_->cameraControl().reset();
    }
    if (changed && view_) view_->setNeedsDisplay();
}

// Places the top camera straight above the van, at the height where its length fits beside the
// side panel. For cargoToM = 4.1 the length is 6.0, the shown width 6.9 / 0.68 or about 10.15, and
// the height about 22.7.
void TrailwickSceneView::Coordinator::frameTopCamera() {
    const plan::VanProfile& van = plan_->plan().profile;
    constexpr double kHoodM = 1.6;  // the body ahead of the front axle
    // The proportions of the window's minimum size. The field of view is treated as vertical, so a
    // wider window shows more ground at the sides and the van still fits.
    constexpr float kAspect = 960.0f / 680.0f;
    // The side panel covers the window's leading third: the van is framed
    // in the rest, with a margin.
    constexpr float kCovered = 0.32f;
    const double length = van.cargoToM + kHoodM + 0.3;
    const float shown = static_cast<float>(length) * 1.15f / (1 - kCovered);
    // The tangent of half the angle is the half-height seen at distance 1; times the aspect it
    // gives the half-width, from which the height follows.
    const float half = std::tan(glm::radians(topCamera_->camera->fieldOfViewDeg) / 2);
    const float height = shown / 2 / (half * kAspect);
    const Float3 centre = plan_scene::toScene({(van.cargoToM - kHoodM) / 2, 0, 0});
    // Screen right is rearward (scene +z), the sliding-door side up.
    const Float3 eye = {centre.x, centre.y + height, centre.z - shown * (kCovered / 2)};
    topCamera_->position = eye;
    // Looking straight down, the usual upward y axis would be parallel to the view and could not
    // fix its turn, so x is given as up.
    topCamera_->look({eye.x, centre.y, eye.z}, {1, 0, 0});
    // The clip range reaches from 6 above the centre's level to 4 below it, which keeps the depth
    // range short for so distant a camera. Anything higher than that is cut off, and the near
    // distance is held at 0.1 or more.
    topCamera_->camera->zNear = std::max(0.1f, height - 6);
    topCamera_->camera->zFar = height + 4;
}

// ============================================================================
// [SECTION] Plan mode: the pointer's hands
// ============================================================================

std::optional<plan_scene::Ray> TrailwickSceneView::Coordinator::planRayAt(Float2 pixel, Float2 viewPixels) const {
    // Without a view, a camera or a real size there is no ray; the size test also prevents a
    // division by zero below.
    if (!view_ || !view_->pointOfView || !view_->pointOfView->camera || viewPixels.x <= 0 || viewPixels.y <= 0) {
        return std::nullopt;
    }
    // Once the user has orbited, the control's transform is what the screen shows, so it takes
    // precedence over the camera node's own.
    const auto user = view_->cameraControl().cameraTransform();
    const orvane::Float4x4 eye = user ? *user : view_->pointOfView->worldTransform();
    const float half = std::tan(glm::radians(view_->pointOfView->camera->fieldOfViewDeg) / 2);
    // Pixels are mapped to -1 to 1 with y turned over, as they count downwards. In a 1000 by 500
    // view, pixel (750, 125) gives (0.5, 0.5); at 46 degrees the direction before the camera's
    // turn is about (0.42, 0.21, -1).
    const float ndcX = 2 * pixel.x / viewPixels.x - 1;
    const float ndcY = 1 - 2 * pixel.y / viewPixels.y;
    const Float3 along = {ndcX * half * viewPixels.x / viewPixels.y, ndcY * half, -1};
    // Into the van body's own frame, which sinks and pitches with its load.
    const orvane::Float4x4 toBody = glm::inverse(vanChassisRoot_->worldTransform());
    // The fourth column of the camera's matrix is its position.
    const orvane::Float4 origin = toBody * eye[3];
    // The zero as fourth component leaves out the translation, since a direction turns but does
    // not shift. The result is not normalised here.
    const orvane::Float4 direction = toBody * (eye * orvane::Float4(along, 0));
    return plan_scene::Ray{plan_scene::toPlan(Float3(origin)), plan_scene::directionToPlan(Float3(direction))};
}

bool TrailwickSceneView::Coordinator::pointer(const orvane::platform::ui::PointerEvent& event, Float2 pixel,
                                              Float2 viewPixels) {
    if (!tool_) return false;
    using Kind = orvane::platform::ui::PointerEvent::Kind;
    // Scrolling is reported as not taken and does not reach the tool. The scroll case in the
    // switch is there for completeness.
    if (event.kind == Kind::scroll) return false;
    // The ray may be empty, so the tool is also told of events for which no ray could be found.
    const plan_scene::PlanPointerTool::Pointer p{pixel, planRayAt(pixel, viewPixels), event.button, event.alt};
    bool taken = false;
    switch (event.kind) {
        case Kind::down:
            taken = tool_->down(p);
            break;
        case Kind::move:
            taken = tool_->move(p);
            break;
        case Kind::up:
            taken = tool_->up(p);
            break;
        case Kind::scroll:
            break;
    }
    // What the pointer changed is drawn in this frame, with the figures it moved.
    syncPlan();
    // Tells the host whether the tool used the event; the sync above runs either way.
    return taken;
}

// Leaving and cancelling carry no ray, as no position is needed to withdraw what is being dragged.
// The other two also pass the payload and the Alt state.
void TrailwickSceneView::Coordinator::drag(const orvane::platform::ui::SceneDrag& drag, Float2 pixel,
                                           Float2 viewPixels) {
    if (!tool_) return;
    using Kind = orvane::platform::ui::SceneDrag::Kind;
    switch (drag.kind) {
        case Kind::over:
            tool_->dragOver(drag.payload, planRayAt(pixel, viewPixels), drag.alt);
            break;
        case Kind::out:
            tool_->dragOut();
            break;
        case Kind::drop:
            tool_->drop(drag.payload, planRayAt(pixel, viewPixels), drag.alt);
            break;
        case Kind::cancel:
            tool_->cancelDrag();
            break;
    }
    syncPlan();
}

std::string TrailwickSceneView::Coordinator::hoverLabel() const { return tool_ ? tool_->hoverLabel() : std::string(); }

}  // namespace trailwick
