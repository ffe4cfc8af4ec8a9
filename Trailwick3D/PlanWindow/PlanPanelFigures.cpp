// The panel's Figures section: the plan's added mass and payload, each axle
// against its rating (with the store's quick estimate beside them), the four
// corners against their wheel limits, the front axle under hard braking, the
// centre of gravity's height, days of power per season and of water, and the
// warnings worst first. Every number is the session's figure pass's.

#include <fmt/format.h>

#include <algorithm>

#include "Trailwick3D/Plan/PlanReport.h"
#include "Trailwick3D/PlanWindow/PlanPanel.h"
#include "Trailwick3D/PlanWindow/PlanPanelStyle.h"

namespace trailwick {

namespace ui = orvane::platform::ui;
using plan::LimitStatus;
using plan::RatedLoad;
using plan::WarningKind;
using ui::Color;
using ui::Element;
using ui::Fill;
using ui::HorizontalAlignment;
using ui::items;
using ui::Shape;

namespace {

// The widest a row is in the panel: its width less the list's and the row's padding.
constexpr float kBarWidth = PlanPanel::kWidth - 2 * 16 - 2 * 12;

// A load against its rating as a bar: full at the rating, coloured by its status.
Element ratingBar(const RatedLoad& r) {
    const double share = r.ratingKg > 0 ? std::clamp(r.loadKg / r.ratingKg, 0.0, 1.0) : 0.0;
    const Color fill = r.status == LimitStatus::clear ? Color::mint : panel::statusColor(r.status);
    return ui::zstack(ui::Alignment::leading(),
                      items(ui::spacer()
                                .frameFixed(kBarWidth, 6)
                                .backgroundFill(Fill::of(Color::white.opacity(0.16f)), Shape::capsule()),
                            ui::spacer()
                                .frameFixed(static_cast<float>(kBarWidth * share), 6)
                                .backgroundFill(Fill::of(fill), Shape::capsule())));
}

Element ratedRow(std::string label, const RatedLoad& r) {
    return panel::figureRow(std::move(label), fmt::format("{:.0f} of {:.0f} kg", r.loadKg, r.ratingKg),
                            panel::statusColor(r.status));
}

// A corner's load against the lower of its two limits, half the axle's
// rating and the tyre's.
Element cornerCell(const char* name, const plan::WheelFigures& w) {
    const RatedLoad& limit = w.againstTyre.ratingKg < w.againstHalfAxle.ratingKg ? w.againstTyre : w.againstHalfAxle;
    const LimitStatus worst = std::max(w.againstTyre.status, w.againstHalfAxle.status);
    return ui::vstack(1, HorizontalAlignment::leading,
                      items(ui::text(name).withFont(panel::detailFont()).foregroundColor(panel::kDetail),
                            ui::text(fmt::format("{:.0f} of {:.0f} kg", w.loadKg, limit.ratingKg))
                                .withFont(panel::figureFont())
                                .foregroundColor(panel::statusColor(worst))));
}

Element caption(std::string text) {
    return ui::text(std::move(text)).withFont(panel::detailFont()).foregroundColor(panel::kDetail);
}

}  // namespace

bool PlanPanel::isSevere(WarningKind kind) {
    return kind != WarningKind::withinBuffer && kind != WarningKind::sideImbalance;
}

Element PlanPanel::figuresSection() {
    const plan::PlanFigures& f = session_.figures();
    const plan::BuildPlan& plan = session_.plan();
    std::vector<Element> rows;
    rows.push_back(panel::figureRow("Added mass", panel::kg(f.addedKg)));
    rows.push_back(panel::figureRow("Payload left", panel::kg(f.payloadLeftKg),
                                    f.payloadLeftKg < 0 ? panel::kRed : panel::statusColor(f.gross.status)));

    const double total = f.front.axle.loadKg + f.rear.axle.loadKg;
    const int rearPercent = total > 0 ? static_cast<int>(std::lround(f.rear.axle.loadKg * 100 / total)) : 0;
    rows.push_back(ui::vstack(4, HorizontalAlignment::leading,
                              items(ratedRow("Front axle", f.front.axle), ratingBar(f.front.axle))));
    rows.push_back(
        ui::vstack(4, HorizontalAlignment::leading, items(ratedRow("Rear axle", f.rear.axle), ratingBar(f.rear.axle))));
    rows.push_back(ui::vstack(
        2, HorizontalAlignment::leading,
        items(panel::figureRow("Split from the plan", fmt::format("{}% F / {}% R", 100 - rearPercent, rearPercent)),
              panel::figureRow("Quick estimate",
                               fmt::format("{}% F / {}% R", store_.frontAxlePercent(), store_.rearAxlePercent()),
                               panel::kDetail),
              caption("The quick estimate is the store's fixed split, as in the telemetry row."))));
    rows.push_back(ui::vstack(
        4, HorizontalAlignment::leading,
        items(caption("Corners against their wheel limits"),
              ui::grid(2, 6,
                       items(cornerCell("Front left", f.front.left), cornerCell("Front right", f.front.right),
                             cornerCell("Rear left", f.rear.left), cornerCell("Rear right", f.rear.right))))));
    const double frontRating = f.front.axle.ratingKg;
    rows.push_back(panel::figureRow("Front, hard braking",
                                    fmt::format("{:.0f} of {:.0f} kg", f.frontUnderBrakingKg, frontRating),
                                    f.frontUnderBrakingKg > frontRating ? panel::kRed : Color::white));
    rows.push_back(panel::figureRow("Centre of gravity", fmt::format("{:.2f} m high", f.centreOfGravityM.z)));

    std::vector<Element> seasons;
    for (const plan::SeasonEnergy& s : f.energy.seasons) {
        seasons.push_back(
            panel::figureRow(plan::seasonName(s.season),
                             s.covered ? std::string("sun covers it") : fmt::format("{:.1f} days", s.autonomyDays),
                             s.covered ? Color::mint : Color::yellow));
    }
    rows.push_back(ui::vstack(2, HorizontalAlignment::leading,
                              items(caption(fmt::format("Days of power ({:.0f} Wh a day, {:.0f} Wh usable)",
                                                        f.energy.useWh, f.energy.usableWh)),
                                    std::move(seasons[0]), std::move(seasons[1]), std::move(seasons[2]))));
    rows.push_back(panel::figureRow("Days of water", fmt::format("{:.1f} days", f.freshWaterDays), Color::cyan));

    if (f.warnings.empty()) {
        rows.push_back(ui::label("Every placement and load check passes", "checkmark.circle.fill")
                           .withFont(panel::rowFont())
                           .foregroundColor(Color::mint));
    }
    // Worst first, as the figure pass orders them.
    for (const plan::PlanWarning& w : f.warnings) {
        rows.push_back(ui::label(plan::warningText(plan, w), "exclamationmark.triangle.fill")
                           .withFont(panel::rowFont())
                           .foregroundColor(isSevere(w.kind) ? panel::kRed : panel::kAmber)
                           .withId("warning"));
    }
    return ui::section("FIGURES", std::move(rows));
}

}  // namespace trailwick
