// The van's own three models: they are what the generator writes, they load
// through our reader, and they fit the places the van scene gives the other
// nodes (floor, bed, water gauge, galley and roof rack positions).

#include <gtest/gtest.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <set>

#include <glm/gtc/matrix_transform.hpp>

#include "Platform/Usd/ModelBounds.h"
#include "Platform/Usd/TriangleMeshGeometry.h"
#include "Platform/Usd/Usdz.h"
#include "tests/Usd/PackageBuilder.h"

namespace {

using namespace orvane;
using namespace orvane::platform;
using orvane::platform::usd::testing::readFile;

const std::string kAssets = std::string(ORVANE_SOURCE_DIR) + "/Trailwick3D/FabAssets/";
const char* const kModels[] = {"fab_tw_sprinter_shell", "fab_tw_galley_pod", "fab_tw_solar_rack"};

std::shared_ptr<Scene> loadModel(const std::string& name, UsdzLoadReport* report = nullptr) {
    std::string error;
    auto scene = loadUsdzScene(std::filesystem::path(kAssets + name + ".usdz"), &error, report);
    EXPECT_TRUE(scene) << name << ": " << error;
    return scene;
}

/// Bounds of the model placed where the van scene puts it.
ModelBounds placedBounds(const Scene& scene, Float3 placement) {
    auto bounds = modelBounds(*scene.rootNode());
    EXPECT_TRUE(bounds);
    return bounds ? ModelBounds{bounds->lower + placement, bounds->upper + placement} : ModelBounds{};
}

TEST(FabAssets, GeneratorReproducesTheCommittedPackages) {
    const auto out = std::filesystem::temp_directory_path() /
                     ("fab-assets-" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()));
    std::filesystem::remove_all(out);
    const std::string command = "python3 '" + std::string(ORVANE_SOURCE_DIR) +
                                "/tools/fabassets/generate_fab_assets.py' '" + out.string() + "' > /dev/null";
    ASSERT_EQ(std::system(command.c_str()), 0);
    for (const char* model : kModels) {
        const auto generated = readFile((out / (std::string(model) + ".usdz")).string());
        EXPECT_FALSE(generated.empty()) << model;
        EXPECT_EQ(generated, readFile(kAssets + model + ".usdz")) << model << " differs from the generator's output";
    }
    std::filesystem::remove_all(out);
}

TEST(FabAssets, PackagesAreTextLayersWithAlignedStoredEntries) {
    for (const char* model : kModels) {
        UsdzLoadReport report;
        ASSERT_TRUE(loadModel(model, &report));
        EXPECT_EQ(report.rootLayerName, std::string(model) + ".usda");
        EXPECT_FALSE(report.rootLayerIsBinary);
        EXPECT_EQ(report.upAxis, "Y");
        EXPECT_EQ(report.metersPerUnit, 1);
        ASSERT_FALSE(report.prims.empty());
        EXPECT_EQ(report.prims.front().path, std::string("/") + model);
        // Every entry's data starts on a 64-byte boundary.
        const auto bytes = readFile(kAssets + model + ".usdz");
        std::size_t at = 0;
        while (at + 30 <= bytes.size() && bytes[at] == 'P' && bytes[at + 1] == 'K' && bytes[at + 2] == 3 && bytes[at + 3] == 4) {
            const std::size_t nameLength = bytes[at + 26] | bytes[at + 27] << 8;
            const std::size_t extraLength = bytes[at + 28] | bytes[at + 29] << 8;
            const std::size_t size = bytes[at + 22] | bytes[at + 23] << 8 | bytes[at + 24] << 16 | bytes[at + 25] << 24;
            const std::size_t data = at + 30 + nameLength + extraLength;
            EXPECT_EQ(data % 64, 0u) << model;
            at = data + size;
        }
    }
}

