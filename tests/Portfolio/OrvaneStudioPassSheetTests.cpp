/*
 * Presses the toolbar button of a small hosted view, then checks the sheet it opens: texts, fonts,
 * colours, links and what is written to the stores. The view, the portfolio graph and the
 * assertions work over one pair of local and cloud stores, so a test can change or spoil stored
 * data and look at the next opening. Each opening makes a new pass object, and that object keeps
 * the snapshot it was made with until the sheet closes. Tests therefore have to close and reopen
 * the sheet to see a change in the profile.
 */
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "OrvaneNextKit/Ecosystem/PassSheet/OrvaneStudioPassSheet.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "Platform/UI/Symbols.h"
#include "Platform/UI/UITestHost.h"
#include "tests/Stores/Support/TempFolder.h"

namespace ui = orvane::platform::ui;
using orvane::OrvaneAppID;
using orvane::OrvanePortfolioGraph;
using orvane::OrvaneStudioPassSheet;
using orvane::testing::ScopedSettingsEnvironment;
using ui::Color;
using ui::Font;

namespace {

// Follows the "N of 12" count in the summary line; each test puts the count it expects in front.
const std::string kSummaryTail =
    " cross-app studio finishes unlocked via private iCloud Sync. Zero ads, zero tracking.";

// The pass presented as the control pill presents it: made once per
// presentation, for this application, on a graph over the test's stores.
class StudioPassTest : public ::testing::Test {
 protected:
    // Members are initialised in declaration order, not in the order written here: the environment
    // comes first, so its settings are in force when currentStores() runs. The host comes last
    // because its builder calls body(), which uses graph and sheetsMade.
    StudioPassTest()
        : stores(orvane::platform::currentStores()),
          graph(std::nullopt, stores, "com.orvane."),
          host({960, 680}, [this](ui::BuildContext& ctx) { return body(ctx); }) {}

    // Builds the presenting view on each evaluation. The flag in ctx.state outlives a rebuild, and
    // the sheet is bound to it, so setting it to true opens the pass and closing the pass puts it
    // back to false.
    ui::Element body(ui::BuildContext& ctx) {
        auto& shown = ctx.state<bool>("showStudioPassSheet", false);
        return ui::vstack(0, ui::HorizontalAlignment::center,
                          ui::items(ui::button(ui::symbol("sparkles.rectangle.stack"), [&shown] { shown.set(true); })
                                        .accessibility("Orvane Studio Pass")))
            .sheet("pass", shown.binding(), {ui::SheetDetent::large}, [this, &ctx](ui::SheetContext& sheet) {
                // The factory runs when no object is held under "passSheet" for this presentation.
                // Rebuilding the open sheet reuses the object, while closing and reopening runs
                // the factory again, which is what sheetsMade counts.
                auto& made = ctx.object<OrvaneStudioPassSheet>("passSheet", [this] {
                    ++sheetsMade;
                    return std::make_shared<OrvaneStudioPassSheet>(OrvaneAppID::brightmoor3D, graph);
                });
                return made.body(ctx, sheet);
            });
    }

    // The button shows just a symbol, so it is pressed by its accessibility label.
    bool open() { return host.press("Orvane Studio Pass"); }
    bool isOpen() { return host.host().sheet() != nullptr; }
    // Each comparison adds 0 or 1. Locked rewards draw "lock.circle" and unlocked ones
    // "checkmark.seal.fill", so these counts give the number of rewards in each state.
    std::size_t symbolCount(const std::string& name) {
        std::size_t n = 0;
        for (const auto& s : host.all(ui::ElementKind::symbol)) n += s->text == name;
        return n;
    }
    /// The links of the discovery section, in order.
    std::vector<ui::FoundElement> cards() { return host.all(ui::ElementKind::link); }

    // Must stay the first member: the stores below are opened under its settings, and it has to
    // outlive them.
    ScopedSettingsEnvironment environment;
    // Tests read and write through these pointers to inspect or spoil what the graph has stored.
    orvane::platform::StoreSet stores;
    OrvanePortfolioGraph graph;
    int sheetsMade = 0;
    // Must stay the last member, so that it is destroyed first, while the graph its builder refers
    // to still exists.
    ui::UITestHost host;
};

}  // namespace

