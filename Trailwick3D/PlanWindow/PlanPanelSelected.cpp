// The panel's Selected part section: what the part is, where it stands (typed
// numbers), its turn, the figures of its kind that a person may change (a
// tank's fill, a load's draw and hours, a bank's capacity, a panel's peak
// watts) and its removal. Typing into a number changes the plan as it goes;
// the changes of one field in a row are one step.

#include <fmt/format.h>

#include <cmath>
#include <cstdlib>

#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/PlanWindow/PlanPanel.h"
#include "Trailwick3D/PlanWindow/PlanPanelStyle.h"

namespace trailwick {

namespace ui = orvane::platform::ui;
using plan::PlacedPart;
using plan::PowerRole;
using ui::Color;
using ui::Element;
using ui::Font;
using ui::items;
using ui::VerticalAlignment;

namespace {

// The fixed field width, together with the unit's width reserved for "Ah" in numberRow(), keeps
// the fields in one column whether the unit is "m", "W" or "Ah".
constexpr float kNumberWidth = 76;

// A whole typed number (a dot for the decimals); nothing for anything else.
std::optional<double> typedNumber(const std::string& text) {
    // Needed before the test below: for an empty text std::strtod stops at the start, which is
    // also the end, and returns 0. Clearing a field would then set its value to zero.
    if (text.empty()) return std::nullopt;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    // The number must reach the end of the text, so "12kg" and a lone "-" are refused, while "2."
    // passes as 2. std::strtod also reads "inf" and "nan", which the finite test turns away.
    // Negative numbers pass; no range is checked here.
    if (end != text.c_str() + text.size() || !std::isfinite(v)) return std::nullopt;
    return v;
}

Element numberRow(std::string label, std::string unit, std::string shown, std::string id,
                  std::function<void(double)> apply) {
    // The field reads the text formatted when the row was built and writes through typedNumber().
    // Text that isn't a number yet, such as "-" on the way to "-1", never reaches apply, so the
    // plan keeps its last value meanwhile.
    ui::Binding<std::string> value{[shown] { return shown; },
                                   [apply = std::move(apply)](const std::string& typed) {
                                       if (const auto v = typedNumber(typed)) apply(*v);
                                   }};
    return ui::hstack(
        6, VerticalAlignment::center,
        items(ui::text(std::move(label)).withFont(panel::rowFont()).foregroundColor(Color::white.opacity(0.8f)),
              ui::spacer(),
              ui::textField("", std::move(value))
                  .withFont(panel::figureFont())
                  .frameFixed(kNumberWidth, std::nullopt)
                  .withId(std::move(id)),
              ui::text(std::move(unit))
                  .withFont(panel::detailFont())
                  .foregroundColor(panel::kDetail)
                  .reservingWidthOf("Ah")));
}

}  // namespace

// Builds the rows from the part as it is now, while the actions keep only the session and the
// part's index. They must not keep the part pointer, because an edit may replace the plan it
// points into.
Element PlanPanel::selectedSection(BuildContext&) {
    plan::PlanSession& session = session_;
    const PlacedPart* part = session.selectedPart();
    if (!part) {
        return ui::section("SELECTED PART",
                           items(ui::text("No part selected").withFont(panel::rowFont()).foregroundColor(Color::white),
                                 ui::text("Press a part in the van to change it, or place one from Parts.")
                                     .withFont(panel::detailFont())
                                     .foregroundColor(panel::kDetail)));
    }
    // Read without a test: this relies on the session having a selection whenever selectedPart()
    // returns a part.
    const std::size_t index = *session.selection();
    // Ends the ids of the number fields, so that the same field of two parts stays distinct:
    // "position0:2" and "position0:3".
    const std::string suffix = ":" + std::to_string(index);
    std::vector<Element> rows;
    // Counted from one for the reader: index 0 is shown as #1, while the ids and step keys keep
    // the index from zero.
    rows.push_back(ui::text(fmt::format("#{} {}", index + 1, orvane::platform::printableText(part->spec.name)))
                       .withFont(panel::rowFont().semibold())
                       .foregroundColor(Color::white)
                       .withLineLimit(2));
    const plan::Vec3 size = part->placedSizeM();
    rows.push_back(panel::figureRow("Mass", fmt::format("{:.1f} kg", part->spec.massKg())));
    rows.push_back(panel::figureRow("Size", fmt::format("{:.2f} × {:.2f} × {:.2f} m", size.x, size.y, size.z)));

    // Where it stands: a typed number moves it there as it is typed.
    auto moveTo = [&session, index](int axis, double v) {
        // The edit is made on a copy and handed over whole, so the change goes through the
        // session's history. The index dates from when the row was built, hence the test against
        // the current number of parts.
        plan::BuildPlan next = session.plan();
        if (index >= next.parts.size()) return;
        plan::Vec3& at = next.parts[index].positionM;
        (axis == 0 ? at.x : axis == 1 ? at.y : at.z) = v;
        // The key names the axis and the part, "position1:4" for the fifth part's place across the
        // van. Typing "2.45" into an empty field calls this for "2", "2.", "2.4" and "2.45", all
        // under one key; another axis or part has another key.
        session.replace(std::move(next), "position" + std::to_string(axis) + ":" + std::to_string(index));
    };
    // The order here, in the values below and in moveTo() must stay the same: 0 is x, 1 is y and 2
    // is z. Swapping one alone would label or move the wrong axis.
    const char* axes[] = {"Along (from front axle)", "Across (to the right)", "Height (above floor)"};
    const double at[] = {part->positionM.x, part->positionM.y, part->positionM.z};
    for (int axis = 0; axis < 3; ++axis) {
        rows.push_back(numberRow(axes[axis], "m", fmt::format("{:.2f}", at[axis]),
                                 "position" + std::to_string(axis) + suffix,
                                 [moveTo, axis](double v) { moveTo(axis, v); }));
    }
    Element turn = ui::button(
                       ui::label("Turn (R)", "arrow.clockwise")
                           .withFont(Font::caption().semibold())
                           .foregroundColor(Color::white)
                           .paddingEdges(ui::EdgeInsets::symmetric(10, 5))
                           .backgroundFill(ui::Fill::of(Color::white.opacity(0.14f)), ui::Shape::capsule()),
                       [&session, index] { session.rotatePart(index, 1); }, ui::ButtonStyle::plain)
                       .accessibility("Turn a quarter (R)");
    // The plan stores whole quarter turns, so three turns are shown as 270°.
    rows.push_back(
        ui::hstack(6, VerticalAlignment::center,
                   items(ui::text("Turned").withFont(panel::rowFont()).foregroundColor(Color::white.opacity(0.8f)),
                         ui::text(fmt::format("{}°", part->quarterTurns * 90)).withFont(panel::figureFont()),
                         ui::spacer(), std::move(turn))));

    // The figures of its kind.
    auto edit = [&session, index](std::string field, double v) {
        // The field's name travels as a string and also begins the step key, as in "drawW:3". The
        // compiler can't catch a misspelt name here.
        session.editFigure(index, field, v, field + ":" + std::to_string(index));
    };
    const plan::PartSpec& spec = part->spec;
    // Tested apart from the power role, so a part that holds fluid and also draws power gets both
    // the slider and the load's fields.
    if (spec.fluid != plan::FluidKind::none && spec.fluidCapacityL > 0) {
        const double level = spec.fillLevel01;
        // The slider reads the level from the session each time, not from the value drawn in the
        // row above. If the selection has moved from part 2 to part 5, a slider built for part 2
        // reads 0 instead of the other part's level.
        ui::Binding<double> fill{[&session, index] {
                                     const PlacedPart* p = session.selectedPart();
                                     return p && session.selection() == index ? p->spec.fillLevel01 : 0.0;
                                 },
                                 [edit](const double& v) { edit("fillLevel01", v); }};
        // The level is a share from 0 to 1: 0.5 of a 40 L tank reads "50 % · 20 of 40 L".
        rows.push_back(panel::figureRow(
            "Fill",
            fmt::format("{:.0f} % · {:.0f} of {:.0f} L", level * 100, level * spec.fluidCapacityL, spec.fluidCapacityL),
            Color::cyan));
        // Steps of 0.01 are one percent each, the same precision as the figure above.
        rows.push_back(ui::slider(std::move(fill), 0, 1, 0.01).withTint(Color::cyan).accessibility("Fill level"));
    }
    // A part has one power role, so at most one of these three groups appears. The fields show
    // rounded values, but what is typed is passed on unrounded: a draw of 12.4 W goes to the
    // session as 12.4 and is formatted as 12.
    if (spec.power == PowerRole::load) {
        rows.push_back(numberRow("Draw", "W", fmt::format("{:.0f}", spec.drawW), "drawW" + suffix,
                                 [edit](double v) { edit("drawW", v); }));
        rows.push_back(numberRow("Hours a day", "h", fmt::format("{:.1f}", spec.hoursPerDay), "hoursPerDay" + suffix,
                                 [edit](double v) { edit("hoursPerDay", v); }));
    }
    if (spec.power == PowerRole::battery) {
        rows.push_back(numberRow("Capacity", "Ah", fmt::format("{:.0f}", spec.capacityAh), "capacityAh" + suffix,
                                 [edit](double v) { edit("capacityAh", v); }));
    }
    if (spec.power == PowerRole::panel) {
        rows.push_back(numberRow("Peak", "W", fmt::format("{:.0f}", spec.peakW), "peakW" + suffix,
                                 [edit](double v) { edit("peakW", v); }));
    }
    Element remove = ui::button(
                         ui::label("Remove", "trash")
                             .withFont(Font::caption().semibold())
                             .foregroundColor(panel::kRed)
                             .paddingEdges(ui::EdgeInsets::symmetric(10, 5))
                             .backgroundFill(ui::Fill::of(panel::kRed.opacity(0.16f)), ui::Shape::capsule()),
                         [&session, index] { session.removePart(index); }, ui::ButtonStyle::plain)
                         .accessibility("Remove the part (Delete)");
    rows.push_back(ui::hstack(6, VerticalAlignment::center, items(ui::spacer(), std::move(remove))));
    return ui::section("SELECTED PART", std::move(rows));
}

}  // namespace trailwick
