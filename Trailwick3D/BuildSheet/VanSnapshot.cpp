#include "Trailwick3D/BuildSheet/VanSnapshot.h"

#include <memory>

#include "Platform/Core/MainQueue.h"
#include "Platform/Render/EglHeadlessContext.h"
#include "Platform/Render/SceneView.h"

namespace trailwick {

std::optional<orvane::platform::RgbaImage> renderVanSnapshot(TrailwickStore& store, int width, int height,
                                                             std::string& error, SceneResources resources) {
    auto context = orvane::platform::EglHeadlessContext::create(&error);
    if (!context) return std::nullopt;

    // The frame callback posts the store's step to this queue, which is never
    // drained: the sheet shows the build as it stands, and its figures were
    // read from the same untouched store.
    orvane::platform::MainQueue unsteppedQueue;
    TrailwickSceneView sceneView(store);
    TrailwickSceneView::Context viewContext{sceneView.makeCoordinator(std::move(resources), unsteppedQueue)};
    std::unique_ptr<orvane::platform::SceneView> view = sceneView.makeSCNView(viewContext);
    view->allowsCameraControl = false;  // the scene camera, never an orbit

    std::optional<orvane::platform::RgbaImage> image;
    if (view->drawFrame(0.0, width, height)) {
        image = view->snapshot();
        if (image->empty()) image.reset();
    }
    if (!image) error = "the van scene could not be drawn on " + context->rendererName();
    view.reset();  // its GPU objects go while the context is current
    return image;
}

}  // namespace trailwick
