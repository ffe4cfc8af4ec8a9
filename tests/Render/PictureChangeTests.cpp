// Whether a scene would draw a different picture from the one last drawn.
// Every kind of edit a picture shows must ask for a frame; a scene that only
// settles by less than a pixel must not. No GL: only the gather is compared.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

#include "Platform/Render/PictureChange.h"
#include "tests/Render/RenderTestScenes.h"

using namespace orvane;
using namespace orvane::platform;
using namespace orvane::platform::testing;

namespace {

// The size matters to the drift test, since motion is measured in pixels of this frame.
constexpr int kWidth = 960, kHeight = 680;

// A camera, a shadow-casting sun, a fill light and two boxes, one of them
// (the bed) under a pivot, as in the van scene.
struct Fixture {
    Scene scene;
    NodeHandle camera, sun, fill, ground, pivot, bed;
    // These values belong to the view and not to the scene, so the gather cannot supply them and
    // inputs() passes them separately.
    Float4 viewBackground{0.14f, 0.24f, 0.36f, 1};
    int width = kWidth, height = kHeight, samples = 4;
    PictureChange change;

    Fixture() {
        camera = addCamera(scene, {7.4f, 4.3f, 7.2f}, {-0.1f, 1.35f, 0}, 46);
        camera->camera->zNear = 0.1f;
        camera->camera->zFar = 140;
        sun = addLight(scene, LightType::directional, 720, {7, 11, 6}, true);
        fill = addLight(scene, LightType::omni, 75, {0.4f, 2.0f, -0.3f});
        ground = addBox(scene, {14, 0.16f, 14}, {0, -0.08f, 0}, {0.46f, 0.42f, 0.36f, 1});
        pivot = SceneNode::make();
        pivot->position = {-0.84f, 1.05f, 1.32f};
        scene.rootNode()->addChildNode(pivot);
        bed = addBox(scene, {0.08f, 1.56f, 1.72f}, {0, 0.78f, 0}, {0.44f, 0.28f, 0.15f, 1});
        // addBox hangs the bed under the root first; this call gives it the pivot as parent. Its
        // position is then read from the pivot, which puts its centre at (−0.84, 1.83, 1.32), with
        // its lower edge at the pivot's height.
        pivot->addChildNode(bed);
    }

