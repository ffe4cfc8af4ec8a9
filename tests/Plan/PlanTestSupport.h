#pragma once
// What the plan's tests share: the shipped data read from the source tree,
// a plain van for hand-worked levers, and a temporary folder per test.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "Trailwick3D/Plan/DefaultPlan.h"
#include "Trailwick3D/Plan/PlanResources.h"

namespace plan_test {

using namespace trailwick::plan;

inline PlanResources sourceResources() {
    PlanResources r;
    r.partsDirectory = std::filesystem::path(ORVANE_SOURCE_DIR) / "Trailwick3D/Plan/parts";
    r.profilesDirectory = std::filesystem::path(ORVANE_SOURCE_DIR) / "Trailwick3D/Plan/profiles";
    r.wiringDirectory = std::filesystem::path(ORVANE_SOURCE_DIR) / "Trailwick3D/Plan/wiring";
    return r;
}

inline const PartsCatalog& shippedCatalog() {
    static const PartsCatalog catalog = [] {
        std::vector<std::string> problems;
        PartsCatalog c = sourceResources().loadCatalog(problems);
        EXPECT_TRUE(problems.empty()) << problems.front();
        return c;
    }();
    return catalog;
}

inline VanProfile shippedProfile(const std::string& id) {
    std::string error;
    auto p = sourceResources().loadProfile(id, error);
    EXPECT_TRUE(p) << error;
    return p ? *p : VanProfile{};
}

inline BuildPlan defaultPlan() {
    std::string error;
    auto plan = makeDefaultPlan(shippedProfile(std::string(kDefaultProfileId)), shippedCatalog(), error);
    EXPECT_TRUE(plan) << error;
    return plan ? *plan : BuildPlan{};
}

/// A van with a 4 m wheelbase, 2 m tracks, no curb weight and ratings that
/// nothing reaches, a cargo box from the front axle to 6 m.
inline VanProfile leverVan() {
    VanProfile v;
    v.id = "lever";
    v.name = "Lever van";
    v.wheelbaseM = 4;
    v.frontTrackM = 2;
    v.rearTrackM = 2;
    v.cargoFromM = 0;
    v.cargoToM = 6;
    v.cargoWidthM = 2;
    v.cargoHeightM = 2;
    v.floorHeightM = 0.5;
    v.frontAxleRatingKg = v.rearAxleRatingKg = 10000;
    v.grossRatingKg = 20000;
    v.tyreRatingKg = 10000;
    v.zones = {{Zone::cargo, {{0, -1, 0}, {6, 1, 2}}}, {Zone::roof, {{0, -1, 2.1}, {6, 1, 2.6}}}};
    return v;
}

/// A point mass of `kg` (no size) at `at`.
inline PlacedPart mass(double kg, Vec3 at, std::string name = "mass") {
    PlacedPart p;
    p.partId = name;
    p.spec.id = name;
    p.spec.name = name;
    p.spec.dryMassKg = kg;
    p.positionM = at;
    return p;
}

inline BuildPlan leverPlan(std::vector<PlacedPart> parts) {
    BuildPlan plan;
    plan.profile = leverVan();
    plan.settings.fixingsAllowance01 = 0;
    plan.parts = std::move(parts);
    return plan;
}

/// A folder of its own under the system's temporary folder, removed after.
class TemporaryFolder {
 public:
    TemporaryFolder() {
        std::string pattern = (std::filesystem::temp_directory_path() / "plan-test-XXXXXX").string();
        if (::mkdtemp(pattern.data())) path_ = pattern;
    }
    ~TemporaryFolder() {
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    TemporaryFolder(const TemporaryFolder&) = delete;
    TemporaryFolder& operator=(const TemporaryFolder&) = delete;
    const std::filesystem::path& path() const { return path_; }

 private:
    std::filesystem::path path_;
};

}  // namespace plan_test
