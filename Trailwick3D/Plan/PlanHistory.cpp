/*
 * Turns each edit into a whole new BuildPlan: a method checks its input, copies the current plan,
 * changes the copy and hands it to commit, which files the old plan for undo. A refused edit
 * returns false before commit, so neither the plan nor the two stacks change. undo and redo then
 * move whole plans between the stacks by way of plan_.
 */
#include "Trailwick3D/Plan/PlanHistory.h"

#include <cmath>

namespace trailwick::plan {

void PlanHistory::commit(BuildPlan next) {
    undo_.push_back(std::move(plan_));
    // The 201st step drops the oldest plan. undo and redo only shift plans from one stack to the
    // other, so after a commit the two together never hold more than kDepth.
    if (undo_.size() > kDepth) undo_.pop_front();
    // A new edit starts from here, so plans that were undone can no longer be redone.
    redo_.clear();
    plan_ = std::move(next);
}

bool PlanHistory::addPart(const PartsCatalog& catalog, std::string_view partId, Vec3 positionM) {
    const PartSpec* spec = nullptr;
    // The plan's own parts win over the catalog's when ids match.
    for (const PartSpec& own : plan_.ownParts) {
        if (own.id == partId) spec = &own;
    }
    if (!spec) spec = catalog.find(partId);
    if (!spec) return false;
    BuildPlan next = plan_;
    next.parts.push_back({spec->id, *spec, positionM, 0});
    commit(std::move(next));
    return true;
}

bool PlanHistory::addOwnPart(const PartSpec& spec, Vec3 positionM) {
    BuildPlan next = plan_;
    bool known = false;
    for (const PartSpec& own : next.ownParts) known = known || own.id == spec.id;
    if (!known) next.ownParts.push_back(spec);
    next.parts.push_back({spec.id, spec, positionM, 0});
    commit(std::move(next));
    return true;
}

bool PlanHistory::movePart(std::size_t index, Vec3 positionM) {
    if (index >= plan_.parts.size()) return false;
    if (!std::isfinite(positionM.x) || !std::isfinite(positionM.y) || !std::isfinite(positionM.z)) return false;
    BuildPlan next = plan_;
    next.parts[index].positionM = positionM;
    commit(std::move(next));
    return true;
}

bool PlanHistory::rotatePart(std::size_t index, int quarterTurns) {
    if (index >= plan_.parts.size()) return false;
    BuildPlan next = plan_;
    int& turns = next.parts[index].quarterTurns;
    // C++ keeps the sign in %, so 4 is added: from 0, a turn of -1 gives -1, then 3.
    turns = ((turns + quarterTurns) % 4 + 4) % 4;
    commit(std::move(next));
    return true;
}

bool PlanHistory::removePart(std::size_t index) {
    if (index >= plan_.parts.size()) return false;
    BuildPlan next = plan_;
    next.parts.erase(next.parts.begin() + static_cast<std::ptrdiff_t>(index));
    // Wiring refers to parts by index, and the erase moves later parts down by one.
    forgetPartInWiring(next.wiring, static_cast<int>(index));
    commit(std::move(next));
    return true;
}

bool PlanHistory::editFigure(std::size_t index, std::string_view field, double value) {
    if (index >= plan_.parts.size()) return false;
    for (const PartNumberField& f : partNumberFields()) {
        if (f.name != field) continue;
        // NaN would slip past both comparisons, hence the isfinite test. Both ends of the range
        // are allowed.
        if (!std::isfinite(value) || value < f.minimum || value > f.maximum) return false;
        BuildPlan next = plan_;
        next.parts[index].spec.*f.member = value;
        commit(std::move(next));
        return true;
    }
    return false;
}

bool PlanHistory::changeProfile(const VanProfile& profile) {
    BuildPlan next = plan_;
    next.profile = profile;
    commit(std::move(next));
    return true;
}

bool PlanHistory::replace(BuildPlan plan) {
    if (plan == plan_) return false;
    commit(std::move(plan));
    return true;
}

bool PlanHistory::undo() {
    if (undo_.empty()) return false;
    redo_.push_back(std::move(plan_));
    plan_ = std::move(undo_.back());
    undo_.pop_back();
    return true;
}

bool PlanHistory::redo() {
    if (redo_.empty()) return false;
    undo_.push_back(std::move(plan_));
    plan_ = std::move(redo_.back());
    redo_.pop_back();
    return true;
}

}  // namespace trailwick::plan