TEST_F(StudioPassTest, ShowsTheSummaryRewardsAndCardsWithTheirStyles) {
    ASSERT_TRUE(open());
    EXPECT_EQ(host.host().sheetDetents(), std::vector<ui::SheetDetent>{ui::SheetDetent::large});
    EXPECT_TRUE(host.findText("Studio Pass"));
    // The text alone is not enough: control() must find the pressable element that the text
    // belongs to.
    EXPECT_TRUE(host.findText("Done").control());
    EXPECT_TRUE(host.findText("Unlocked & Available Studio Finishes"));
    EXPECT_TRUE(host.findText("Explore Sister 3D Studios"));

    const auto badge = host.findSymbol("sparkles.rectangle.stack.fill");
    ASSERT_TRUE(badge);
    EXPECT_EQ(badge->resolvedFont, Font::system(32));
    EXPECT_EQ(badge.color(), Color::cyan);
    EXPECT_EQ(host.findText("Orvane Studio Pass")->resolvedFont, Font::headline());
    const auto summary = host.findText("0 of 12" + kSummaryTail);
    ASSERT_TRUE(summary);
    EXPECT_EQ(summary->resolvedFont, Font::caption());
    EXPECT_EQ(summary.color(), Color::secondary);

    const auto& rewards = orvane::crossAppRewardDefinitions();
    // The last row of the table is the universal reward, which a shared blueprint unlocks.
    const auto& universal = rewards.back();
    const auto title = host.findText(universal.rewardTitle);
    ASSERT_TRUE(title);
    EXPECT_EQ(title->resolvedFont, Font::subheadline().semibold());
    const auto requirement = host.findText(universal.requirementText);
    ASSERT_TRUE(requirement);
    EXPECT_EQ(requirement->resolvedFont, Font::caption());
    EXPECT_EQ(requirement.color(), Color::secondary);
    const auto lock = host.findSymbol("lock.circle");
    ASSERT_TRUE(lock);
    EXPECT_EQ(lock->resolvedFont, Font::title3());
    EXPECT_EQ(lock.color(), Color::secondary);

    // Each row names its target application on a cyan capsule.
    const std::string target(orvane::displayName(universal.targetApp));
    // The target's name may also be the title of a discovery card, so finding the text proves
    // little. The loop looks at each occurrence for the one on the capsule background, and the
    // flag fails the test if there is none.
    bool capsule = false;
    for (const auto& found : host.findAllText(target)) {
        if (found.backgroundColor() == Color::cyan.opacity(0.14f)) {
            capsule = true;
            EXPECT_EQ(found->resolvedFont, Font::caption2().weighted(ui::FontWeight::medium));
        }
    }
    EXPECT_TRUE(capsule) << target;

    // Every icon of the sheet, the applications' included, draws a real glyph.
    for (const auto& symbol : host.all(ui::ElementKind::symbol)) {
        EXPECT_TRUE(ui::findSymbol(symbol->text)) << symbol->text;
    }
}

// Opening the pass records a visit to this application, yet the count stays at 0, because no
// reward in the table has this application as its source. Sharing a blueprint then unlocks just
// the universal reward, giving 1 of 12.
TEST_F(StudioPassTest, AFreshProfileReadsNoneOfTwelveThenOneAfterAShare) {
    ASSERT_TRUE(open());
    EXPECT_TRUE(host.hasText("0 of 12" + kSummaryTail));
    EXPECT_EQ(symbolCount("lock.circle"), 12u);
    EXPECT_EQ(symbolCount("checkmark.seal.fill"), 0u);

    // A share while the pass is open shows the next time it is opened.
    graph.recordBlueprintShared(OrvaneAppID::brightmoor3D);
    // Asks for a rebuild, so that the check below is about the snapshot held by the pass and not
    // about a tree that was simply not rebuilt.
    host.host().invalidate();
    EXPECT_TRUE(host.hasText("0 of 12" + kSummaryTail)) << "the pass keeps the snapshot it opened with";

    host.press("Done");
    EXPECT_FALSE(isOpen());
    ASSERT_TRUE(open());
    EXPECT_TRUE(host.hasText("1 of 12" + kSummaryTail));
    // One of the 12 rewards moved from lock to seal, which leaves 11 locks.
    EXPECT_EQ(symbolCount("lock.circle"), 11u);
    ASSERT_EQ(symbolCount("checkmark.seal.fill"), 1u);
    const auto seal = host.findSymbol("checkmark.seal.fill");
    EXPECT_EQ(seal.color(), Color::mint);
    // The seal sits on the universal reward's row.
    const auto title = host.findText(orvane::crossAppRewardDefinitions().back().rewardTitle);
    ASSERT_TRUE(title);
    // Compares vertical middles, with a tolerance of 1, against the title's enclosing element
    // rather than the title itself.
    EXPECT_NEAR(seal.frame().midY(), title.ancestors.back()->frame.midY(), 1.0f);
}