TEST(FabAssets, ShellIsAHighRoofVanOnFourWheels) {
    auto shell = loadModel("fab_tw_sprinter_shell");
    ASSERT_TRUE(shell);
    const ModelBounds b = placedBounds(*shell, {0, 0, 0});
    EXPECT_NEAR(b.lower.y, 0, 1e-4f) << "tyres stand on the ground";
    // A high-roof van of this length stands 2.75–2.85 m tall.
    EXPECT_NEAR(b.upper.y, 2.84f, 1e-3f) << "high roof";
    EXPECT_GT(b.upper.z - b.lower.z, 6.6f) << "170-inch wheelbase body length";
    EXPECT_LT(b.upper.z - b.lower.z, 7.4f);
    EXPECT_NEAR(b.upper.x - b.lower.x, 2.14f, 0.05f) << "body with mirrors";

    NodeHandle wheels = shell->rootNode()->descendantNode("Wheels");
    ASSERT_TRUE(wheels);
    ASSERT_EQ(wheels->childNodes().size(), 4u);
    const float wheelbase = wheels->childNodes()[2]->position.z - wheels->childNodes()[0]->position.z;
    EXPECT_NEAR(wheelbase, 170 * 0.0254f, 1e-3f);
    for (const auto& wheel : wheels->childNodes()) {
        EXPECT_NEAR(wheel->position.y, 0.37f, 1e-4f) << wheel->name;
        ASSERT_EQ(wheel->childNodes().size(), 2u) << wheel->name;
    }
    // Glass is see-through, lamps glow.
    std::set<std::string> translucent, emissive;
    shell->rootNode()->forEachInSubtree([&](const NodeHandle& node) {
        if (!node->geometry) return;
        const Material& m = *node->geometry->firstMaterial();
        if (m.diffuse.color() && m.diffuse.color()->a < 1) translucent.insert(m.name);
        if (m.emission.color() && glm::length(Float3(*m.emission.color())) > 0) emissive.insert(m.name);
    });
    EXPECT_EQ(translucent, std::set<std::string>{"TintedGlass"});
    EXPECT_EQ(emissive, (std::set<std::string>{"HeadLamp", "TailLamp"}));
}

TEST(FabAssets, InteriorNodesSitInsideTheShellAndTheRackOnTheRoof) {
    auto shell = loadModel("fab_tw_sprinter_shell");
    auto galley = loadModel("fab_tw_galley_pod");
    auto rack = loadModel("fab_tw_solar_rack");
    ASSERT_TRUE(shell && galley && rack);
    const ModelBounds van = placedBounds(*shell, {0, 0, 0});

    // The galley stands on the cargo floor (y 0.62) against the far wall,
    // clear of the bed, which swings down from the pivot at z 1.32 ± 0.86.
    const ModelBounds g = placedBounds(*galley, {-0.56f, 0.62f, -0.45f});
    EXPECT_NEAR(g.lower.y, 0.62f, 1e-4f);
    EXPECT_GT(g.lower.x, -0.95f);
    EXPECT_LT(g.upper.z, 1.32f - 0.86f);
    EXPECT_GT(g.lower.z, -1.90f) << "behind the cab bulkhead";

    // Rack feet on the roof, panels within the roof's outline.
    const ModelBounds r = placedBounds(*rack, {-0.08f, 2.54f, 0.1f});
    EXPECT_NEAR(r.lower.y, van.upper.y, 1e-3f);
    EXPECT_GT(r.lower.x, van.lower.x);
    EXPECT_LT(r.upper.x, van.upper.x);
    EXPECT_GT(r.lower.z, -1.90f);
    EXPECT_LT(r.upper.z, 2.45f);

    // Two panels, each with the cell texture from inside the package.
    int panels = 0;
    rack->rootNode()->forEachInSubtree([&](const NodeHandle& node) {
        if (node->name.rfind("Panel", 0) != 0 || node->name == "PanelFrames") return;
        ++panels;
        ASSERT_TRUE(node->geometry);
        const Material& cells = *node->geometry->firstMaterial();
        ASSERT_NE(cells.diffuse.image(), nullptr) << node->name;
        EXPECT_EQ((*cells.diffuse.image())->width, 144);
        EXPECT_EQ((*cells.diffuse.image())->height, 240);
    });
    EXPECT_EQ(panels, 2);
}

