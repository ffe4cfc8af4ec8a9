// The panel's Parts section: the catalog by category, one category open at
// a time, and a search that filters every category as it is typed.

#include <fmt/format.h>

#include <cctype>

#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/PlanWindow/PlanPanel.h"
#include "Trailwick3D/PlanWindow/PlanPanelStyle.h"

namespace trailwick {

namespace ui = orvane::platform::ui;
using plan::PartCategory;
using plan::PartSpec;
using plan::PowerRole;
using ui::Color;
using ui::Element;
using ui::Font;
using ui::HorizontalAlignment;
using ui::items;
using ui::VerticalAlignment;

namespace {

// These titles are search terms as well as headings, because matches() looks in them: renaming one
// changes what a query finds. The switch has no default, so a compiler that checks enum switches
// can point out a category added without a title.
std::string categoryTitle(PartCategory c) {
    switch (c) {
        case PartCategory::sleeping:
            return "Sleeping";
        case PartCategory::galley:
            return "Galley";
        case PartCategory::fridge:
            return "Fridges";
        case PartCategory::water:
            return "Water";
        case PartCategory::electrical:
            return "Electrical";
        case PartCategory::climate:
            return "Climate";
        case PartCategory::seating:
            return "Seating";
        case PartCategory::storage:
            return "Storage";
        case PartCategory::outside:
            return "Outside";
        case PartCategory::crew:
            return "Crew and pets";
    }
    // Reached only by a value that is none of the categories above.
    return "";
}

std::string lower(std::string_view text) {
    std::string out(text);
    // The cast matters: std::tolower is undefined for a negative char, which a byte of a UTF-8
    // name can be. Folding goes byte by byte, so in the default C locale only A to Z change and
    // accented letters must be typed in their own case.
    for (char& c : out) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

// What a person may type to find a part: words of its name, its id, its category.
bool matches(const PartSpec& spec, const std::string& query) {
    if (query.empty()) return true;
    // The query is looked for as one piece, spaces included, and isn't split into words. "wat"
    // finds the whole Water category through its title, while "tank water" doesn't find a part
    // named "Water tank".
    const std::string q = lower(query);
    return lower(spec.name).find(q) != std::string::npos || lower(spec.id).find(q) != std::string::npos ||
           lower(categoryTitle(spec.category)).find(q) != std::string::npos;
}

}  // namespace

// Joins the mass, the one figure that suits the power role, and the tank volume. The last two are
// independent, so a 4 kg load of 30 W with a 12 L tank reads "4.0 kg · 30 W · 12 L".
std::string PlanPanel::partDetail(const PartSpec& spec) {
    std::string detail = fmt::format("{:.1f} kg", spec.massKg());
    switch (spec.power) {
        case PowerRole::load:
            detail += fmt::format(" · {:.0f} W", spec.drawW);
            break;
        case PowerRole::panel:
            detail += fmt::format(" · {:.0f} W peak", spec.peakW);
            break;
        case PowerRole::battery:
            detail += fmt::format(" · {:.0f} Ah", spec.capacityAh);
            break;
        case PowerRole::inverter:
            detail += fmt::format(" · {:.0f} W", spec.ratedW);
            break;
        case PowerRole::solarController:
        case PowerRole::dcDcCharger:
        case PowerRole::shoreCharger:
            detail += fmt::format(" · {:.0f} A", spec.chargeA);
            break;
        case PowerRole::none:
        case PowerRole::distribution:
            break;
    }
    // Both conditions are needed: a part with a fluid kind but a capacity of zero gets no volume.
    if (spec.fluid != plan::FluidKind::none && spec.fluidCapacityL > 0) {
        detail += fmt::format(" · {:.0f} L", spec.fluidCapacityL);
    }
    return detail;
}

Element PlanPanel::partEntry(const PartSpec& spec) {
    // The panel is made afresh at each evaluation: actions hold the session.
    plan::PlanSession& session = session_;
    // Copied so that the press, the element's id and the drag carry the id itself and don't depend
    // on the spec reference later.
    const std::string id = spec.id;
    Element content =
        ui::hstack(
            8, VerticalAlignment::center,
            items(ui::vstack(
                      2, HorizontalAlignment::leading,
                      items(ui::text(orvane::platform::printableText(spec.name))
                                .withFont(panel::rowFont())
                                .foregroundColor(Color::white)
                                .withLineLimit(2),
                            ui::text(partDetail(spec)).withFont(panel::detailFont()).foregroundColor(panel::kDetail))),
                  ui::spacer(), ui::symbol("plus").withFont(Font::caption().bold()).foregroundColor(Color::orange)))
            .fullWidth(ui::Alignment::leading());
    // A press leaves the choice of position to the session. The raw id goes to the session and the
    // drag, while the name shown or read aloud passes through printableText().
    return ui::button(
               std::move(content), [&session, id] { session.placeAtFreeSpot(id); }, ui::ButtonStyle::plain)
        .accessibility("Place " + orvane::platform::printableText(spec.name))
        .withId("part:" + id)
        // Dragged into the 3D view, the part lands where it is let go.
        .dragSource(id);
}

Element PlanPanel::partsSection(BuildContext& ctx) {
    // Both live in the build context because the panel object doesn't last between evaluations.
    // The open category is a single number, with -1 for none, which is what keeps at most one open
    // outside a search.
    auto& search = ctx.state<std::string>("partSearch", "");
    auto& open = ctx.state<int>("openCategory", -1);
    const std::string query = search.get();
    std::vector<Element> rows;
    rows.push_back(ui::textField("Search parts", search.binding()).withFont(panel::rowFont()).withId("partSearch"));

    std::size_t found = 0;
    for (PartCategory category : orvane::allCases<PartCategory>()) {
        std::vector<const PartSpec*> inCategory;
        // The catalog is walked once for each category, so parts keep the catalog's order within
        // their heading.
        for (const PartSpec& spec : session_.catalog().parts()) {
            if (spec.category == category && matches(spec, query)) inCategory.push_back(&spec);
        }
        if (inCategory.empty()) continue;
        // Counted before the folded categories are skipped, so the "No part matches" line depends
        // on matches, not on the rows that happen to be visible.
        found += inCategory.size();
        const int index = static_cast<int>(category);
        // While searching, every category with a match is open.
        const bool expanded = !query.empty() || open.get() == index;
        Element title =
            ui::hstack(6, VerticalAlignment::center,
                       items(ui::symbol(expanded ? "chevron.down" : "chevron.right")
                                 .withFont(Font::caption().bold())
                                 .foregroundColor(panel::kDetail),
                             ui::text(categoryTitle(category)).withFont(panel::rowFont().semibold()), ui::spacer()))
                .fullWidth(ui::Alignment::leading())
                .foregroundColor(Color::white);
        // Pressing an open category stores -1 and folds it; pressing another replaces the number,
        // which folds the previous one. During a search each category shown counts as expanded, so
        // a press stores -1 and shows its effect once the query is emptied.
        rows.push_back(
            ui::button(
                std::move(title), [&open, index, expanded] { open.set(expanded ? -1 : index); }, ui::ButtonStyle::plain)
                .withId("category:" + std::string(orvane::rawValue(category))));
        if (!expanded) continue;
        for (const PartSpec* spec : inCategory) rows.push_back(partEntry(*spec));
    }
    if (found == 0) {
        rows.push_back(ui::text("No part matches \u201C" + orvane::platform::printableText(query) + "\u201D")
                           .withFont(panel::rowFont())
                           .foregroundColor(panel::kDetail));
    }
    return ui::section("PARTS", std::move(rows));
}

}  // namespace trailwick
