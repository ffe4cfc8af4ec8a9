/*
 * Turns key presses into edits of the plan session. arrowAxesFor works out which floor axis each
 * arrow follows from the camera's directions, and planEditKey applies that to the selected part,
 * reporting whether the key was used.
 */
#include "Trailwick3D/PlanWindow/PlanEditKeys.h"

#include <cmath>
#include <string_view>

namespace trailwick {

namespace ui = orvane::platform::ui;

namespace {

// Moves a part along the floor, keeping its height, to where the session lets it stand. The index
// is not checked here, so it must come from a current selection.
void nudge(plan::PlanSession& session, std::size_t index, double dx, double dy) {
    const plan::PlacedPart& part = session.plan().parts[index];
    const plan::Vec3 wanted{part.positionM.x + dx, part.positionM.y + dy, part.positionM.z};
    const plan::Vec3 to = session.placeable(wanted, part.placedSizeM(), false);
    // Against the cargo area's edge the part stays where it is: no step.
    if (to != part.positionM) session.movePart(index, to);
}

}  // namespace

ArrowAxes arrowAxesFor(plan::Vec3 cameraRight, plan::Vec3 cameraUp, plan::Vec3 cameraForward) {
    // The floor axis nearest to a direction, as a unit step; none for a
    // direction with hardly any part along the floor.
    struct Step {
        int x = 0, y = 0;
        bool some = false;
    };
    auto along = [](plan::Vec3 d) {
        // Looking level, the camera's up of (0, 0, 1) has length 0 along the floor and gives no
        // step.
        if (std::hypot(d.x, d.y) < 0.2) return Step{};
        // The larger component wins and a tie goes to x: (-0.3, 0.8) steps +1 in y, (0.5, 0.5)
        // steps +1 in x.
        return std::abs(d.x) >= std::abs(d.y) ? Step{d.x > 0 ? 1 : -1, 0, true} : Step{0, d.y > 0 ? 1 : -1, true};
    };
    ArrowAxes axes;
    const Step right = along(cameraRight);
    Step up = along(cameraUp);
    // In a level view the up arrow then pushes the part away from the viewer.
    if (!up.some) up = along(cameraForward);
    if (right.some) {
        axes.rightX = right.x;
        axes.rightY = right.y;
    }
    if (up.some) {
        axes.upX = up.x;
        axes.upY = up.y;
    }
    return axes;
}

ui::KeyResult planEditKey(plan::PlanSession& session, const ui::KeyPress& press, const ArrowAxes& axes) {
    if (!session.planMode() || press.phase == ui::KeyPress::Phase::up) return ui::KeyResult::ignored;
    const std::string& key = press.keyName;
    // Handled before the selection is looked at, so undo and redo work with nothing selected.
    // Other command keys stop here, or Ctrl+R would rotate the part.
    if (press.command) {
        if ((key == "z" && press.shift) || key == "y") {
            session.redo();
            return ui::KeyResult::handled;
        }
        if (key == "z") {
            session.undo();
            return ui::KeyResult::handled;
        }
        return ui::KeyResult::ignored;
    }
    const auto selected = session.selection();
    if (!selected || session.isMoving()) return ui::KeyResult::ignored;
    struct Arrow {
        std::string_view key;
        int dx, dy;
    };
    const Arrow arrows[] = {{"right", axes.rightX, axes.rightY},
                            {"left", -axes.rightX, -axes.rightY},
                            {"up", axes.upX, axes.upY},
                            {"down", -axes.upX, -axes.upY}};
    const double step = press.shift ? kShiftNudgeM : kNudgeM;
    for (const Arrow& arrow : arrows) {
        if (key != arrow.key) continue;
        nudge(session, *selected, arrow.dx * step, arrow.dy * step);
        return ui::KeyResult::handled;
    }
    // Placed after the arrows: a held arrow keeps nudging, while rotating, removing and
    // deselecting happen once per press.
    if (press.phase == ui::KeyPress::Phase::repeat) return ui::KeyResult::ignored;
    if (press.characters == "r" || press.characters == "R") {
        session.rotatePart(*selected, 1);
        return ui::KeyResult::handled;
    }
    if (key == "delete" || key == "backspace") {
        session.removePart(*selected);
        return ui::KeyResult::handled;
    }
    if (press.characters == ui::kEscapeCharacters) {
        session.select(std::nullopt);
        return ui::KeyResult::handled;
    }
    return ui::KeyResult::ignored;
}

}  // namespace trailwick
