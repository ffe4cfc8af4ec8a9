/*
 * Turns the plan's computed figures into the five short texts of the clip's caption, in a fixed
 * order. The mass items take their tone from a limit status in the figures, while power and water
 * stay plain whatever they say. Nothing is kept between calls.
 */
#include "Trailwick3D/Showcase/ShowcaseCaption.h"

#include <fmt/format.h>

namespace trailwick::showcase {

namespace {

CaptionItem::Tone toneOf(plan::LimitStatus status) {
    switch (status) {
        case plan::LimitStatus::clear:
            return CaptionItem::Tone::plain;
        case plan::LimitStatus::buffer:
            return CaptionItem::Tone::caution;
        case plan::LimitStatus::over:
            return CaptionItem::Tone::over;
    }
    return CaptionItem::Tone::plain;
}

CaptionItem axle(const char* name, const plan::RatedLoad& load) {
    return {fmt::format("{} axle {:.0f} / {:.0f} kg", name, load.loadKg, load.ratingKg), toneOf(load.status)};
}

}  // namespace

std::vector<CaptionItem> captionItems(const plan::PlanFigures& figures) {
    std::vector<CaptionItem> items;
    // Coloured by the gross figure's status, not by the added mass itself.
    items.push_back({fmt::format("Added {:.0f} kg", figures.addedKg), toneOf(figures.gross.status)});
    items.push_back(axle("Front", figures.front.axle));
    items.push_back(axle("Rear", figures.rear.axle));
    // Winter is the season the budget is planned for: the least sun.
    const plan::SeasonEnergy* winter = nullptr;
    for (const auto& season : figures.energy.seasons) {
        if (season.season == plan::Season::winter) winter = &season;
    }
    if (winter && winter->covered) {
        items.push_back({"Power covered in winter"});
    } else {
        // A plan without a winter entry reads 0.0 days rather than losing the item, so the caption
        // keeps five items and its line layout.
        items.push_back({fmt::format("Power {:.1f} days in winter", winter ? winter->autonomyDays : 0.0)});
    }
    items.push_back({fmt::format("Water {:.1f} days", figures.freshWaterDays)});
    return items;
}

}  // namespace trailwick::showcase
