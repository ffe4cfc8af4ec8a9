/*
 * Builds the studio pass from a portfolio snapshot taken at construction. Recording the visit
 * returns that snapshot, and the three section builders only read it, so they agree with one
 * another and can run repeatedly without side effects. `body` stacks the sections in a list and
 * adds the button that closes the sheet.
 */
#include "OrvaneNextKit/Ecosystem/PassSheet/OrvaneStudioPassSheet.h"

#include <string>
#include <utility>
#include <vector>

#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"

namespace orvane {

namespace ui = platform::ui;
using ui::Color;
using ui::Element;
using ui::Font;
using ui::HorizontalAlignment;
using ui::VerticalAlignment;

OrvaneStudioPassSheet::OrvaneStudioPassSheet(OrvaneAppID currentApp)
    : OrvaneStudioPassSheet(currentApp, OrvanePortfolioGraph::shared()) {}

// The visit is recorded here rather than in `body`, so rebuilding the view does not record another
// one. Constructing a sheet without showing it still counts as a visit.
OrvaneStudioPassSheet::OrvaneStudioPassSheet(OrvaneAppID currentApp, OrvanePortfolioGraph& graph)
    : currentApp_(currentApp), snapshot_(graph.recordVisit(currentApp)) {}

Element OrvaneStudioPassSheet::summarySection() const {
    // With 3 unlocked among 12 rewards the line starts "3 of 12". The first number is the
    // snapshot's own count, not a tally of the flags drawn below, so whoever fills the snapshot
    // must keep the two in step.
    const std::string count = std::to_string(snapshot_.unlockedCount) + " of " +
                              std::to_string(snapshot_.rewards.size()) +
                              " cross-app studio finishes unlocked via private iCloud Sync. Zero ads, zero tracking.";
    auto row =
        ui::hstack(
            14, VerticalAlignment::center,
            ui::items(
                ui::symbol("sparkles.rectangle.stack.fill").withFont(Font::system(32)).foregroundColor(Color::cyan),
                ui::vstack(4, HorizontalAlignment::leading,
                           ui::items(ui::text("Orvane Studio Pass").withFont(Font::headline()),
                                     ui::text(count).withFont(Font::caption()).foregroundColor(Color::secondary)))))
            .paddingV(4);
    return ui::section("", ui::items(std::move(row)));
}

// Makes one row for each reward in snapshot order, locked ones included, so the number of rows
// matches the total in the summary.
Element OrvaneStudioPassSheet::rewardsSection() const {
    std::vector<Element> rows;
    rows.reserve(snapshot_.rewards.size());
    for (const CrossAppReward& reward : snapshot_.rewards) {
        // Only the symbol and its tint depend on the lock state; the font is applied later, once
        // for both cases.
        auto state = reward.isUnlocked ? ui::symbol("checkmark.seal.fill").foregroundColor(Color::mint)
                                       : ui::symbol("lock.circle").foregroundColor(Color::secondary);
        // The capsule names the application that receives the finish, not the one where it is
        // earned; the requirement text covers the earning side.
        auto target = ui::text(std::string(displayName(reward.targetApp)))
                          .withFont(Font::caption2().weighted(ui::FontWeight::medium))
                          .paddingH(8)
                          .paddingV(4)
                          .backgroundFill(ui::Fill::of(Color::cyan.opacity(0.14f)), ui::Shape::capsule());
        rows.push_back(ui::hstack(
            12, VerticalAlignment::center,
            ui::items(
                std::move(state).withFont(Font::title3()),
                ui::vstack(
                    2, HorizontalAlignment::leading,
                    ui::items(
                        ui::text(reward.rewardTitle).withFont(Font::subheadline().semibold()),
                        ui::text(reward.requirementText).withFont(Font::caption()).foregroundColor(Color::secondary))),
                ui::spacer(), std::move(target))));
    }
    return ui::section("Unlocked & Available Studio Finishes", std::move(rows));
}

// Shows the cards just as the snapshot lists them. Which applications appear, and how many, must
// be settled before this point, because nothing is filtered here. Without cards the section is
// still returned, with its heading and no rows.
Element OrvaneStudioPassSheet::discoverySection() const {
    std::vector<Element> rows;
    rows.reserve(snapshot_.discoveryCards.size());
    for (const CrossAppDiscoveryCard& card : snapshot_.discoveryCards) {
        // The fixed symbol width of 28 keeps the names aligned although the symbols differ in
        // width. The subtitle joins a tagline and a perk and can run long, hence the two-line
        // limit.
        auto rowLabel = ui::hstack(
            12, VerticalAlignment::center,
            ui::items(ui::symbol(std::string(iconSymbol(card.app)))
                          .withFont(Font::title3())
                          .foregroundColor(Color::cyan)
                          .frameFixed(28, std::nullopt),
                      ui::vstack(2, HorizontalAlignment::leading,
                                 ui::items(ui::text(std::string(displayName(card.app)))
                                               .withFont(Font::subheadline().semibold())
                                               .foregroundColor(Color::white),
                                           ui::text(card.perkSubtitle)
                                               .withFont(Font::caption())
                                               .foregroundColor(Color::secondary)
                                               .withLineLimit(2))),
                      ui::spacer(),
                      ui::symbol("arrow.up.right.square").withFont(Font::caption()).foregroundColor(Color::secondary)));
        // The whole row is the link, so a click anywhere on it opens the store page.
        rows.push_back(ui::link(std::move(rowLabel), card.appStoreURL));
    }
    return ui::section("Explore Sister 3D Studios", std::move(rows));
}

Element OrvaneStudioPassSheet::body(ui::BuildContext&, const ui::SheetContext& sheet) {
    // The callback is copied into the button because a press comes after `body` has returned, when
    // the `sheet` reference may no longer be valid. With an empty callback the button does
    // nothing.
    auto done = ui::button(ui::text("Done").withFont(Font::body().semibold()), [dismiss = sheet.dismiss] {
        if (dismiss) dismiss();
    });
    return ui::navigation(kTitle, ui::list(ui::items(summarySection(), rewardsSection(), discoverySection())),
                          std::nullopt, std::move(done));
}

}  // namespace orvane
