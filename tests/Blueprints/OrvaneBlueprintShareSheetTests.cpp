/*
 * Drives the blueprint share sheet through a simulated UI host and checks what it shows, imports,
 * shares and stores. The harness stands in for the screen that presents the sheet: pressing its
 * button sets a flag, the sheet object is then made from the current blueprint, and imported
 * scenes are collected in a vector. The fixture puts that harness on top of a portfolio graph and
 * its stores, so tests can compare what is on screen with the share count and the saved profile.
 * Expected codes and sizes come mostly from encoding the same blueprint again. Since the scene is
 * taken when the sheet is made, a test must set the blueprint before it opens the sheet. The last
 * suite repeats one share on two cloud backends and reads the result through a separate tool
 * process.
 */
#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Blueprints/ShareSheet/OrvaneBlueprintShareSheet.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneCloudflareRoomLink.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "Platform/UI/Symbols.h"
#include "Platform/UI/UITestHost.h"
#include "Trailwick3D/TrailwickStore.h"
#include "tests/Blueprints/BlueprintFixtures.h"
#include "tests/Stores/Support/ChildProcess.h"
#include "tests/Stores/Support/RedisServerProcess.h"
#include "tests/Stores/Support/TempFolder.h"

namespace ui = orvane::platform::ui;
using orvane::Orvane3DBlueprint;
using orvane::OrvaneAppID;
using orvane::OrvaneBlueprintShareSheet;
using orvane::OrvanePortfolioGraph;
using orvane::testing::exampleVan;
using orvane::testing::ScopedSettingsEnvironment;
using ui::Color;
using ui::Font;

namespace {

// Serves in both directions: its presence shows that an import ran and failed, its absence that
// the load button did nothing or that a new sheet started without a banner.
const std::string kRejected = "Invalid or incomplete OV3D share code.";
// Passed to the graph and the workspace ledger alike, and it is also the start of the app name
// that the profile tool test expects, com.orvane.brightmoor3d.
const std::string kMaker = "com.orvane.";

// The sheet presented as the control pill presents it: a button sets the
// flag, the sheet's content makes the sheet object once per presentation
// from the blueprint of that moment.
class ShareSheetHarness {
    // Declared first: the host evaluates the body as it is made.
    OrvanePortfolioGraph& graph_;
    // A function rather than a stored blueprint, so that a test can change its scene between two
    // presentations and have the next one pick it up.
    std::function<Orvane3DBlueprint()> makeBlueprint_;

 public:
    // The host keeps a lambda that holds this, so a harness must stay at the address where it was
    // built. The graph is held by reference and has to outlive the harness.
    explicit ShareSheetHarness(OrvanePortfolioGraph& graph, std::function<Orvane3DBlueprint()> makeBlueprint)
        : graph_(graph),
          makeBlueprint_(std::move(makeBlueprint)),
          host({960, 680}, [this](ui::BuildContext& ctx) { return body(ctx); }) {}

    // The button shows only a symbol, so it is found by its accessibility label. The result is
    // that of the press; whether a sheet appeared is what isOpen() tells.
    bool open() { return host.press("Share 3D Blueprint or Live Room"); }
    bool isOpen() { return host.host().sheet() != nullptr; }
    /// The text field's value as the sheet shows it.
    std::string fieldText() {
        const auto fields = host.all(ui::ElementKind::textField);
        return fields.empty() ? std::string("<no field>") : fields.front()->textValue.get();
    }
    // Looks up the text first and then the control it belongs to, so null can mean that the text
    // is absent as well as that it is not part of a control.
    const ui::Element* control(const std::string& title) {
        const auto found = host.findText(title);
        return found ? found.control() : nullptr;
    }
    // Field 0 is the sheet's only text field. The result of the press is dropped, so callers judge
    // the outcome by the banner, the imported scenes or whether the sheet is still open.
    void importText(const std::string& text) {
        host.type(0, text);
        host.press("Load 3D Scene");
    }

    // This counter and the vector below are written by closures that the host holds. As they are
    // declared before the host, they exist before it first evaluates the body and are destroyed
    // after it.
    int sheetsMade = 0;
    std::vector<Orvane3DBlueprint> imported;
    ui::UITestHost host;

