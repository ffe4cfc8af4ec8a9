#pragma once
// A plan with its edits: every change (add, move, rotate, remove, edit a
// figure, change profile) is one step that can be undone and redone, the
// last 200 of them.

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PartsCatalog.h"

namespace trailwick::plan {

class PlanHistory {
 public:
    static constexpr std::size_t kDepth = 200;

    explicit PlanHistory(BuildPlan plan) : plan_(std::move(plan)) {}

    const BuildPlan& plan() const { return plan_; }

    /// Places the catalog's (or the plan's own) part `partId` at `positionM`.
    bool addPart(const PartsCatalog& catalog, std::string_view partId, Vec3 positionM);
    /// Places a part of the person's own and keeps a copy of it in the plan.
    bool addOwnPart(const PartSpec& spec, Vec3 positionM);
    bool movePart(std::size_t index, Vec3 positionM);
    bool rotatePart(std::size_t index, int quarterTurns);
    bool removePart(std::size_t index);
    /// Sets the number member `field` (a name of partNumberFields()) of one
    /// placed part; false when the value is outside the member's range.
    bool editFigure(std::size_t index, std::string_view field, double value);
    bool changeProfile(const VanProfile& profile);
    /// Any other change, as one step (the store's sync uses this).
    bool replace(BuildPlan plan);

    bool canUndo() const { return !undo_.empty(); }
    bool canRedo() const { return !redo_.empty(); }
    bool undo();
    bool redo();
    std::size_t undoDepth() const { return undo_.size(); }

 private:
    void commit(BuildPlan next);

    BuildPlan plan_;
    std::deque<BuildPlan> undo_;
    std::deque<BuildPlan> redo_;
};

}  // namespace trailwick::plan
