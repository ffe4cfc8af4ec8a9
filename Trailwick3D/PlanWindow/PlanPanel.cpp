/*
 * Assembles the panel from a header, a notice line and a scrolling list of sections, and
 * implements the header, the notice and the copying and pasting of the plan's code. Button actions
 * capture the session, the store link or the notice state, not the panel. One Notice, kept in the
 * build context under a fixed key, joins two methods: the actions of codeRow() write it, and
 * noticeLine() draws and clears it. Setting it invalidates the context, so the message appears at
 * the next evaluation.
 */
#include "Trailwick3D/PlanWindow/PlanPanel.h"

#include <fmt/format.h>

#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/Plan/PlanCode.h"
#include "Trailwick3D/PlanWindow/PlanPanelStyle.h"

namespace trailwick {

namespace ui = orvane::platform::ui;
using ui::Color;
using ui::Element;
using ui::Fill;
using ui::Font;
using ui::HorizontalAlignment;
using ui::items;
using ui::Shape;
using ui::VerticalAlignment;

PlanPanel::PlanPanel(plan::PlanSession& session, TrailwickStore& store, PlanStoreLink& link)
    : session_(session), store_(store), link_(link) {}

Element PlanPanel::body(BuildContext& ctx) {
    // Held in a local until body() returns, so each state lookup in the sections and in
    // noticeLine() happens while this scope is open. noticeLine() and codeRow() must both ask for
    // the notice from inside it to get the same object.
    auto scope = ctx.scope("planPanel");
    std::vector<Element> sections;
    sections.push_back(partsSection(ctx));
    sections.push_back(selectedSection(ctx));
    sections.push_back(figuresSection());
    sections.push_back(wiringSection());
    sections.push_back(ui::section("PLAN CODE", items(codeRow(ctx))));
    if (showcaseExport) sections.push_back(showcaseSection());
    const Shape panel = Shape::roundedRectangle(16);
    // The header and the notice stand outside the list, so the answer to a copy or paste made far
    // down the panel is in view without scrolling.
    return ui::vstack(0, HorizontalAlignment::leading, items(header(), noticeLine(ctx), ui::list(std::move(sections))))
        .frameFixed(kWidth, std::nullopt)
        // Thicker than the bars': a panel of text over a bright van stays readable.
        .backgroundFill(Fill::of(ui::Material::regular), panel)
        .strokeOverlay(panel, Color::white.opacity(0.16f), 0.8f);
}

Element PlanPanel::header() {
    plan::PlanSession& session = session_;
    // Read once for both the look and the action: the button sets the opposite of what was drawn,
    // so two presses before a rebuild ask for the same state twice.
    const bool top = session.topView();
    Element title =
        ui::text(orvane::platform::printableText(session.name()) + (session.hasUnsavedChanges() ? " •" : ""))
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
    Element close =
        ui::button(ui::symbol("xmark").withFont(Font::caption().bold()).foregroundColor(Color::white), [&session] {
            session.setPlanMode(false);
        }).accessibility("Close plan mode (P)");
    return ui::hstack(8, VerticalAlignment::center,
                      items(std::move(title), ui::spacer(), std::move(topToggle), std::move(close)))
        .paddingEdges({12, 14, 2, 12});
}

// What the last action said (a code copied, a paste refused, a value the
// store clamped), until it is pressed away.
std::shared_ptr<ui::State<PlanPanel::Notice>> PlanPanel::noticeState(BuildContext& ctx) {
    // Shared: a copy's answer may come after the panel has closed.
    return ctx.sharedObject<ui::State<Notice>>(
        "planNotice", [&ctx] { return std::make_shared<ui::State<Notice>>(Notice{}, [&ctx] { ctx.invalidate(); }); });
}

Element PlanPanel::noticeLine(BuildContext& ctx) {
    auto& notice = *noticeState(ctx);
    std::vector<Element> lines;
    // An empty text means there is no notice, which is why a default Notice serves as the cleared
    // state below.
    if (!notice.get().text.empty()) {
        lines.push_back(ui::text(notice.get().text)
                            .withFont(panel::detailFont())
                            .foregroundColor(notice.get().refused ? panel::kRed : Color::mint)
                            .withId("planNoticeText"));
    }
    // Clamped values come from the link, not from the notice, so both can show at once: one notice
    // and two clamped values make three lines.
    for (const std::string& line : link_.clamped()) {
        lines.push_back(ui::text(line).withFont(panel::detailFont()).foregroundColor(panel::kAmber));
    }
    if (lines.empty()) return ui::empty();
    PlanStoreLink& link = link_;
    Element content = ui::vstack(3, HorizontalAlignment::leading, std::move(lines)).fullWidth(ui::Alignment::leading());
    return ui::button(
               std::move(content),
               [&notice, &link] {
                   // The whole block is one button, so a press has to empty both sources; clearing
                   // the notice alone would leave the amber lines standing.
                   notice.set(Notice{});
                   link.forgetClamped();
               },
               ui::ButtonStyle::plain)
        .paddingEdges({6, 14, 0, 14});
}

Element PlanPanel::codeRow(BuildContext& ctx) {
    const auto shared = noticeState(ctx);
    auto& notice = *shared;
    // Only the clipboard's answer goes through this weak pointer, since it may come late. The
    // other messages are set during the press itself and use the plain reference.
    const std::weak_ptr<ui::State<Notice>> later = shared;
    plan::PlanSession& session = session_;
    ui::DesktopServices& desktop = ctx.desktop();
    auto pill = [](std::string title, std::string symbol) {
        return ui::label(std::move(title), std::move(symbol))
            .withFont(Font::caption().semibold())
            .oneLine()
            .foregroundColor(Color::white)
            .paddingEdges(ui::EdgeInsets::symmetric(10, 6))
            .backgroundFill(Fill::of(Color::white.opacity(0.14f)), Shape::capsule());
    };
    Element copy = ui::button(pill("Copy plan code", "doc.on.doc"), [&session, &desktop, &notice, later] {
        std::string error;
        // Encoded when pressed, not when the panel was built, so the code holds the plan as it is
        // at that moment.
        const auto encoded = plan::PlanCode::encode(session.plan(), session.catalog(), error);
        if (!encoded) {
            notice.set({"No code: " + error, true});
            return;
        }
        // Taken by value because the encoded text is a local of this action and may be gone when
        // the answer arrives.
        const std::size_t length = encoded->code.size();
        desktop.copyToClipboard(encoded->code, [later, length](const ui::DesktopOutcome& outcome) {
            const auto notice = later.lock();
            if (!notice) return;
            notice->set(outcome.succeeded
                            ? Notice{fmt::format("The plan's code is on the clipboard ({} characters)", length), false}
                            : Notice{"The code could not be copied: " + outcome.reason, true});
        });
    });
    Element paste = ui::button(pill("Paste plan code", "doc.on.clipboard"), [&session, &desktop, &notice] {
        const auto text = desktop.clipboardText();
        if (!text) {
            notice.set({"The clipboard holds no text", true});
            return;
        }
        plan::PlanCode::Problem problem;
        // Decodes into a value of its own; the session is not touched until replace() below, so
        // each early return leaves the plan and the selection alone.
        auto pasted = plan::PlanCode::decode(*text, session.catalog(), problem);
        if (!pasted) {
            // The plan stays as it was.
            notice.set({orvane::platform::printableText(problem.message), true});
            return;
        }
        // Counted before the plan is moved into the session, since its parts can't be relied on
        // afterwards.
        const std::size_t parts = pasted->parts.size();
        // Pasting the same plan again stops here, so it adds no step to undo and keeps the
        // selection.
        if (*pasted == session.plan()) {
            notice.set({"The code is the plan as it stands", false});
            return;
        }
        // The selection is an index into the plan's parts. With part 7 selected and a pasted plan
        // of three parts, a kept index would point past the end, so it is dropped first.
        session.select(std::nullopt);
        session.replace(std::move(*pasted));
        notice.set({fmt::format("Pasted a plan of {} parts (Ctrl+Z takes it back)", parts), false});
    });
    return ui::vstack(8, HorizontalAlignment::leading, items(std::move(copy), std::move(paste)));
}

}  // namespace trailwick
