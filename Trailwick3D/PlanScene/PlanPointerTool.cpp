/*
 * Turns pointer rays and pixels into selecting, moving and placing calls on the plan session. A
 * press is recorded as a grab on a part or as an empty press, and the moves and release after it
 * act on whichever is set. With neither set, moves only refresh the hovered part. A part dragged
 * in from the panel uses neither record: it goes through the session's ghost.
 */
#include "Trailwick3D/PlanScene/PlanPointerTool.h"

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Text/PrintableText.h"

namespace trailwick::plan_scene {

using plan::Vec3;

namespace {

float distance(orvane::Float2 a, orvane::Float2 b) { return glm::length(a - b); }

}  // namespace

std::optional<PartHit> PlanPointerTool::pick(const std::optional<Ray>& ray) const {
    if (!ray) return std::nullopt;
    // From above the roof's parts are not drawn (they would cover the cargo
    // area): the pointer passes through where they would be.
    static const std::vector<plan::Zone> kNone;
    static const std::vector<plan::Zone> kRoof{plan::Zone::roof};
    return pickPart(session_.plan(), *ray, session_.topView() ? kRoof : kNone);
}

std::optional<Vec3> PlanPointerTool::floorUnder(const std::optional<Ray>& ray) const {
    if (!ray) return std::nullopt;
    auto at = hitHeight(*ray, 0);
    // Standing on the floor: the session puts its base there.
    if (at) at->z = std::numeric_limits<double>::quiet_NaN();
    return at;
}

bool PlanPointerTool::down(const Pointer& p) {
    grab_.reset();
    emptyPress_.reset();
    if (!session_.planMode() || p.button != 0) return false;
    if (const auto hit = pick(p.ray)) {
        session_.select(hit->index);
        grab_ = Grab{hit->index, session_.plan().parts[hit->index].positionM, hit->pointM, p.pixel};
        hovered_.reset();
        return true;
    }
    // A press with no ray, or one whose ray misses the floor, leaves onFloor false, so its release
    // does not clear the selection.
    emptyPress_ = EmptyPress{p.pixel, p.ray && hitHeight(*p.ray, 0).has_value()};
    return false;
}

bool PlanPointerTool::move(const Pointer& p) {
    if (!grab_) {
        if (emptyPress_) {
            // Once set, moved stays set: a pointer that travels 4 pixels and comes back is still
            // no click.
            if (distance(p.pixel, emptyPress_->pixel) >= kDragStartPixels) emptyPress_->moved = true;
            return false;
        }
        const auto hit = session_.planMode() ? pick(p.ray) : std::nullopt;
        hovered_ = hit ? std::optional<std::size_t>(hit->index) : std::nullopt;
        return false;
    }
    if (!session_.planMode()) {
        grab_.reset();
        return false;
    }
    Grab& g = *grab_;
    if (!g.moving) {
        if (distance(p.pixel, g.pixel) < kDragStartPixels) return true;
        // If the session refuses the move, the grab is dropped, so later moves fall through to
        // hovering.
        if (!session_.beginMove(g.index)) {
            grab_.reset();
            return true;
        }
        g.moving = true;
    }
    // Along the plane at the height where the part was taken hold of, so the
    // point under the pointer stays under it.
    if (!p.ray) return true;
    if (const auto at = hitHeight(*p.ray, g.grabbedM.z)) {
        // With the centre at x 2.0, the grabbed point at 2.2 and the pointer now at 2.7, the part
        // is asked to go to 2.5.
        session_.moveTo({g.centreM.x + at->x - g.grabbedM.x, g.centreM.y + at->y - g.grabbedM.y, g.centreM.z}, p.alt);
    }
    return true;
}

bool PlanPointerTool::up(const Pointer& p) {
    if (grab_) {
        if (grab_->moving && session_.isMoving()) session_.endMove();
        grab_.reset();
        return true;
    }
    if (emptyPress_ && p.button == 0) {
        if (!emptyPress_->moved && emptyPress_->onFloor && session_.planMode()) session_.select(std::nullopt);
        emptyPress_.reset();
    }
    return false;
}

void PlanPointerTool::dragOver(std::string_view partId, const std::optional<Ray>& ray, bool alt) {
    if (!session_.planMode()) return;
    // The first call of a drag begins the placing; later ones find the ghost there and just move
    // it.
    if (!session_.ghost() && !session_.beginPlacing(partId)) return;
    session_.placeAt(floorUnder(ray), alt);
}

void PlanPointerTool::dragOut() { session_.placeAt(std::nullopt); }

void PlanPointerTool::drop(std::string_view partId, const std::optional<Ray>& ray, bool alt) {
    // Places the ghost for the release ray first, so the part ends where it was let go.
    dragOver(partId, ray, alt);
    session_.endPlacing();
}

void PlanPointerTool::cancelDrag() { session_.cancelPlacing(); }

std::string PlanPointerTool::hoverLabel() const {
    if (!hovered_ || !session_.planMode() || grab_) return {};
    const auto& parts = session_.plan().parts;
    // The index dates from the last move, and the plan may have lost parts since.
    if (*hovered_ >= parts.size()) return {};
    return orvane::platform::printableText(parts[*hovered_].spec.name);
}

}  // namespace trailwick::plan_scene
