#include "Trailwick3D/PlanScene/PlanVanBody.h"

#include <algorithm>
#include <utility>

#include "Trailwick3D/PlanScene/PlanSceneFrame.h"

namespace trailwick::plan_scene {

using orvane::Float3;
using orvane::Float4;
using orvane::platform::BoxGeometry;
using orvane::platform::LightingModel;
using orvane::platform::makeMaterial;
using orvane::platform::MaterialHandle;
using orvane::platform::NodeHandle;
using orvane::platform::SceneNode;
using orvane::platform::SphereGeometry;
using plan::Box3;
using plan::Vec3;

namespace {

// Metres, like the profile's figures. These thicknesses are added outside the cargo space, so the
// room inside keeps the profile's own length, width and height.
constexpr double kWallM = 0.04;
constexpr double kRoofM = 0.06;
constexpr double kFloorM = 0.05;
constexpr double kCabLengthM = 0.95;   // ahead of the front axle to the bulkhead's front
constexpr double kHoodLengthM = 0.6;
constexpr double kWheelRadiusM = 0.36;
constexpr double kTrimM = 0.03;

MaterialHandle pbr(Float4 colour, float roughness, float metalness = 0) {
    auto m = makeMaterial(LightingModel::physicallyBased);
    m->diffuse.setColor(colour);
    m->roughness.setNumber(roughness);
    m->metalness.setNumber(metalness);
    return m;
}

// Takes two opposite corners in plan coordinates. The absolute difference keeps the size positive
// even if the conversion turns an axis round, and the node sits at the midpoint because the box is
// centred on its node.
NodeHandle slab(const Box3& box, const MaterialHandle& material, float chamfer = 0.01f) {
    const Float3 lo = toScene(box.min), hi = toScene(box.max);
    const Float3 size = glm::abs(hi - lo);
    auto geometry = std::make_shared<BoxGeometry>(size.x, size.y, size.z, chamfer);
    geometry->setMaterials({material});
    NodeHandle node = SceneNode::make("plan van panel");
    node->geometry = std::move(geometry);
    node->position = (lo + hi) * 0.5f;
    return node;
}

}  // namespace

PlanVanBody::PlanVanBody(plan::VanProfile profile) : profile_(std::move(profile)) {
    // Read the member from here on: the parameter has been moved from.
    const plan::VanProfile& v = profile_;
    const auto paint = pbr({0.9f, 0.86f, 0.76f, 1}, 0.45f, 0.1f);
    const auto lining = pbr({0.78f, 0.6f, 0.4f, 1}, 0.8f);
    const auto floor = pbr({0.38f, 0.31f, 0.24f, 1}, 0.85f);
    const auto under = pbr({0.1f, 0.1f, 0.11f, 1}, 0.7f);
    const auto tyre = pbr({0.07f, 0.07f, 0.08f, 1}, 0.9f);
    const auto trim = pbr({0.95f, 0.55f, 0.15f, 1}, 0.5f);
    const auto glass = pbr({0.25f, 0.35f, 0.45f, 0.7f}, 0.1f, 0.2f);

    // w is half the cargo width, so the inner faces of the sides lie at -w and w.
    const double w = v.cargoWidthM / 2, from = v.cargoFromM, to = v.cargoToM, h = v.cargoHeightM;
    // Where the wheels' tops and the body's underside are: the floor stands
    // on the profile's floor height above the ground.
    const double ground = -v.floorHeightM;
    root_->addChildNode(slab({{from, -w, -kFloorM}, {to, w, 0}}, floor));
    // The far wall, at -w. No wall is built at w, which is the side left open to look in.
    upper_->addChildNode(slab({{from, -w - kWallM, 0}, {to, -w, h}}, lining));
    upper_->addChildNode(slab({{from - kWallM, -w - kWallM, 0}, {from, w, h}}, lining));
    upper_->addChildNode(slab({{from - kWallM, -w - kWallM, h}, {to + kWallM, w + kWallM, h + kRoofM}}, paint));
    root_->addChildNode(upper_);

    // The rear wall, round each opening that reaches the rear.
    std::vector<std::pair<double, double>> gaps;  // across the van
    // The top of the tallest rear opening, at most the cargo height; the panel above the openings
    // starts here.
    double gapTop = 0;
    for (const plan::DoorOpening& door : v.doors) {
        // A door counts as a rear one when its opening ends within 5 cm of the cargo area's end.
        // The door frames below use the same test, so the two must change together.
        if (door.clearM.max.x < to - 0.05) continue;
        gaps.emplace_back(std::max(door.clearM.min.y, -w), std::min(door.clearM.max.y, w));
        gapTop = std::max(gapTop, std::min(door.clearM.max.z, h));
    }
    // The sweep below goes across the van from -w to w and needs the gaps in that order.
    std::sort(gaps.begin(), gaps.end());
    // Fills the rear wall between the gaps, starting at the far wall's outer face. With w = 0.9
    // and one gap from -0.7 to 0.7, it makes panels from -0.94 to -0.7 and from 0.7 to 0.9.
    double at = -w - kWallM;
    for (const auto& [lo, hi] : gaps) {
        if (lo > at) upper_->addChildNode(slab({{to, at, 0}, {to + kWallM, lo, h}}, paint));
        // The maximum keeps the sweep from stepping back when gaps overlap.
        at = std::max(at, hi);
    }
    if (at < w) upper_->addChildNode(slab({{to, at, 0}, {to + kWallM, w, h}}, paint));
    if (!gaps.empty() && gapTop < h) {
        upper_->addChildNode(slab({{to, gaps.front().first, gapTop}, {to + kWallM, gaps.back().second, h}}, paint));
    }

    // The underbody, the cab and its hood.
    root_->addChildNode(slab({{-kCabLengthM, -w - kWallM, ground + kWheelRadiusM * 1.1}, {to + kWallM, w + kWallM, -kFloorM}},
                             under));
    // Low enough to stay under the cargo roof: a height of 1.9 gives 1.368, while 2.2 would give
    // 1.584 and is held to 1.45.
    const double cabTop = std::min(h * 0.72, 1.45);
    upper_->addChildNode(slab({{-kCabLengthM, -w - kWallM, -kFloorM}, {from - kWallM, w + kWallM, cabTop}}, paint, 0.06f));
    upper_->addChildNode(
        slab({{-kCabLengthM - kHoodLengthM, -w, -kFloorM}, {-kCabLengthM, w, cabTop * 0.45}}, paint, 0.06f));
    // The pane begins 1 cm ahead of the cab's front face and ends 2 cm behind it, so the two faces
    // do not coincide and the glass shows.
    upper_->addChildNode(slab({{-kCabLengthM - 0.01, -w + 0.1, cabTop * 0.5}, {-kCabLengthM + 0.02, w - 0.1, cabTop * 0.95}},
                             glass));

    // Wheels on the wheelbase and the tracks.
    for (const double x : {0.0, v.wheelbaseM}) {
        // The exact comparison is sound because the front axle's x is the literal 0.0 in the list
        // above.
        const double track = x == 0.0 ? v.frontTrackM : v.rearTrackM;
        for (const double side : {-1.0, 1.0}) {
            auto geometry = std::make_shared<SphereGeometry>(static_cast<float>(kWheelRadiusM));
            geometry->setMaterials({tyre});
            NodeHandle wheel = SceneNode::make("plan van wheel");
            wheel->geometry = std::move(geometry);
            // One radius above the ground, so the wheel just touches it.
            wheel->position = toScene({x, side * track / 2, ground + kWheelRadiusM});
            // Squeezes the sphere into a disc about 0.24 m thick (0.72 × 0.34).
            wheel->scale = {0.34f, 1, 1};
            wheels_->addChildNode(wheel);
        }
    }
    root_->addChildNode(wheels_);

    // A frame round each door opening, on the face of the van it opens in.
    for (const plan::DoorOpening& door : v.doors) {
        const Box3& d = door.clearM;
        // Held to the cargo height, so a taller opening does not push its frame through the roof.
        const double top = std::min(d.max.z, h);
        if (d.max.x >= to - 0.05) {  // the rear
            // 5 mm deeper than the rear wall, so the trim stands out from the paint instead of
            // sharing its face.
            const double x0 = to, x1 = to + kWallM + 0.005;
            doorFrames_->addChildNode(slab({{x0, d.min.y - kTrimM, 0}, {x1, d.min.y, top}}, trim, 0));
            doorFrames_->addChildNode(slab({{x0, d.max.y, 0}, {x1, d.max.y + kTrimM, top}}, trim, 0));
            doorFrames_->addChildNode(slab({{x0, d.min.y - kTrimM, top}, {x1, d.max.y + kTrimM, top + kTrimM}}, trim, 0));
        } else {  // a side: the near side is cut away, so the frame stands on the floor's edge and the roof's
            // With w = 0.9, an opening reaching y = 0.85 or more gets its frame from 0.9 to 0.94;
            // otherwise the frame fills the far wall's thickness, from -0.94 to -0.9.
            const double y = d.max.y >= w - 0.05 ? w : -w - kWallM;
            const double y0 = y, y1 = y + kWallM;
            doorFrames_->addChildNode(slab({{d.min.x - kTrimM, y0, 0}, {d.min.x, y1, top}}, trim, 0));
            doorFrames_->addChildNode(slab({{d.max.x, y0, 0}, {d.max.x + kTrimM, y1, top}}, trim, 0));
            // A side frame has a bar along the floor as well, which the rear one lacks.
            doorFrames_->addChildNode(slab({{d.min.x - kTrimM, y0, 0}, {d.max.x + kTrimM, y1, kTrimM}}, trim, 0));
            doorFrames_->addChildNode(slab({{d.min.x - kTrimM, y0, top - kTrimM}, {d.max.x + kTrimM, y1, top}}, trim, 0));
        }
    }
    root_->addChildNode(doorFrames_);
}

// Hiding the group hides its children too, so a panel that should vanish from above has to be
// added to upper_ and not to root_.
void PlanVanBody::setSeenFromAbove(bool above) { upper_->isHidden = above; }

}  // namespace trailwick::plan_scene