    // Gathers afresh on each call so that edits made since the last one are seen. The inputs point
    // at this local gather, so they are valid only until the call returns.
    bool differsNow() {
        const FrameGather gather = gatherScene(scene);
        return change.differs(inputs(gather));
    }
    // Stands in for drawing a frame: the scene as it is now becomes the picture that later
    // differsNow() calls are compared with.
    void recordNow() {
        const FrameGather gather = gatherScene(scene);
        change.record(inputs(gather));
    }
    // Looks the material up again on each call, so it follows the bed when its geometry or
    // material list is replaced. The reference is to the live material, and edits through it
    // change the scene in place.
    Material& bedMaterial() { return *bed->geometry->firstMaterial(); }

private:
    PictureInputs inputs(const FrameGather& gather) const {
        PictureInputs in;
        in.gather = &gather;
        // Passing the fixture's camera node as the point of view makes the camera rows edit the
        // camera that is really used, whatever else the scene holds.
        in.camera = chooseCamera(scene, camera.get(), gather);
        in.sceneBackground = scene.backgroundColor;
        in.viewBackground = viewBackground;
        in.width = width;
        in.height = height;
        in.samples = samples;
        return in;
    }
};

TEST(PictureChange, NothingRecordedYetAsksForAFrameAndAStillSceneDoesNot) {
    Fixture f;
    EXPECT_TRUE(f.differsNow());
    f.recordNow();
    EXPECT_FALSE(f.differsNow());
    EXPECT_FALSE(f.differsNow()) << "asking does not change the answer";
    // The scene is untouched since the last record, so a true answer after this can come only from
    // the forgotten picture.
    f.change.reset();
    EXPECT_TRUE(f.differsNow()) << "after a reset the next frame is drawn";
}

TEST(PictureChange, EveryKindOfEditTheScreenShowsAsksForAFrame) {
    struct Row {
        const char* name;
        std::function<void(Fixture&)> edit;
    };
    // Some steps are deliberately tiny: the camera moves by 0.0001 and the lights move or turn by
    // 0.001. They must still ask for a frame, so the pixel tolerance tested further down must not
    // swallow changes to the camera or the lights.
    const Row rows[] = {
        // Nodes.
        {"a node moved", [](Fixture& f) { f.ground->position.x += 0.05f; }},
        {"a node turned", [](Fixture& f) { f.pivot->eulerAngles.z -= 0.02f; }},
        {"a node scaled", [](Fixture& f) { f.bed->scale.y = 0.9f; }},
        {"a node hidden", [](Fixture& f) { f.bed->isHidden = true; }},
        {"a parent hidden", [](Fixture& f) { f.pivot->isHidden = true; }},
        {"a node added",
         [](Fixture& f) {
             addBox(f.scene, {1, 1, 1}, {3, 0.5f, 3}, {1, 0, 0, 1});
         }},
        {"a node removed", [](Fixture& f) { f.bed->removeFromParentNode(); }},
        {"a node given other geometry",
         [](Fixture& f) {
             auto sphere = std::make_shared<SphereGeometry>(0.5f);
             // The sphere takes over the bed's materials, so the shape is the one thing that
             // differs.
             sphere->setMaterials(f.bed->geometry->materials());
             f.bed->geometry = sphere;
         }},
        // Geometry.
        {"a box resized in place",
         [](Fixture& f) {
             // The node keeps the same geometry pointer, so comparing pointers would miss this
             // edit; the change inside the object has to be noticed.
             std::static_pointer_cast<BoxGeometry>(f.bed->geometry)->setSize(0.08f, 1.5f, 1.72f, 0.02f);
         }},
        {"a geometry given another material",
         [](Fixture& f) { f.bed->geometry->setMaterials({makeMaterial(LightingModel::physicallyBased)}); }},
        // Materials, edited in place.
        {"a diffuse colour",
         [](Fixture& f) {
             // Only red changes, from 0.44 to 0.5.
             f.bedMaterial().diffuse.setColor({0.5f, 0.28f, 0.15f, 1});
         }},
        {"a diffuse image",
         [](Fixture& f) {
             auto image = std::make_shared<RgbaImage>();
             // A single opaque red texel is the smallest valid image: 1 · 1 · 4 = 4 bytes.
             image->width = image->height = 1;
             image->rgba = {255, 0, 0, 255};
             f.bedMaterial().diffuse.setImage(image);
         }},
        {"a roughness", [](Fixture& f) { f.bedMaterial().roughness.setNumber(0.3f); }},
        {"a metalness", [](Fixture& f) { f.bedMaterial().metalness.setNumber(1); }},
        {"an emission intensity", [](Fixture& f) { f.bedMaterial().emission.intensity = 0.7f; }},
        {"a multiply colour",
         [](Fixture& f) {
             f.bedMaterial().multiply.setColor({0.9f, 0.9f, 0.9f, 1});
         }},
        {"a normal intensity", [](Fixture& f) { f.bedMaterial().normal.intensity = 0.5f; }},
        {"a lighting model", [](Fixture& f) { f.bedMaterial().lightingModel = LightingModel::lambert; }},
        {"a surface snippet",
         [](Fixture& f) { f.bedMaterial().shaderModifiers[ShaderEntryPoint::surface] = "ovSurface.roughness = 1.0;"; }},
        // Lights.
        {"a light's intensity", [](Fixture& f) { f.sun->light->intensity = 640; }},
        {"a light's colour",
         [](Fixture& f) {
             f.fill->light->color = {1, 0.8f, 0.5f, 1};
         }},
        {"a light's shadow switched off", [](Fixture& f) { f.sun->light->castsShadow = false; }},
        {"a light's shadow softness", [](Fixture& f) { f.sun->light->shadowRadius = 1; }},
        {"a light turned", [](Fixture& f) { f.sun->eulerAngles.y += 0.001f; }},
        {"a light moved", [](Fixture& f) { f.fill->position.y += 0.001f; }},
        {"a light added",
         [](Fixture& f) {
             // An ambient light has no use for a position; the edit is seen through the extra
             // light itself.
             addLight(f.scene, LightType::ambient, 100, {0, 0, 0});
         }},
        // Camera, backgrounds and the target.
        {"the camera moved", [](Fixture& f) { f.camera->position.x += 0.0001f; }},
        {"the camera's field of view", [](Fixture& f) { f.camera->camera->fieldOfViewDeg = 40; }},
        {"the camera's far plane", [](Fixture& f) { f.camera->camera->zFar = 100; }},
        {"the scene's background",
         [](Fixture& f) {
             f.scene.backgroundColor = {0.2f, 0.34f, 0.5f, 1};
         }},
        {"the view's background",
         [](Fixture& f) {
             f.viewBackground = {0, 0, 0, 1};
         }},
        {"the window's size", [](Fixture& f) { f.width = 1280; }},
        {"the sample count", [](Fixture& f) { f.samples = 1; }},
    };
    for (const Row& row : rows) {
        // The edits change shared objects in place, so each row needs a scene of its own.
        Fixture f;
        f.recordNow();
        // Without this check a scene that always reports a difference would pass the row whatever
        // the edit did.
        ASSERT_FALSE(f.differsNow()) << row.name;
        row.edit(f);
        EXPECT_TRUE(f.differsNow()) << row.name;
        // Recording the edited scene must clear the difference; otherwise one edit would keep
        // asking for frames for ever.
        f.recordNow();
        EXPECT_FALSE(f.differsNow()) << row.name << ": drawn once, then still";
    }
}

TEST(PictureChange, SettlingBelowAPixelIsNotDrawnButAddsUpUntilItIs) {
    Fixture f;
    f.recordNow();
    // The bed's hinge about 10 m from the camera: a turn of 1e-4 rad moves
    // the bed's far corner by under 0.02 px.
    f.pivot->eulerAngles.z += 1e-4f;
    EXPECT_FALSE(f.differsNow());
    // The turn moves the bed's top, 1.56 above the hinge, by about 1.56e-4 units. At 10 units and
    // 46° over 680 px a unit covers roughly 80 px, so the motion is about 0.012 px: above zero,
    // yet below the threshold.
    EXPECT_GT(f.change.lastMotionPixels(), 0.0f);
    EXPECT_LT(f.change.lastMotionPixels(), PictureChange::kPixelThreshold);

    // The same small steps, compared with what was drawn, not with the
    // previous frame: they add up to a pixel and are drawn then.
    int steps = 1;
    // Nothing is recorded inside the loop, so each question compares with the picture recorded at
    // the start. The cap ends the loop after about 1 rad of turning if the drift is never
    // reported.
    while (!f.differsNow() && steps < 10000) {
        f.pivot->eulerAngles.z += 1e-4f;
        ++steps;
    }
    EXPECT_LT(steps, 10000) << "a slow drift must be drawn once it adds up";
    // The loop ended on a differsNow() that returned true, and lastMotionPixels() still holds the
    // figure from that call.
    EXPECT_GE(f.change.lastMotionPixels(), PictureChange::kPixelThreshold);
    // A handful of steps must stay silent, or the threshold would be too tight to save any frames.
    EXPECT_GT(steps, 5);
}

}  // namespace