 private:
    // The flag lives in the context's state and not in the harness, so it survives re-evaluation.
    // The sheet gets a binding to it, which lets a dismissal clear the same flag that the button
    // sets.
    ui::Element body(ui::BuildContext& ctx) {
        auto& shown = ctx.state<bool>("showShareSheet", false);
        return ui::vstack(0, ui::HorizontalAlignment::center,
                          ui::items(ui::button(ui::symbol("square.and.arrow.up"), [&shown] { shown.set(true); })
                                        .accessibility("Share 3D Blueprint or Live Room")))
            .sheet("share", shown.binding(), {ui::SheetDetent::medium, ui::SheetDetent::large},
                   [this, &ctx](ui::SheetContext& sheet) {
                       // The blueprint is fetched inside the factory, which runs only when the
                       // context holds no sheet object yet. Fetched outside it, the scene would be
                       // read again at each evaluation and an open sheet could change its code.
                       auto& made = ctx.object<OrvaneBlueprintShareSheet>("shareSheet", [this] {
                           ++sheetsMade;
                           return std::make_shared<OrvaneBlueprintShareSheet>(
                               OrvaneAppID::brightmoor3D, makeBlueprint_(),
                               [this](const Orvane3DBlueprint& b) { imported.push_back(b); }, graph_);
                       });
                       return made.body(ctx, sheet);
                   });
    }
};

// Member order matters here: the settings environment must be in place before currentStores() is
// called, the graph needs the stores, and the harness needs the graph and the blueprint. C++
// initialises members in the order of declaration, whatever the order in the constructor's list.
class ShareSheetTest : public ::testing::Test {
 protected:
    // The lambda returns a copy of the fixture's blueprint at the time of the call, so assigning
    // to blueprint affects the next presentation and not the one already open.
    ShareSheetTest()
        : stores(orvane::platform::currentStores()),
          graph(std::nullopt, stores, kMaker),
          sheet(graph, [this] { return blueprint; }) {}

    std::int64_t recordedShares() const { return graph.currentProfile().sharedBlueprintCount; }
    ui::UITestHost& host() { return sheet.host; }

    ScopedSettingsEnvironment environment;
    orvane::platform::StoreSet stores;
    OrvanePortfolioGraph graph;
    Orvane3DBlueprint blueprint = exampleVan();
    ShareSheetHarness sheet;
};

}  // namespace

TEST_F(ShareSheetTest, ShowsItsSectionsWithTheirTextsFontsAndColours) {
    ASSERT_TRUE(sheet.open());
    const auto package = orvane::OrvaneUGCShareCodec::encode(blueprint);
    // An empty code would make the later look-up of the code's text meaningless, so the test stops
    // here.
    ASSERT_FALSE(package.shareCode.empty());

    EXPECT_TRUE(host().findText("3D Blueprint Share"));
    for (const char* header :
         {"Share This 3D Scene", "Instant Cloudflare 3s Browser Room Link", "Import a Friend's 3D Code"}) {
        EXPECT_TRUE(host().findText(header)) << header;
    }
    EXPECT_EQ(host().all(ui::ElementKind::section).size(), 3u) << "no banner section before an import";

    struct Row {
        std::string text;
        Font font;
        Color color;
    };
    // The size and the code are taken from a fresh encoding, while the room code is spelled out.
    // The invite test ties the same BRI-3NV to makeInvite("Bri", ...) for this blueprint.
    const Row rows[] = {
        {"Van", Font::headline(), Color::white},
        {"Compact " + std::to_string(package.compressedBytes) +
             "-byte share code \u2014 send by message or AirDrop so anyone can open your exact 3D setup.",
         Font::caption(), Color::secondary},
        {package.shareCode, Font::caption2().monospaced(), Color::white},
        {"BRI-3NV", Font::headline().bold().monospaced(), Color::cyan},
        {"Share for 3-second Safari preview & cross-device sync", Font::caption2(), Color::white},
    };
    for (const Row& row : rows) {
        const auto found = host().findText(row.text);
        ASSERT_TRUE(found) << row.text;
        EXPECT_EQ(found->resolvedFont, row.font) << row.text;
        EXPECT_EQ(found.color(), row.color) << row.text;
    }
    const auto code = host().findText(package.shareCode);
    EXPECT_EQ(code->resolvedLineLimit, 3);
    EXPECT_EQ(code.backgroundColor(), Color::secondary.opacity(0.12f));

    const ui::Element* share = sheet.control("Share Code");
    ASSERT_NE(share, nullptr);
    EXPECT_EQ(share->kind, ui::ElementKind::shareButton);
    EXPECT_EQ(share->buttonStyle, ui::ButtonStyle::borderedProminent);
    EXPECT_TRUE(host().findSymbol("square.and.arrow.up"));
    const ui::Element* invite = sheet.control("Invite");
    ASSERT_NE(invite, nullptr);
    EXPECT_EQ(invite->buttonStyle, ui::ButtonStyle::bordered);
    EXPECT_TRUE(host().findSymbol("globe"));
    // The share button spans the row; the code's box too.
    EXPECT_GT(share->frame.width, 400);
    EXPECT_NEAR(code.ancestors.back()->frame.width, share->frame.width, 1.0f);

    const auto fields = host().all(ui::ElementKind::textField);
    ASSERT_EQ(fields.size(), 1u);
    EXPECT_EQ(fields[0]->text, "Paste OV3D-... share code");
    EXPECT_EQ(fields[0]->resolvedFont, Font::caption().monospaced());
    const ui::Element* load = sheet.control("Load 3D Scene");
    ASSERT_NE(load, nullptr);
    EXPECT_EQ(load->buttonStyle, ui::ButtonStyle::borderedProminent);
    EXPECT_TRUE(host().findText("Done").control());

    // Every icon of the sheet draws a real glyph.
    for (const auto& symbol : host().all(ui::ElementKind::symbol)) {
        EXPECT_TRUE(ui::findSymbol(symbol->text)) << symbol->text;
    }
}

