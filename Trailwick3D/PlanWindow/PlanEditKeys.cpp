#include "Trailwick3D/PlanWindow/PlanEditKeys.h"

#include <string_view>

namespace trailwick {

namespace ui = orvane::platform::ui;

namespace {

void nudge(plan::PlanSession& session, std::size_t index, double dx, double dy) {
    const plan::PlacedPart& part = session.plan().parts[index];
    const plan::Vec3 wanted{part.positionM.x + dx, part.positionM.y + dy, part.positionM.z};
    const plan::Vec3 to = session.placeable(wanted, part.placedSizeM(), false);
    // Against the cargo area's edge the part stays where it is: no step.
    if (to != part.positionM) session.movePart(index, to);
}

}  // namespace

ui::KeyResult planEditKey(plan::PlanSession& session, const ui::KeyPress& press) {
    if (!session.planMode() || press.phase == ui::KeyPress::Phase::up) return ui::KeyResult::ignored;
    const std::string& key = press.keyName;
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
        double dx, dy;
    };
    static constexpr Arrow kArrows[] = {{"up", -1, 0}, {"down", 1, 0}, {"left", 0, -1}, {"right", 0, 1}};
    const double step = press.shift ? kShiftNudgeM : kNudgeM;
    for (const Arrow& arrow : kArrows) {
        if (key != arrow.key) continue;
        nudge(session, *selected, arrow.dx * step, arrow.dy * step);
        return ui::KeyResult::handled;
    }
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
