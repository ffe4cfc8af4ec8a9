#pragma once
// The plan the window edits. One object holds what the side panel, the 3D
// view and the file commands share: the plan with its undo history, the
// catalog and wire tables it is read against, its figures (recomputed after
// every change, in the same call), the selected part, a move or a placement
// in progress, the file it belongs to and whether it has changed since.
//
// A drag moves a part without making a step of each motion: `beginMove`
// takes a working copy, `moveTo` changes only that copy (and the figures
// follow it), `endMove` makes the one step, `cancelMove` drops it. A part
// dragged in from the panel is a ghost until `endPlacing` adds it.
//
// Whoever draws the plan compares `revision()` with the one it drew: it
// changes with everything `plan()`, `figures()`, `selection()`, `ghost()`,
// `planMode()` or `topView()` show.

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Trailwick3D/Plan/BuildPlan.h"
#include "Trailwick3D/Plan/PartsCatalog.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Plan/PlanHistory.h"
#include "Trailwick3D/Plan/WireTables.h"

namespace trailwick::plan {

class PlanSession {
 public:
    /// Positions snap to this step unless the move asks for free placement.
    static constexpr double kSnapM = 0.01;

    PlanSession(PartsCatalog catalog, std::optional<wiring::WireTables> wireTables, BuildPlan plan);
    PlanSession(const PlanSession&) = delete;
    PlanSession& operator=(const PlanSession&) = delete;

    const PartsCatalog& catalog() const { return catalog_; }
    /// The plan as shown: the working copy while a move is in progress.
    const BuildPlan& plan() const { return moving_ ? working_ : history_.plan(); }
    /// The plan as its history holds it: without a move in progress.
    const BuildPlan& committedPlan() const { return history_.plan(); }
    const PlanFigures& figures() const { return pass_.figures(); }
    std::uint64_t revision() const { return revision_; }

    // --- edits: each one step of the history; false when refused ------------
    /// Places `partId` (the plan's own parts first, then the catalog's) and selects it.
    bool addPart(std::string_view partId, Vec3 positionM);
    bool movePart(std::size_t index, Vec3 positionM);
    bool rotatePart(std::size_t index, int quarterTurns);
    /// Removes the part; the selection is cleared or follows the parts after it.
    bool removePart(std::size_t index);
    /// With a `joinKey`, an edit right after another with the same key joins
    /// its step (a slider's drag is one step); any other edit ends the run.
    bool editFigure(std::size_t index, std::string_view field, double value, std::string_view joinKey = {});
    bool changeProfile(const VanProfile& profile);
    /// Any other change of the whole plan (wiring choices, settings), as one step.
    bool replace(BuildPlan plan, std::string_view joinKey = {});
    bool canUndo() const { return history_.canUndo(); }
    bool canRedo() const { return history_.canRedo(); }
    bool undo();
    bool redo();

    // --- a plan from elsewhere: a history of its own, nothing selected -------
    /// Starts over on `plan`, which came from `file` (none: a new or pasted plan).
    void open(BuildPlan plan, std::optional<std::filesystem::path> file);

    // --- selection ------------------------------------------------------------
    std::optional<std::size_t> selection() const { return selection_; }
    /// Selects a placed part, or nothing; an index past the parts selects nothing.
    void select(std::optional<std::size_t> index);
    const PlacedPart* selectedPart() const;

    // --- a drag of a placed part --------------------------------------------
    bool beginMove(std::size_t index);
    /// Moves the dragged part's centre to `positionM`, kept as `placeable` says.
    void moveTo(Vec3 positionM, bool free = false);
    /// Makes the move one step (none when the part is back where it was).
    void endMove();
    void cancelMove();
    bool isMoving() const { return moving_; }

    // --- a catalog part dragged in from the panel --------------------------
    struct Ghost {
        PartSpec spec;
        int quarterTurns = 0;
        /// Where it would land; none while the pointer is off the floor.
        std::optional<Vec3> positionM;
        Vec3 placedSizeM() const {
            return quarterTurns % 2 == 0 ? spec.sizeM : Vec3{spec.sizeM.y, spec.sizeM.x, spec.sizeM.z};
        }
    };
    bool beginPlacing(std::string_view partId);
    void placeAt(std::optional<Vec3> positionM, bool free = false);
    /// Adds the ghost where it stands, selected; false (and no step) when it is off the floor.
    bool endPlacing();
    void cancelPlacing();
    const std::optional<Ghost>& ghost() const { return ghost_; }

    /// Where a part of `placedSizeM` wanted at `wantedM` goes: inside the
    /// cargo area along and across the van, its centre on the 1 cm grid
    /// unless `free`; at the height asked, or standing on the floor when the
    /// height is not a number.
    Vec3 placeable(Vec3 wantedM, Vec3 placedSizeM, bool free) const;

    /// The first spot of `spec`'s zone (front to rear, then left to right,
    /// on a 5 cm grid, standing on the zone's floor) where it overlaps no
    /// placed part and blocks no door; none when the zone has no such room.
    std::optional<Vec3> freeSpot(const PartSpec& spec) const;
    /// Places `partId` at its free spot, or in the middle of its zone when
    /// there is none (its overlap then shows in the warnings); selected.
    bool placeAtFreeSpot(std::string_view partId);

    // --- how the window shows it ---------------------------------------------
    /// The side panel is open and the 3D view draws the plan's parts.
    bool planMode() const { return planMode_; }
    void setPlanMode(bool on);
    /// The 3D view looks straight down on the van (placing from above).
    bool topView() const { return topView_; }
    void setTopView(bool on);

    // --- the document ---------------------------------------------------------
    const std::optional<std::filesystem::path>& file() const { return file_; }
    /// The file's name without its folder and extension, or "Untitled plan".
    std::string name() const;
    bool hasUnsavedChanges() const;
    /// The plan as it stands was written to `file`.
    void savedTo(std::filesystem::path file);
    /// `written` (the plan as it stood when the write began) is in `file`:
    /// changes made while it was written stay unsaved.
    void savedTo(std::filesystem::path file, const BuildPlan& written);

 private:
    const PartSpec* findSpec(std::string_view partId) const;
    /// Recomputes the figures of what `plan()` shows and moves the revision on.
    void changed();
    void clampSelection();
    /// Steps back over the last step when it was an edit joined by `joinKey`.
    bool rejoin(std::string_view joinKey);

    PartsCatalog catalog_;
    std::optional<wiring::WireTables> wireTables_;
    PlanHistory history_;
    PlanFigurePass pass_;
    std::uint64_t revision_ = 0;
    std::string joinKey_;  // the key of the last step when it may be joined

    std::optional<std::size_t> selection_;
    bool moving_ = false;
    std::size_t movingIndex_ = 0;
    BuildPlan working_;
    std::optional<Ghost> ghost_;
    bool planMode_ = false;
    bool topView_ = false;

    std::optional<std::filesystem::path> file_;
    BuildPlan saved_;
    bool unsaved_ = false;
};

}  // namespace trailwick::plan