TEST_F(ShareSheetTest, CompactSizeLineShowsThePayloadNotTheJSON) {
    const auto package = orvane::OrvaneUGCShareCodec::encode(blueprint);
    // With equal sizes the two checks below would contradict each other, so the example must be
    // one whose payload and JSON differ in length.
    ASSERT_NE(package.compressedBytes, package.rawJSONBytes);
    ASSERT_TRUE(sheet.open());
    const std::string tail =
        "-byte share code \u2014 send by message or AirDrop so anyone can open your exact 3D setup.";
    EXPECT_TRUE(host().hasText("Compact " + std::to_string(package.compressedBytes) + tail));
    EXPECT_FALSE(host().hasText("Compact " + std::to_string(package.rawJSONBytes) + tail));
}

// Validation does not block sharing: the code is still shown and copied, both share buttons stay
// enabled, and the validation notes are kept off the sheet.
TEST_F(ShareSheetTest, AnInvalidPackageStillShowsItsCodeAndItsShareButtons) {
    struct Row {
        const char* name;
        Orvane3DBlueprint blueprint;
    };
    Orvane3DBlueprint blank = exampleVan();
    blank.title = "";
    Orvane3DBlueprint farAway = exampleVan();
    farAway.nodes[0].x = 20000;
    for (const Row& row : {Row{"empty title", blank}, Row{"node out of bounds", farAway}}) {
        // Must come before open(), as the sheet takes its blueprint when it is made.
        blueprint = row.blueprint;
        const auto package = orvane::OrvaneUGCShareCodec::encode(blueprint);
        ASSERT_FALSE(package.isValid) << row.name;
        ASSERT_TRUE(sheet.open()) << row.name;
        EXPECT_TRUE(host().hasText(package.shareCode)) << row.name;
        for (const auto& note : package.validationNotes) EXPECT_FALSE(host().hasText(note)) << row.name;
        for (const char* button : {"Share Code", "Invite"}) {
            const ui::Element* control = sheet.control(button);
            ASSERT_NE(control, nullptr) << row.name;
            EXPECT_TRUE(control->resolvedEnabled) << row.name;
        }
        host().press("Share Code");
        host().press("Copy");
        EXPECT_EQ(host().desktop().clipboard, package.shareCode) << row.name;
        // Closing the sheet makes the next row's open() build a new one from that row's blueprint;
        // a sheet left open would keep the old code.
        host().dismissSheet();
    }
}