TEST(FabAssets, TheBedStandsInsideTheShellStowedAndSwungDown) {
    // The van scene hangs the bed on a hinge at (-0.84, 1.05, 1.32): a frame
    // 0.08 x 1.56 x 1.72 centred 0.78 above the hinge and a mattress
    // 0.14 x 1.46 x 1.62 beside it; upright (stowed) at angle 0, swung down
    // about z by up to 1.06 x 1.54 rad. No part of the shell may be where
    // the bed is, at any angle of its swing.
    auto shell = loadModel("fab_tw_sprinter_shell");
    ASSERT_TRUE(shell);
    std::vector<ModelBounds> shellPieces;  // each triangle's box
    shell->rootNode()->forEachInSubtree([&](const NodeHandle& node) {
        auto* mesh = dynamic_cast<const TriangleMeshGeometry*>(node->geometry.get());
        if (!mesh) return;
        const Float4x4 world = node->worldTransform();
        const auto& m = mesh->mesh();
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            ModelBounds box{Float3(1e9f), Float3(-1e9f)};
            for (std::size_t k = 0; k < 3; ++k) {
                const Float3 p(world * Float4(m.positions[m.indices[i + k]], 1));
                box.lower = glm::min(box.lower, p);
                box.upper = glm::max(box.upper, p);
            }
            shellPieces.push_back(box);
        }
    });
    ASSERT_FALSE(shellPieces.empty());

    struct Part {
        const char* name;
        Float3 size, centre;  // in the hinge's frame
    };
    const Part parts[] = {{"frame", {0.08f, 1.56f, 1.72f}, {0, 0.78f, 0}},
                          {"mattress", {0.14f, 1.46f, 1.62f}, {0.09f, 0.78f, 0}}};
    const Float3 hinge(-0.84f, 1.05f, 1.32f);
    auto placed = [&](const Part& part, float angleRad) {
        // The scene turns the hinge by -angle about z.
        const Float4x4 turn = glm::rotate(glm::translate(Float4x4(1), hinge), -angleRad, Float3(0, 0, 1));
        ModelBounds box{Float3(1e9f), Float3(-1e9f)};
        for (int corner = 0; corner < 8; ++corner) {
            const Float3 local = part.centre + part.size * 0.5f *
                                                   Float3((corner & 1) ? 1 : -1, (corner & 2) ? 1 : -1, (corner & 4) ? 1 : -1);
            const Float3 p(turn * Float4(local, 1));
            box.lower = glm::min(box.lower, p);
            box.upper = glm::max(box.upper, p);
        }
        return box;
    };
    auto overlaps = [](const ModelBounds& a, const ModelBounds& b) {
        return glm::all(glm::lessThan(a.lower, b.upper)) && glm::all(glm::lessThan(b.lower, a.upper));
    };
    const float swing = 1.54f * 1.06f;
    for (int step = 0; step <= 24; ++step) {
        const float angle = swing * static_cast<float>(step) / 24;
        for (const Part& part : parts) {
            const ModelBounds bed = placed(part, angle);
            int hits = 0;
            for (const auto& piece : shellPieces) hits += overlaps(bed, piece);
            EXPECT_EQ(hits, 0) << part.name << " at " << angle << " rad meets the shell";
        }
    }
    // Stowed, the top of the frame (2.61 m) stays under the ceiling with room to spare.
    const ModelBounds stowed = placed(parts[0], 0);
    float ceiling = 1e9f;
    for (const auto& piece : shellPieces) {
        const bool above = piece.lower.y >= stowed.upper.y && piece.lower.x < stowed.upper.x &&
                           piece.upper.x > stowed.lower.x && piece.lower.z < stowed.upper.z && piece.upper.z > stowed.lower.z;
        if (above) ceiling = std::min(ceiling, piece.lower.y);
    }
    EXPECT_GT(ceiling - stowed.upper.y, 0.04f);
    EXPECT_LT(ceiling, 2.84f);
}

TEST(FabAssets, TheNearSideIsOpenSoTheInteriorShows) {
    // A ray from the default camera to the bed, the galley and the water
    // gauge meets no triangle of the shell.
    auto shell = loadModel("fab_tw_sprinter_shell");
    ASSERT_TRUE(shell);
    std::vector<std::array<Float3, 3>> triangles;
    shell->rootNode()->forEachInSubtree([&](const NodeHandle& node) {
        auto* mesh = dynamic_cast<const TriangleMeshGeometry*>(node->geometry.get());
        if (!mesh) return;
        const Float4x4 world = node->worldTransform();
        const auto& m = mesh->mesh();
        for (std::size_t i = 0; i + 2 < m.indices.size(); i += 3) {
            std::array<Float3, 3> t;
            for (int k = 0; k < 3; ++k) t[static_cast<std::size_t>(k)] = Float3(world * Float4(m.positions[m.indices[i + static_cast<std::size_t>(k)]], 1));
            triangles.push_back(t);
        }
    });
    const Float3 camera(7.4f, 4.3f, 7.2f);
    auto blocked = [&](Float3 target) {
        const Float3 d = target - camera;
        for (const auto& t : triangles) {
            // Möller–Trumbore, hits strictly between camera and target.
            const Float3 e1 = t[1] - t[0], e2 = t[2] - t[0];
            const Float3 p = glm::cross(d, e2);
            const float det = glm::dot(e1, p);
            if (std::abs(det) < 1e-9f) continue;
            const Float3 s = camera - t[0];
            const float u = glm::dot(s, p) / det;
            const Float3 q = glm::cross(s, e1);
            const float v = glm::dot(d, q) / det;
            const float along = glm::dot(e2, q) / det;
            if (u >= 0 && v >= 0 && u + v <= 1 && along > 0 && along < 0.98f) return true;
        }
        return false;
    };
    const std::pair<const char*, Float3> targets[] = {
        {"bed pivot", {-0.84f, 1.2f, 1.32f}},   {"bed", {-0.7f, 1.5f, 1.32f}},
        {"galley counter", {-0.4f, 1.52f, -0.45f}}, {"water gauge", {0.55f, 0.84f, 1.58f}},
    };
    for (const auto& [what, target] : targets) EXPECT_FALSE(blocked(target)) << what;
}

}  // namespace