TEST_F(StudioPassTest, ListsEightCardsForThisApplicationEachOpeningItsStorePage) {
    ASSERT_TRUE(open());
    // The expected cards come from evaluating the same profile directly, so the test compares the
    // drawn links with the graph's own answer.
    const auto expected =
        OrvanePortfolioGraph::evaluate(graph.currentProfile(), OrvaneAppID::brightmoor3D).discoveryCards;
    ASSERT_EQ(expected.size(), 8u);
    const auto links = cards();
    ASSERT_EQ(links.size(), 8u);
    // Written out by hand, so a changed order in evaluate() fails here instead of changing both
    // sides of the comparison together.
    const OrvaneAppID order[] = {OrvaneAppID::roomCraft3D, OrvaneAppID::lumenYard,    OrvaneAppID::giftGrove,
                                 OrvaneAppID::orbitForge,  OrvaneAppID::calibreWorks, OrvaneAppID::quotePress,
                                 OrvaneAppID::galeBench,   OrvaneAppID::millHouse};
    for (std::size_t i = 0; i < links.size(); ++i) {
        EXPECT_EQ(expected[i].app, order[i]);
        EXPECT_EQ(links[i]->url, orvane::appStoreURL(order[i])) << i;
    }

    // The first card, looked at closely.
    const auto& card = expected.front();
    const auto perk = host.findText(card.perkSubtitle);
    ASSERT_TRUE(perk);
    EXPECT_EQ(perk->resolvedFont, Font::caption());
    EXPECT_EQ(perk.color(), Color::secondary);
    EXPECT_EQ(perk->resolvedLineLimit, 2);
    // The perk text lies inside the first link, which is why pressing the text further down opens
    // that card's page.
    ASSERT_EQ(perk.control(), links[0].element);
    // The path through the tree is fixed: the link holds one row, whose children are the icon,
    // then the text column with the name on top, and at the end the arrow. Changing the card's
    // layout means changing these indexes.
    const ui::Element& row = links[0]->children.at(0);
    const ui::Element& name = row.children.at(1).children.at(0);
    EXPECT_EQ(name.text, "RoomCraft 3D");
    EXPECT_EQ(name.resolvedFont, Font::subheadline().semibold());
    EXPECT_EQ(name.resolvedColor, Color::white);
    const ui::Element& icon = row.children.at(0);
    EXPECT_EQ(icon.text, std::string(orvane::iconSymbol(OrvaneAppID::roomCraft3D)));
    EXPECT_EQ(icon.frame.width, 28) << "the icon sits in a frame 28 wide";
    EXPECT_EQ(icon.resolvedFont, Font::title3());
    EXPECT_EQ(icon.resolvedColor, Color::cyan);
    const ui::Element& arrow = row.children.back();
    EXPECT_EQ(arrow.text, "arrow.up.right.square");
    EXPECT_EQ(arrow.resolvedColor, Color::secondary);
    // The whole row is the link: it spans the section's width.
    EXPECT_GT(links[0]->frame.width, 500);

    // Anywhere on a row opens that card's page with the desktop's handler.
    host.press(perk);
    // Comparing the whole list also shows that one press opened one page.
    EXPECT_EQ(host.desktop().openedURLs, std::vector<std::string>{card.appStoreURL});
    host.press(cards().at(7));  // found afresh: pressing rebuilt the tree
    EXPECT_EQ(host.desktop().openedURLs.back(), expected[7].appStoreURL);
    EXPECT_TRUE(isOpen()) << "the pass stays open behind the store page";
}

TEST_F(StudioPassTest, EachOpeningRecordsAVisitAndWritesBothStores) {
    // Building the graph and the view has stored nothing yet, so the profile found after open()
    // comes from the opening.
    EXPECT_EQ(stores.local->read(graph.key), std::nullopt);
    ASSERT_TRUE(open());
    EXPECT_EQ(sheetsMade, 1);
    // The cast gives both list elements the same pointer type, which the braced list needs in
    // order to deduce one.
    for (auto* store : {stores.local.get(), static_cast<orvane::platform::KeyValueStore*>(stores.cloud.get())}) {
        const auto stored = OrvanePortfolioGraph::readProfile(*store, graph.key);
        ASSERT_TRUE(stored.has_value());
        EXPECT_TRUE(stored->visitedApps.count("com.orvane.brightmoor3d"));
    }
    host.host().invalidate();
    host.update();
    EXPECT_EQ(sheetsMade, 1) << "one visit per opening, not per evaluation";

    // Spoil both copies: the next opening writes the profile again.
    stores.local->write(graph.key, "not a profile");
    stores.cloud->write(graph.key, "not a profile");
    // Closing drops the pass object, so the next open() makes a second one and records another
    // visit.
    host.dismissSheet();
    ASSERT_TRUE(open());
    EXPECT_EQ(sheetsMade, 2);
    const auto profile = graph.currentProfile();
    // Equality with the graph's profile shows that each spoiled copy was replaced by the full
    // profile, not merely by something readable.
    EXPECT_EQ(OrvanePortfolioGraph::readProfile(*stores.local, graph.key), profile);
    EXPECT_EQ(OrvanePortfolioGraph::readProfile(*stores.cloud, graph.key), profile);
}