TEST_F(ShareSheetTest, LoadIsDisabledWhileTheFieldHoldsOnlyWhiteSpace) {
    struct Row {
        const char* name;
        std::string text;
        bool enabled;
    };
    // The disabled rows come first because the sheet stays open through the loop: a banner left by
    // an enabled row could still be on show when a disabled one is checked. The Unicode row holds
    // a no-break space, a line separator and an ideographic space, so trimming ASCII white space
    // alone is not enough. A single "x" enables the button, since the text is judged only when it
    // is loaded.
    const Row rows[] = {
        {"empty", "", false},
        {"spaces", "   ", false},
        {"spaces and line breaks", " \n\t\r\n ", false},
        {"Unicode spaces", "\u00A0\u2028\u3000", false},
        {"one letter", "x", true},
        {"code among spaces", "  OV3D-1  ", true},
    };
    ASSERT_TRUE(sheet.open());
    for (const Row& row : rows) {
        host().type(0, row.text);
        const ui::Element* load = sheet.control("Load 3D Scene");
        ASSERT_NE(load, nullptr) << row.name;
        EXPECT_EQ(load->resolvedEnabled, row.enabled) << row.name;
        // Pressed even when disabled: the missing banner then shows that the press did not reach
        // the import.
        host().press("Load 3D Scene");
        EXPECT_EQ(host().hasText(kRejected), row.enabled) << row.name << ": a disabled button does nothing";
        EXPECT_TRUE(sheet.isOpen()) << row.name;
    }
    EXPECT_TRUE(sheet.imported.empty());
    EXPECT_EQ(recordedShares(), 0);
}

TEST_F(ShareSheetTest, ABareCodeAndItsDeepLinkImportTheSameScene) {
    const auto package = orvane::OrvaneUGCShareCodec::encode(exampleVan());
    blueprint = orvane::testing::storeVan();  // the scene on screen differs from the one imported
    struct Row {
        const char* name;
        std::string text;
    };
    // The link with a further parameter requires the code to end at the "&", and the last row
    // requires surrounding white space to be dropped before decoding.
    const Row rows[] = {
        {"bare code", package.shareCode},
        {"deep link", package.deepLinkURL},
        {"deep link with more query", package.deepLinkURL + "&source=chat"},
        {"code with spaces and a line break", "  " + package.shareCode + "\n"},
    };
    std::int64_t shares = 0;
    for (const Row& row : rows) {
        // Reopened for each row because the import before it closed the sheet. The fixture's graph
        // and the imported vector carry on, so both counts run from 1 to 4.
        ASSERT_TRUE(sheet.open()) << row.name;
        sheet.importText(row.text);
        ++shares;
        ASSERT_EQ(sheet.imported.size(), static_cast<std::size_t>(shares)) << row.name;
        EXPECT_EQ(sheet.imported.back(), exampleVan()) << row.name;
        EXPECT_EQ(recordedShares(), shares) << row.name << ": one recorded share per import";
        EXPECT_FALSE(sheet.isOpen()) << row.name << ": a successful import closes the sheet";
    }
    const auto profile = graph.currentProfile();
    EXPECT_TRUE(profile.milestones.count("shared_first_blueprint"));
    // Compares the graph's own view with what the local store holds, so the shares must have been
    // written and not just counted in memory.
    EXPECT_EQ(OrvanePortfolioGraph::readProfile(*stores.local, graph.key), profile);
}

