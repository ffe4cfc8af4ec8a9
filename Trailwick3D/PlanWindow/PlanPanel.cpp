#include "Trailwick3D/PlanWindow/PlanPanel.h"

#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/PlanWindow/PlanPanelStyle.h"

namespace trailwick {

namespace ui = orvane::platform::ui;
using ui::Color;
using ui::Element;
using ui::Fill;
using ui::Font;
using ui::FontWeight;
using ui::HorizontalAlignment;
using ui::Shape;
using ui::VerticalAlignment;
using ui::items;

PlanPanel::PlanPanel(plan::PlanSession& session, TrailwickStore& store, PlanStoreLink& link)
    : session_(session), store_(store), link_(link) {}

Element PlanPanel::body(BuildContext& ctx) {
    auto scope = ctx.scope("planPanel");
    std::vector<Element> sections;
    sections.push_back(partsSection(ctx));
    sections.push_back(selectedSection(ctx));
    sections.push_back(figuresSection());
    sections.push_back(wiringSection());
    if (showcaseExport) sections.push_back(showcaseSection());
    const Shape panel = Shape::roundedRectangle(16);
    return ui::vstack(0, HorizontalAlignment::leading,
                      items(header(), noticeLine(ctx), ui::list(std::move(sections))))
        .frameFixed(kWidth, std::nullopt)
        .backgroundFill(Fill::of(ui::Material::ultraThin), panel)
        .strokeOverlay(panel, Color::white.opacity(0.16f), 0.8f);
}

Element PlanPanel::header() {
    plan::PlanSession& session = session_;
    const bool top = session.topView();
    Element title = ui::text(orvane::platform::printableText(session.name()) + (session.hasUnsavedChanges() ? " •" : ""))
                        .withFont(Font::headline())
                        .foregroundColor(Color::white)
                        .oneLine();
    Element topToggle =
        ui::button(ui::label("Top", "square.grid.2x2.fill")
                       .withFont(Font::caption().semibold())
                       .foregroundColor(top ? Color::black : Color::white)
                       .paddingEdges(ui::EdgeInsets::symmetric(8, 4))
                       .backgroundFill(Fill::of(top ? Color::orange : Color::white.opacity(0.14f)), Shape::capsule()),
                   [&session, top] { session.setTopView(!top); })
            .accessibility(top ? "Back to the scene camera" : "Top view");
    Element close = ui::button(ui::symbol("xmark").withFont(Font::caption().bold()).foregroundColor(Color::white),
                               [&session] { session.setPlanMode(false); })
                        .accessibility("Close plan mode (P)");
    return ui::hstack(8, VerticalAlignment::center, items(std::move(title), ui::spacer(), std::move(topToggle),
                                                           std::move(close)))
        .paddingEdges({12, 14, 2, 12});
}

Element PlanPanel::noticeLine(BuildContext&) { return ui::empty(); }

Element PlanPanel::selectedSection(BuildContext&) { return ui::section("SELECTED PART", {}); }
Element PlanPanel::figuresSection() { return ui::section("FIGURES", {}); }
Element PlanPanel::wiringSection() { return ui::section("WIRING", {}); }
Element PlanPanel::codeRow(BuildContext&) { return ui::empty(); }

void PlanPanel::placeAtFreeSpot(const std::string& partId) { session_.placeAtFreeSpot(partId); }

}  // namespace trailwick
