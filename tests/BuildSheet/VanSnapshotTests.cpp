// The van for the build sheet: rendered headless from the scene camera, and
// the store it shows is left exactly as it was.

#include <gtest/gtest.h>

#include <cmath>

#include "Trailwick3D/BuildSheet/VanSnapshot.h"

using trailwick::SceneResources;
using trailwick::TrailwickStore;

namespace {

double lumaStdev(const orvane::platform::RgbaImage& image) {
    double sum = 0, squares = 0;
    const auto n = static_cast<double>(image.width * image.height);
    for (std::size_t i = 0; i < image.rgba.size(); i += 4) {
        const double l = 0.299 * image.rgba[i] + 0.587 * image.rgba[i + 1] + 0.114 * image.rgba[i + 2];
        sum += l;
        squares += l * l;
    }
    const double mean = sum / n;
    return std::sqrt(std::max(0.0, squares / n - mean * mean));
}

}  // namespace

TEST(VanSnapshot, RendersTheSceneAndLeavesTheStoreUnstepped) {
    TrailwickStore store;
    store.setSolarCloudCover(true);
    const float simTime = store.simTime();
    const auto sag = store.loadPhysics().smoothedSagMeters;
    const auto banner = store.statusBanner();
    std::string error;
    const auto image = trailwick::renderVanSnapshot(store, 320, 144, error, SceneResources{"/nonexistent", {}});
    ASSERT_TRUE(image) << error;
    EXPECT_EQ(image->width, 320);
    EXPECT_EQ(image->height, 144);
    EXPECT_GT(lumaStdev(*image), 10) << "a frame with a scene in it, not a flat fill";
    // The scene background (0.2, 0.34, 0.5) along the top row: the scene camera, not an orbit.
    EXPECT_NEAR(image->rgba[0], 51, 2);
    EXPECT_NEAR(image->rgba[1], 87, 2);
    EXPECT_NEAR(image->rgba[2], 128, 2);
    EXPECT_EQ(store.simTime(), simTime);
    EXPECT_EQ(store.loadPhysics().smoothedSagMeters, sag);
    EXPECT_EQ(store.statusBanner(), banner);
}