TEST_F(ShareSheetTest, ARejectedCodeKeepsTheSheetOpenAndAValidOneThenClosesIt) {
    const auto package = orvane::OrvaneUGCShareCodec::encode(exampleVan());
    ASSERT_TRUE(sheet.open());
    struct Row {
        const char* name;
        std::string text;
    };
    // Each row breaks one part of a valid code. "OV3D-" is 5 characters long, so substr(5) keeps
    // all that follows the prefix; the last row replaces the first 13 characters, the prefix and
    // the 8 after it, and leaves the rest as it was.
    const Row rejected[] = {
        {"not a code", "hello there"},
        {"truncated body", package.shareCode.substr(0, package.shareCode.size() - 6)},
        {"lower-case prefix", "ov3d-" + package.shareCode.substr(5)},
        {"another hash", "OV3D-00000000" + package.shareCode.substr(13)},
    };
    for (const Row& row : rejected) {
        sheet.importText(row.text);
        EXPECT_TRUE(sheet.isOpen()) << row.name;
        const auto banner = host().findText(kRejected);
        ASSERT_TRUE(banner) << row.name;
        EXPECT_EQ(banner->resolvedFont, Font::caption().semibold());
        EXPECT_EQ(banner.color(), Color::cyan);
        EXPECT_EQ(sheet.fieldText(), row.text) << row.name << ": kept as typed, for correction";
    }
    // The three usual sections plus the banner's. Four rejections in a row still give one banner
    // section, not one each.
    EXPECT_EQ(host().all(ui::ElementKind::section).size(), 4u) << "the banner has a section of its own";
    EXPECT_TRUE(sheet.imported.empty());
    EXPECT_EQ(recordedShares(), 0) << "a rejected import records nothing";
    // No profile at all is in the local store, so neither making the graph nor opening the sheet
    // writes one; it takes a recorded share.
    EXPECT_EQ(stores.local->read(graph.key), std::nullopt);

    // Uses the sheet that is still open, which shows that earlier rejections do not stop a later
    // valid import.
    sheet.importText(package.shareCode);
    EXPECT_FALSE(sheet.isOpen());
    ASSERT_EQ(sheet.imported.size(), 1u);
    EXPECT_EQ(recordedShares(), 1);
}

TEST_F(ShareSheetTest, ABannerAfterAnImportReadsLoadedAndTheTitle) {
    // The banner is set before the sheet closes; a sheet made directly shows it.
    const auto package = orvane::OrvaneUGCShareCodec::encode(exampleVan());
    int handed = 0;
    OrvaneBlueprintShareSheet made(
        OrvaneAppID::brightmoor3D, orvane::testing::storeVan(), [&](const Orvane3DBlueprint&) { ++handed; }, graph);
    // A default SheetContext has no presentation behind it to close, so the view stays up after
    // the import and its banner can be read. The host refers to the sheet object and is declared
    // after it, so it is destroyed first.
    ui::UITestHost direct({960, 680}, [&](ui::BuildContext& ctx) { return made.body(ctx, ui::SheetContext{}); });
    direct.type(0, package.deepLinkURL);
    direct.press("Load 3D Scene");
    EXPECT_EQ(handed, 1);
    EXPECT_EQ(made.statusBanner(), std::optional<std::string>("Loaded \"Van\"!"));
    EXPECT_TRUE(direct.hasText("Loaded \"Van\"!"));
}

TEST_F(ShareSheetTest, ASendersTitleIsShownWithItsControlCharactersEscaped) {
    auto hostile = exampleVan();
    // The title holds an escape character, a bell and a line break, along with quotes that imitate
    // the banner's own wording. It comes from whoever made the code, so it must not reach the
    // screen raw.
    hostile.title = "Van\x1B]0;owned\x07\nLoaded \"Official\"!";
    const auto package = orvane::OrvaneUGCShareCodec::encode(hostile);
    OrvaneBlueprintShareSheet made(
        OrvaneAppID::brightmoor3D, orvane::testing::storeVan(), [](const Orvane3DBlueprint&) {}, graph);
    ui::UITestHost direct({960, 680}, [&](ui::BuildContext& ctx) { return made.body(ctx, ui::SheetContext{}); });
    direct.type(0, package.shareCode);
    direct.press("Load 3D Scene");
    // The control characters turn into visible text, such as a backslash followed by x1B, and the
    // line break becomes a backslash and an n, which keeps the banner on one line. Quotes pass
    // through unchanged.
    const std::string banner = "Loaded \"Van\\x1B]0;owned\\x07\\nLoaded \"Official\"!\"!";
    EXPECT_EQ(made.statusBanner(), std::optional<std::string>(banner));
    EXPECT_TRUE(direct.hasText(banner));
}

