/*
 * Decides whether a new picture would look different from the last recorded one, so that drawing
 * it can be skipped. record stores what was drawn, holding objects weakly and copying materials by
 * value; differs compares new inputs with that, cheapest checks first, and measures moved items in
 * screen pixels. Motion is measured from the recorded picture and not from the previous question,
 * so slow drift adds up until it reaches the threshold.
 */
#include "Platform/Render/PictureChange.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/matrix_transform.hpp>
#include <limits>

namespace orvane::platform {

namespace {

// The same object, by control block: an object freed and another made at
// its address is a different one.
template <typename T>
bool sameObject(const std::weak_ptr<T>& recorded, const std::shared_ptr<T>& now) {
    // Two empty pointers also match, so an item that had no material and still has none counts as
    // unchanged.
    return !recorded.owner_before(now) && !now.owner_before(recorded);
}

bool sameLights(const std::vector<GatheredLight>& a, const std::vector<GatheredLight>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // Compared pairwise and exactly: the same lights in another order count as a change.
        if (!(a[i].light == b[i].light) || a[i].worldPosition != b[i].worldPosition ||
            a[i].worldDirection != b[i].worldDirection) {
            return false;
        }
    }
    return true;
}

}  // namespace

bool PictureChange::sameNonItems(const PictureInputs& now) const {
    return now.width == width_ && now.height == height_ && now.samples == samples_ &&
           now.sceneBackground == sceneBackground_ && now.viewBackground == viewBackground_ &&
           now.camera.camera == camera_.camera && now.camera.worldTransform == camera_.worldTransform &&
           sameLights(now.gather->lights, lights_);
}

bool PictureChange::differs(const PictureInputs& now) {
    lastMotionPixels_ = 0;
    if (!recorded_ || now.gather == nullptr) return true;
    if (!sameNonItems(now)) return true;

    const std::vector<DrawItem>& items = now.gather->items;
    if (items.size() != items_.size()) return true;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Item& was = items_[i];
        const DrawItem& is = items[i];
        // The revision reveals geometry edited in place, which the pointer alone would not show.
        if (!sameObject(was.geometry, is.geometry) || was.revision != is.geometry->revision() ||
            !sameObject(was.material, is.material)) {
            return true;
        }
    }
    for (const auto& [handle, drawn] : materials_) {
        const std::shared_ptr<Material> material = handle.lock();
        // Compared with the copy taken at recording, so a material edited in place is noticed too.
        if (!material || !(*material == drawn)) return true;
    }

    // Motion, as pixels on screen: a point's displacement (B − A)·p is
    // linear in p, so over the item's bounding box it is largest at a
    // corner; it is measured at the nearest corner's depth.
    const Float4x4 view = glm::inverse(camera_.worldTransform);
    const float tanHalf = std::tan(glm::radians(std::clamp(camera_.camera.fieldOfViewDeg, 1.0f, 179.0f)) * 0.5f);
    // A height of 600 and a 60 degree field of view give about 520 pixels per unit at depth 1, so
    // 0.01 units at depth 10 are about half a pixel.
    const float pixelsPerUnitAtUnitDepth = static_cast<float>(height_) / (2.0f * tanHalf);
    const float zNear = std::max(camera_.camera.zNear, 1e-4f);
    float most = 0;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const Float4x4& a = items_[i].world;
        const Float4x4& b = items[i].worldTransform;
        if (a == b) continue;
        const LocalBox& box = bounds_.of(items[i].geometry);
        const Float4x4 difference = b - a;
        float moved = 0;
        float depth = std::numeric_limits<float>::infinity();
        for (int corner = 0; corner < 8; ++corner) {
            // The three bits of the index choose upper or lower on each axis, covering all eight
            // corners.
            const Float4 p((corner & 1) ? box.upper.x : box.lower.x, (corner & 2) ? box.upper.y : box.lower.y,
                           (corner & 4) ? box.upper.z : box.lower.z, 1);
            moved = std::max(moved, glm::length(Float3(difference * p)));
            // The camera looks along negative z, so the sign is turned to make depth positive in
            // front.
            depth = std::min(depth, -(view * (b * p)).z);
        }
        // The near plane bounds the depth from below, so a box reaching the camera or behind it
        // cannot divide by zero or give negative motion.
        most = std::max(most, moved * pixelsPerUnitAtUnitDepth / std::max(depth, zNear));
    }
    lastMotionPixels_ = most;
    return most >= kPixelThreshold;
}

void PictureChange::record(const PictureInputs& drawn) {
    if (drawn.gather == nullptr) {
        // With nothing recorded, the next differs answers true.
        recorded_ = false;
        return;
    }
    recorded_ = true;
    items_.clear();
    materials_.clear();
    for (const DrawItem& item : drawn.gather->items) {
        items_.push_back({item.geometry, item.geometry->revision(), item.material, item.worldTransform});
        if (!item.material) continue;
        const bool known = std::any_of(materials_.begin(), materials_.end(),
                                       [&](const auto& entry) { return sameObject(entry.first, item.material); });
        // One copy per distinct material, however many items share it.
        if (!known) materials_.emplace_back(item.material, *item.material);
    }
    lights_ = drawn.gather->lights;
    camera_ = drawn.camera;
    sceneBackground_ = drawn.sceneBackground;
    viewBackground_ = drawn.viewBackground;
    width_ = drawn.width;
    height_ = drawn.height;
    samples_ = drawn.samples;
    // Reaches of geometries that are gone are forgotten.
    bounds_.dropExpired();
}

}  // namespace orvane::platform
