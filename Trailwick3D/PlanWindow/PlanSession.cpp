/*
 * Carries out edits, drags and placements on a plan and keeps its figures, selection and revision
 * in step with it. Edits go to the history first; when it accepts, the selection is put right and
 * changed() recomputes the figures, the unsaved flag and the revision. A drag works on a separate
 * copy that plan() shows until it ends, and edits are refused meanwhile. Changes that touch only
 * the selection, ghost or view mode just raise the revision.
 */
#include "Trailwick3D/PlanWindow/PlanSession.h"

#include <algorithm>
#include <cmath>

namespace trailwick::plan {

// The history copies the plan before saved_ takes it by move, which relies on history_ being
// declared ahead of saved_. The figure pass is handed a pointer to this object's own wire tables,
// before changed() computes the first figures.
PlanSession::PlanSession(PartsCatalog catalog, std::optional<wiring::WireTables> wireTables, BuildPlan plan)
    : catalog_(std::move(catalog)), wireTables_(std::move(wireTables)), history_(plan), saved_(std::move(plan)) {
    pass_.setWireTables(wireTables_ ? &*wireTables_ : nullptr);
    changed();
}

// Clears the join key, so a caller whose step may be joined sets joinKey_ after this call. The
// unsaved flag compares the history's plan, not the working copy, so a drag counts as a change
// only once it has ended.
void PlanSession::changed() {
    joinKey_.clear();
    pass_.compute(plan());
    unsaved_ = history_.plan() != saved_;
    ++revision_;
}

void PlanSession::clampSelection() {
    if (selection_ && *selection_ >= plan().parts.size()) selection_.reset();
}

// The plan's own parts win over a catalog part with the same id. The pointer leads into the
// history's plan or the catalog, so don't hold it across an edit.
const PartSpec* PlanSession::findSpec(std::string_view partId) const {
    for (const PartSpec& own : history_.plan().ownParts) {
        if (own.id == partId) return &own;
    }
    return catalog_.find(partId);
}

// --- edits ------------------------------------------------------------------

bool PlanSession::addPart(std::string_view partId, Vec3 positionM) {
    if (moving_ || !history_.addPart(catalog_, partId, positionM)) return false;
    selection_ = history_.plan().parts.size() - 1;
    changed();
    return true;
}

bool PlanSession::movePart(std::size_t index, Vec3 positionM) {
    if (moving_ || !history_.movePart(index, positionM)) return false;
    changed();
    return true;
}

bool PlanSession::rotatePart(std::size_t index, int quarterTurns) {
    if (moving_ || !history_.rotatePart(index, quarterTurns)) return false;
    changed();
    return true;
}

bool PlanSession::removePart(std::size_t index) {
    if (moving_ || !history_.removePart(index)) return false;
    // Later parts move down one place: with part 5 selected, removing part 2 leaves the selection
    // at 4, still the same part.
    if (selection_ && *selection_ == index) selection_.reset();
    else if (selection_ && *selection_ > index) --*selection_;
    changed();
    return true;
}

// An empty key never joins. On success the history has already stepped back while figures and
// revision have not followed, so the caller has to finish the job.
bool PlanSession::rejoin(std::string_view joinKey) {
    return !joinKey.empty() && joinKey == joinKey_ && history_.undo();
}

// Joining undoes the run's last step and applies the new value in its place: dragging a figure
// from 100 through 110 to 120 leaves one step, from 100 to 120. A refused value puts the undone
// step back.
bool PlanSession::editFigure(std::size_t index, std::string_view field, double value, std::string_view joinKey) {
    if (moving_) return false;
    const bool rejoined = rejoin(joinKey);
    if (!history_.editFigure(index, field, value)) {
        if (rejoined) history_.redo();
        return false;
    }
    changed();
    joinKey_ = joinKey;
    return true;
}

bool PlanSession::changeProfile(const VanProfile& profile) {
    if (moving_ || !history_.changeProfile(profile)) return false;
    changed();
    return true;
}

bool PlanSession::replace(BuildPlan plan, std::string_view joinKey) {
    if (moving_) return false;
    // rejoin runs first, so the comparison is with the plan as it was before the run.
    if (rejoin(joinKey) && plan == history_.plan()) {
        // Back where the run started: no step at all.
        clampSelection();
        changed();
        return true;
    }
    if (!history_.replace(std::move(plan))) return false;
    clampSelection();
    changed();
    joinKey_ = joinKey;
    return true;
}

bool PlanSession::undo() {
    if (moving_ || !history_.undo()) return false;
    clampSelection();
    changed();
    return true;
}

bool PlanSession::redo() {
    if (moving_ || !history_.redo()) return false;
    clampSelection();
    changed();
    return true;
}

void PlanSession::open(BuildPlan plan, std::optional<std::filesystem::path> file) {
    moving_ = false;
    ghost_.reset();
    selection_.reset();
    // Copied here because the next line moves the plan into the history; equal copies make the
    // opened plan start as saved.
    saved_ = plan;
    history_ = PlanHistory(std::move(plan));
    file_ = std::move(file);
    changed();
}

// --- selection ----------------------------------------------------------------

void PlanSession::select(std::optional<std::size_t> index) {
    if (index && *index >= plan().parts.size()) index.reset();
    if (index == selection_) return;
    selection_ = index;
    ++revision_;
}

// The pointer leads into plan(), which is the working copy during a drag, so it shows the part
// where it is being dragged.
const PlacedPart* PlanSession::selectedPart() const {
    return selection_ && *selection_ < plan().parts.size() ? &plan().parts[*selection_] : nullptr;
}

// --- moving a placed part -------------------------------------------------------

bool PlanSession::beginMove(std::size_t index) {
    if (moving_ || index >= history_.plan().parts.size()) return false;
    working_ = history_.plan();
    movingIndex_ = index;
    moving_ = true;
    selection_ = index;
    ++revision_;
    return true;
}

void PlanSession::moveTo(Vec3 positionM, bool free) {
    if (!moving_) return;
    PlacedPart& part = working_.parts[movingIndex_];
    const Vec3 next = placeable(positionM, part.placedSizeM(), free);
    // Pointer motions that snap to the same spot stop here, without recomputing the figures.
    if (next == part.positionM) return;
    part.positionM = next;
    changed();
}

void PlanSession::endMove() {
    if (!moving_) return;
    // Cleared first so that plan() shows the history again when changed() recomputes; a drag that
    // ended where it began adds no step.
    moving_ = false;
    const Vec3 to = working_.parts[movingIndex_].positionM;
    if (to != history_.plan().parts[movingIndex_].positionM) history_.movePart(movingIndex_, to);
    changed();
}

void PlanSession::cancelMove() {
    if (!moving_) return;
    moving_ = false;
    changed();
}

// --- placing a part from the catalog ----------------------------------------------

bool PlanSession::beginPlacing(std::string_view partId) {
    const PartSpec* spec = findSpec(partId);
    if (moving_ || !spec) return false;
    ghost_ = Ghost{*spec, 0, std::nullopt};
    ++revision_;
    return true;
}

void PlanSession::placeAt(std::optional<Vec3> positionM, bool free) {
    if (!ghost_) return;
    if (positionM) positionM = placeable(*positionM, ghost_->placedSizeM(), free);
    if (positionM == ghost_->positionM) return;
    ghost_->positionM = positionM;
    ++revision_;
}

// The ghost is moved to a local and cleared before the add, so it is gone even when the add is
// refused.
bool PlanSession::endPlacing() {
    if (!ghost_) return false;
    const Ghost ghost = std::move(*ghost_);
    ghost_.reset();
    ++revision_;
    if (!ghost.positionM || !addPart(ghost.spec.id, *ghost.positionM)) return false;
    if (ghost.quarterTurns != 0) {
        // One step for the whole placement: the turn joins the add.
        BuildPlan turned = history_.plan();
        turned.parts.back().quarterTurns = ghost.quarterTurns;
        // The turned plan was copied before this undo, so replacing from the state before the add
        // leaves a single step.
        history_.undo();
        history_.replace(std::move(turned));
        changed();
    }
    return true;
}

void PlanSession::cancelPlacing() {
    if (!ghost_) return;
    ghost_.reset();
    ++revision_;
}

Vec3 PlanSession::placeable(Vec3 wantedM, Vec3 placedSizeM, bool free) const {
    const VanProfile& van = plan().profile;
    auto within = [](double wanted, double from, double to, double size) {
        // Limits for the part's centre: a 0.6 m part between 0 and 3 m may sit from 0.3 to 2.7. A
        // 4 m part gives lo 2 and hi 1, which std::clamp does not allow, so it is centred at 1.5.
        const double lo = from + size / 2, hi = to - size / 2;
        return lo > hi ? (from + to) / 2 : std::clamp(wanted, lo, hi);
    };
    auto snap = [free](double v) { return free ? v : std::round(v / kSnapM) * kSnapM; };
    Vec3 at;
    at.x = within(snap(wantedM.x), van.cargoFromM, van.cargoToM, placedSizeM.x);
    at.y = within(snap(wantedM.y), -van.cargoWidthM / 2, van.cargoWidthM / 2, placedSizeM.y);
    // A move along the floor keeps the part's height (a roof panel stays on the roof).
    at.z = std::isfinite(wantedM.z) ? wantedM.z : placedSizeM.z / 2;
    // Snapping may step past the limit by less than a grid step: keep inside.
    at.x = within(at.x, van.cargoFromM, van.cargoToM, placedSizeM.x);
    at.y = within(at.y, -van.cargoWidthM / 2, van.cargoWidthM / 2, placedSizeM.y);
    return at;
}

std::optional<Vec3> PlanSession::freeSpot(const PartSpec& spec) const {
    constexpr double kStepM = 0.05;
    const VanProfile& van = plan().profile;
    const Box3* zone = van.zoneBox(spec.zone);
    if (!zone) return std::nullopt;
    const Vec3 size = spec.sizeM;
    const double z = zone->min.z + size.z / 2;
    // The tiny allowance keeps the last position when added steps overshoot by a rounding error. A
    // part larger than the zone starts past the end, so the loop never runs.
    for (double x = zone->min.x + size.x / 2; x <= zone->max.x - size.x / 2 + 1e-9; x += kStepM) {
        for (double y = zone->min.y + size.y / 2; y <= zone->max.y - size.y / 2 + 1e-9; y += kStepM) {
            const Vec3 at{std::round(x / kSnapM) * kSnapM, std::round(y / kSnapM) * kSnapM, z};
            const Box3 box = Box3::around(at, size);
            // Rounding to the snap grid can shift the box by up to half a step, so the zone is
            // checked again.
            bool clear = zone->contains(box, kPlacementSlackM);
            for (const PlacedPart& p : plan().parts) clear = clear && !p.boxM().overlaps(box, kPlacementSlackM);
            for (const DoorOpening& d : van.doors) clear = clear && !d.clearM.overlaps(box, kPlacementSlackM);
            if (clear) return at;
        }
    }
    return std::nullopt;
}

bool PlanSession::placeAtFreeSpot(std::string_view partId) {
    const PartSpec* spec = findSpec(partId);
    if (!spec) return false;
    // Without a free spot the zone's middle is used, or the middle of the cargo area when the
    // profile has no box for that zone.
    if (const auto at = freeSpot(*spec)) return addPart(partId, *at);
    const Box3* zone = plan().profile.zoneBox(spec->zone);
    const VanProfile& van = plan().profile;
    const Vec3 middle = zone ? Vec3{(zone->min.x + zone->max.x) / 2, (zone->min.y + zone->max.y) / 2,
                                    zone->min.z + spec->sizeM.z / 2}
                             : Vec3{(van.cargoFromM + van.cargoToM) / 2, 0, spec->sizeM.z / 2};
    return addPart(partId, middle);
}

// --- how the window shows it ------------------------------------------------------

void PlanSession::setPlanMode(bool on) {
    if (on == planMode_) return;
    planMode_ = on;
    // Leaving plan mode drops a drag or placement in progress, so neither lingers unseen.
    if (!on) {
        cancelMove();
        cancelPlacing();
    }
    ++revision_;
}

void PlanSession::setTopView(bool on) {
    if (on == topView_) return;
    topView_ = on;
    ++revision_;
}

// --- the document ------------------------------------------------------------------

std::string PlanSession::name() const {
    if (!file_) return "Untitled plan";
    // The plan format's double extension goes whole: "van.plan.json" is "van".
    constexpr std::string_view planExtension = ".plan.json";
    const std::string filename = file_->filename().string();
    // A file called just ".plan.json" fails the size test, which avoids an empty name. Other files
    // lose only their last extension.
    if (filename.size() > planExtension.size() && filename.ends_with(planExtension))
        return filename.substr(0, filename.size() - planExtension.size());
    return file_->stem().string();
}

bool PlanSession::hasUnsavedChanges() const { return unsaved_; }

void PlanSession::savedTo(std::filesystem::path file) { savedTo(std::move(file), history_.plan()); }

void PlanSession::savedTo(std::filesystem::path file, const BuildPlan& written) {
    file_ = std::move(file);
    // Undoing back to this plan clears the unsaved flag again, since the flag is a comparison of
    // plans.
    saved_ = written;
    changed();
}

}  // namespace trailwick::plan