TEST_F(ShareSheetTest, ShareCodeOffersTheCodeWithTheTitleAsSubjectAndCountsEveryTap) {
    const auto package = orvane::OrvaneUGCShareCodec::encode(blueprint);
    ASSERT_TRUE(sheet.open());
    ASSERT_TRUE(host().press("Share Code"));
    // The menu is open but nothing has been chosen yet, so the count cannot depend on which entry
    // is picked, or on whether one is.
    EXPECT_EQ(recordedShares(), 1) << "counted at the tap";
    ASSERT_TRUE(host().press("Copy"));
    EXPECT_EQ(host().desktop().clipboard, package.shareCode);

    host().press("Share Code");
    host().press("Draft E-mail");
    ASSERT_EQ(host().desktop().mailDrafts.size(), 1u);
    // The pair is the subject and then the body: the blueprint's title and the bare code, not the
    // deep link.
    EXPECT_EQ(host().desktop().mailDrafts[0], std::make_pair(std::string("Van"), package.shareCode));

    host().press("Share Code");
    // Escape closes only the menu; the sheet underneath is still open below. This third tap shares
    // nothing, yet the count goes from 2 to 3.
    host().key(ui::kEscapeCharacters);  // the user walks away from the menu
    EXPECT_EQ(recordedShares(), 3) << "every tap counts, shared or not";
    EXPECT_TRUE(sheet.isOpen());
    const auto profile = graph.currentProfile();
    EXPECT_TRUE(profile.milestones.count("shared_first_blueprint"));
    EXPECT_TRUE(profile.unlockedRewardIDs.count("rw_universal_blueprint_pioneer"));
    EXPECT_EQ(OrvanePortfolioGraph::readProfile(*stores.cloud, graph.key), profile);
}

TEST_F(ShareSheetTest, InviteSharesThePreviewAddressOfTheRoom) {
    // Made here apart from the sheet, so the comparisons below hold only if the same name and
    // blueprint give the same room address each time.
    const auto room = orvane::OrvaneCloudflareRoomLink::makeInvite("Bri", blueprint);
    ASSERT_TRUE(room.previewURL.ends_with("/room/BRI-3NV"));
    ASSERT_TRUE(sheet.open());
    ASSERT_TRUE(host().press("Invite"));
    ASSERT_TRUE(host().press("Copy Link"));
    EXPECT_EQ(host().desktop().clipboard, room.previewURL);
    host().press("Invite");
    host().press("Open in Browser");
    // Exactly one address is expected, so the earlier Copy Link must not have opened a browser as
    // well.
    EXPECT_EQ(host().desktop().openedURLs, std::vector<std::string>{room.previewURL});
    EXPECT_EQ(recordedShares(), 0) << "an invite is not a shared blueprint";
}

TEST_F(ShareSheetTest, EachPresentationSharesTheSceneOfThatMomentAndStartsAfresh) {
    ASSERT_TRUE(sheet.open());
    const auto first = orvane::OrvaneUGCShareCodec::encode(blueprint).shareCode;
    EXPECT_TRUE(host().hasText(first));
    // Leaves both a banner and some text behind, so that the checks after reopening have something
    // that could wrongly survive.
    host().type(0, "not a code");
    host().press("Load 3D Scene");
    ASSERT_TRUE(host().hasText(kRejected));

    // The scene changes while the sheet is open: the sheet keeps its code.
    blueprint.parameters["batteryAh"] = 800;
    // Forces a new evaluation after the change. Without it the old code could still be on show
    // merely because nothing had been drawn again.
    host().host().invalidate();
    EXPECT_TRUE(host().hasText(first));
    EXPECT_EQ(sheet.sheetsMade, 1) << "made once per presentation, not per evaluation";

    ASSERT_TRUE(host().press("Done"));
    EXPECT_FALSE(sheet.isOpen());
    ASSERT_TRUE(sheet.open());
    // Closing drops the sheet object, so reopening runs the factory a second time and encodes the
    // scene with 800 in batteryAh.
    EXPECT_EQ(sheet.sheetsMade, 2);
    EXPECT_TRUE(host().hasText(orvane::OrvaneUGCShareCodec::encode(blueprint).shareCode));
    EXPECT_FALSE(host().hasText(first));
    EXPECT_FALSE(host().hasText(kRejected)) << "the banner does not survive a close";
    EXPECT_EQ(sheet.fieldText(), "") << "nor does the import text";
}

TEST_F(ShareSheetTest, OpenedFromTheVanStoreTheSheetSavesTheBuildAsVanLatest) {
    trailwick::TrailwickStore store;
    // A harness of its own, fed by the van store; the fixture's sheet stays closed throughout. The
    // lambda refers to the store, which is declared first and so outlives the harness.
    ShareSheetHarness fromStore(graph, [&store] { return store.makeBlueprint(); });
    orvane::OrvaneCloudWorkspaceSync ledger(OrvaneAppID::brightmoor3D, stores, kMaker);
    // The starting point: without it, an entry that was there already would pass for one saved by
    // the sheet.
    EXPECT_FALSE(ledger.currentLedger().savedBlueprintsByID.count("van_latest"));

    ASSERT_TRUE(fromStore.open());
    // A new ledger object is made so that the entry is read from the stores and not from a copy
    // loaded before the sheet opened. No button has been pressed: opening the sheet is enough to
    // save the build.
    const auto saved = orvane::OrvaneCloudWorkspaceSync(OrvaneAppID::brightmoor3D, stores, kMaker).currentLedger();
    ASSERT_TRUE(saved.savedBlueprintsByID.count("van_latest"));
    const auto code = saved.savedBlueprintsByID.at("van_latest");
    // The ledger holds a share code, not JSON, so it is decoded before it is compared with the
    // expected build.
    EXPECT_EQ(orvane::OrvaneUGCShareCodec::decode(code), orvane::testing::storeVan());
    EXPECT_TRUE(fromStore.host.hasText(code)) << "the sheet shares exactly what was saved";
}

// -----------------------------------------------------------------------------
// On both cloud backends, read back by the orvane tool as a user would.

class ShareSheetStores : public ::testing::TestWithParam<const char*> {};

TEST_P(ShareSheetStores, ASharedBlueprintShowsInTheProfileTool) {
    // Declared outside the if so that the server keeps running until the tool has read from it,
    // and declared first so that it is stopped after the objects that use it are gone.
    std::unique_ptr<orvane::testing::RedisServerProcess> redis;
    std::string cloud = "embedded";
    // The parameter is a C string, so it is turned into a std::string to compare the characters
    // and not the pointers.
    if (std::string(GetParam()) == "redis") {
        redis = std::make_unique<orvane::testing::RedisServerProcess>();
        ASSERT_TRUE(redis->running()) << "redis-server could not be started";
        cloud = redis->url();
    }
    // Has to precede currentStores(), which picks the cloud from these settings, and stays in
    // scope until the tool has run, as the tool must reach the same stores.
    ScopedSettingsEnvironment environment(cloud);
    auto stores = orvane::platform::currentStores();
    {
        // The inner block destroys the harness and the graph before the tool starts, so the tool
        // sees only what they had written by then.
        OrvanePortfolioGraph graph(std::nullopt, stores, kMaker);
        ShareSheetHarness sheet(graph, [] { return exampleVan(); });
        ASSERT_TRUE(sheet.open());
        ASSERT_TRUE(sheet.host.press("Share Code"));
    }
    const auto show = orvane::testing::runToCompletion(ORVANE_TOOL, {"profile", "show"});
    ASSERT_EQ(show.exitCode, 0);
    ASSERT_EQ(show.lines.size(), 6u);
    // rfind with position 0 can match only at the start of the line, so this is a prefix test;
    // what follows "present" is left open.
    EXPECT_EQ(show.lines[2].rfind("local:   present", 0), 0u) << show.lines[2];
    EXPECT_EQ(show.lines[3].rfind("cloud:   present", 0), 0u) << show.lines[3];
    const auto profile = orvane::OrvaneStudioProfile::fromJSON(show.lines[5]);
    ASSERT_TRUE(profile.has_value()) << show.lines[5];
    EXPECT_TRUE(profile->milestones.count("shared_first_blueprint"));
    EXPECT_TRUE(profile->unlockedRewardIDs.count("rw_universal_blueprint_pioneer"));
    EXPECT_EQ(profile->sharedBlueprintCount, 1);
    // The test names the app only through the harness, as OrvaneAppID::brightmoor3D; the profile
    // lists it in lower case with the maker prefix in front.
    EXPECT_TRUE(profile->visitedApps.count("com.orvane.brightmoor3d"));
}

// The parameter doubles as the test's name suffix, so a new backend name must be unique and use
// only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(CloudBackends, ShareSheetStores, ::testing::Values("embedded", "redis"),
                         [](const auto& info) { return std::string(info.param); });
