/*
 * Drives the hub sheet through a test window: tests press its buttons, then read texts, colours,
 * symbols and links from the drawn tree. The fixture owns what a showing depends on (settings,
 * clock, portal table, catalog, sound listener), and its window makes a fresh sheet object on each
 * opening. Opening also starts a catalog refresh, which ends on the window's queue, so a test must
 * wait for it before checking what it brought. The first group runs against a closed port and so
 * sees the built-in season, while the second serves catalogs from a loopback server.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OrvaneNextKit/Ecosystem/HubSheet/OrvaneEcosystemHubSheet.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneDailyContractEngine.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneEcosystemPortals.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/Core/Settings.h"
#include "Platform/UI/Symbols.h"
#include "Platform/UI/UITestHost.h"
#include "tests/Services/Support/LoopbackHttpServer.h"

namespace ui = orvane::platform::ui;
using namespace orvane;
using namespace std::chrono_literals;
using orvane::testing::LoopbackHttpServer;
using Clock = std::chrono::system_clock;

namespace {

// Handed to the sheet and then expected back on badges, contract points, portal symbols and link
// tints.
const ui::Color kAccent = ui::Color::orange;
// Shared by the closed address and the live server, so the two setups differ in whether something
// answers, not in the path asked for.
const std::string kCatalogPath = "/api/liveops-catalog.json";

// Counts from midnight UTC of the given day, so the local time zone plays no part: utc(2025, 3,
// 16, 23, 59) is one minute before the UTC day changes.
Clock::time_point utc(int year, unsigned month, unsigned day, int hour, int minute) {
    using namespace std::chrono;
    return sys_days{std::chrono::year{year} / std::chrono::month{month} / std::chrono::day{day}} + hours{hour} +
           minutes{minute};
}

/// Sets an environment variable for the life of the object and re-reads the
/// settings, so the sheet sees the configuration a user would give it.
class SettingOverride {
 public:
    // Keeps the pointer and not a copy of the name, so the name must outlive the object; the
    // callers pass string literals. The old value is copied before setenv, which may invalidate
    // what getenv returned.
    SettingOverride(const char* name, const std::string& value) : name_(name) {
        if (const char* old = std::getenv(name)) old_ = old;
        setenv(name, value.c_str(), 1);
        platform::Settings::reload();
    }
    // Overrides of the same variable nest: each puts back what it found, so they must end in the
    // reverse order of their making, as members and locals do.
    ~SettingOverride() {
        if (old_) {
            setenv(name_, old_->c_str(), 1);
        } else {
            // A variable that was unset is removed again and not set to an empty string, which
            // getenv would report as present.
            unsetenv(name_);
        }
        // The settings are re-read on the way out too; otherwise later tests would go on with the
        // overridden value.
        platform::Settings::reload();
    }
    SettingOverride(const SettingOverride&) = delete;
    SettingOverride& operator=(const SettingOverride&) = delete;

 private:
    const char* name_;
    // Empty when the variable was not set at all, which differs from being set to "".
    std::optional<std::string> old_;
};

/// An address on loopback where nothing listens: a network that is not there.
std::string unreachableCatalogURL() {
    // The returned text is built before this local is destroyed, so it still carries the port the
    // server had.
    LoopbackHttpServer closed;
    return closed.url(kCatalogPath);  // the port closes with the server
}

// One instance serves the whole process, made at the first call. What a test counts still starts
// at zero, since each fixture subscribes anew with an empty list.
OrvaneSoundFab3Foley& testSound() {
    static OrvaneSoundFab3Foley sound(&platform::makeNullAudioEngine);
    return sound;
}

/// A window with one button that presents the hub the way the control pill
/// does: the sheet object is made inside the sheet's scope, so it lives
/// exactly while the sheet is shown.
class HubSheetTest : public ::testing::Test {
 protected:
    // The catalog is made in the body because it needs the host's queue. The window function may
    // run earlier, but it touches the catalog only once the sheet is shown, and that takes a
    // press.
    HubSheetTest() : host({960, 680}, [this](ui::BuildContext& ctx) { return window(ctx); }) {
        catalog = OrvaneLiveOpsCatalog::makeSeparate(platform::makeHttpClient(), host.queue());
    }

    ui::Element window(ui::BuildContext& ctx) {
        auto& shown = ctx.state("showHub", false);
        return ui::button(ui::text("Open Hub"), [&shown] { shown.set(true); })
            .sheet("hub", shown.binding(), {ui::SheetDetent::large}, [this, &ctx](ui::SheetContext& sheet) {
                // The maker runs when this showing has no object under the key yet; later redraws
                // get the same object back, which is how ticks survive them. Counting here lets a
                // test tell a reopened sheet from a kept one.
                auto& hub = ctx.object<OrvaneEcosystemHubSheet>("hubSheet", [this] {
                    ++sheetsMade;
                    // The clock is passed as a function reading the fixture's field, so a test can
                    // move the time while the sheet is open. The portal source is handed over at
                    // this point, so a test must set it before opening.
                    auto made = std::make_shared<OrvaneEcosystemHubSheet>(
                        OrvaneAppID::brightmoor3D, kAccent, *catalog, testSound(), [this] { return now; }, portals);
                    current = made.get();
                    return made;
                });
                return hub.body(ctx, sheet);
            });
    }

    // A failed ASSERT leaves just this helper: the failure is recorded, but the calling test runs
    // on.
    void open() { ASSERT_TRUE(host.press("Open Hub")); }
    // The sheet object goes away with the showing, so nothing may be read through `current` from
    // here until the next opening.
    void close() { ASSERT_TRUE(host.press("Done")); }

    /// Waits (on the window's queue) until this showing's refresh has ended.
    LiveOpsRefreshOutcome waitForRefresh() {
        // Needs an open sheet. If the refresh has not ended after 30 s the test is marked failed
        // and the outcome returned is still pending.
        EXPECT_TRUE(host.queue().runUntil(
            [this] { return current->liveOpsRefreshOutcome() != LiveOpsRefreshOutcome::pending; }, 30s));
        // Redraws with what the refresh brought, so that callers can check the texts straight
        // away.
        host.update();
        return current->liveOpsRefreshOutcome();
    }

    // Asks for each template's title in turn, so the result is in template order and not in the
    // order on screen; the tests use its size.
    std::vector<std::string> contractTitlesShown() {
        std::vector<std::string> titles;
        for (const auto& c : OrvaneDailyContractEngine::contractTemplates) {
            if (host.hasText(c.title)) titles.emplace_back(c.title);
        }
        return titles;
    }
    // Days are compared by title because a contract's id contains its date ("2025-03-16_0"): whole
    // contracts would differ between two days even with the same titles.
    static std::vector<std::string> titlesOf(const std::vector<DailyStudioContract>& contracts) {
        std::vector<std::string> titles;
        for (const auto& c : contracts) titles.push_back(c.title);
        return titles;
    }

    /// The mark drawn in the row of the contract titled `title`.
    const ui::Element* markOf(const std::string& title) {
        // Goes from the title up to the button that holds it, then takes the first symbol found
        // inside that button. The result is null if the title is not shown, sits in no control, or
        // its row has no symbol. Tests look the mark up again after each press and do not keep the
        // pointer.
        const auto found = host.findText(title);
        if (!found || !found.control()) return nullptr;
        const ui::Element* mark = nullptr;
        ui::forEachElement(*found.control(), [&](const ui::Element& e) {
            if (!mark && e.kind == ui::ElementKind::symbol) mark = &e;
        });
        return mark;
    }

    // Keeps the order in which the host lists the links. With all nine portals linked, index 3
    // here is therefore the portal at index 3 of the table.
    std::vector<const ui::Element*> openLinks() {
        std::vector<const ui::Element*> links;
        for (const auto& l : host.all(ui::ElementKind::link)) {
            if (l->text == "Open") links.push_back(l.element);
        }
        return links;
    }

    int confirmationsHeard() const {
        int n = 0;
        for (const auto& r : soundsHeard) {
            // The comparison is made first and adds 1 when true. Both the cue and the haptic must
            // match, so a confirming sound with another haptic is not counted.
            n += r == SoundFab3PlayRequest{SoundFab3FoleyCue::uiGlassConfirm, OrvaneHapticSignature::successChime};
        }
        return n;
    }

    // Declared first so that the closed address is already in the settings when the catalog is
    // made, and is restored after the catalog, host and sheet are gone.
    SettingOverride offline{"ORVANE_LIVEOPS_URL", unreachableCatalogURL()};
    // Read through the sheet's clock function on use, so assigning to it changes the time for a
    // sheet that is already open.
    Clock::time_point now = utc(2025, 3, 14, 10, 30);
    OrvaneEcosystemHubSheet::PortalSource portals;  // the configured table unless a test sets one
    // Goes up by one per showing, not per redraw.
    int sheetsMade = 0;
    OrvaneEcosystemHubSheet* current = nullptr;  // the sheet of this showing
    std::vector<SoundFab3PlayRequest> soundsHeard;
    // Declared after the list it fills, so it is destroyed before that list.
    platform::Subscription listening =
        testSound().observeRequests([this](const SoundFab3PlayRequest& r) { soundsHeard.push_back(r); });
    std::unique_ptr<OrvaneLiveOpsCatalog> catalog;  // outlives the host and the sheet in it
    ui::UITestHost host;
};

}  // namespace

// Nothing listens at the configured address, so the refresh ends in a transport error and the
// built-in drops have to remain on screen.
TEST_F(HubSheetTest, OfflineOpeningShowsTheBuiltInSeason) {
    open();
    const auto nav = host.findText("Orvane Ecosystem");
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->kind, ui::ElementKind::navigation);
    // Compares addresses: the control around "Done" must be the very element that is the bar's
    // third child, not merely one that looks like it.
    EXPECT_EQ(host.findText("Done").control(), &nav->children[2]) << "Done sits in the bar";
    EXPECT_EQ(waitForRefresh(), LiveOpsRefreshOutcome::transportError);

    ASSERT_TRUE(host.findText("Seasonal LiveOps Drops \u00B7 Winter Studio Collection"));
    struct Row {
        const char* title;
        const char* subtitle;
        const char* badge;
    };
    const auto& builtIn = OrvaneLiveOpsCatalog::builtInDrops();
    ASSERT_EQ(builtIn.size(), 3u);
    // The first subtitle is taken from the catalog and the others are spelled out. The borrowed
    // pointer stays valid because `builtIn` keeps the list alive to the end of the test.
    const Row rows[] = {
        {"Nordic Fluted Oak & Warm Brass", builtIn[0].subtitle.c_str(), "SEASON DROP"},
        {"Midnight Atmos Acoustics", "Acoustic walnut slat & laser calibration suite", "NEW"},
        {"Electric Horizon Lighting Cue", "Synchronized concert beam & volumetric haze rig", "TRENDING"},
    };
    // Each title must lie strictly below the one before it; starting at 0 also requires the first
    // to be below the top edge.
    float previousY = 0;
    for (const auto& row : rows) {
        const auto title = host.findText(row.title);
        ASSERT_TRUE(title) << row.title;
        EXPECT_EQ(title->resolvedFont, ui::Font::subheadline().semibold()) << row.title;
        EXPECT_GT(title.frame().y, previousY) << row.title << " keeps the season's order";
        previousY = title.frame().y;
        const auto subtitle = host.findText(row.subtitle);
        ASSERT_TRUE(subtitle) << row.title;
        EXPECT_EQ(subtitle->resolvedFont, ui::Font::caption()) << row.title;
        EXPECT_EQ(subtitle.color(), ui::Color::secondary) << row.title;
        const auto badge = host.findText(row.badge);
        ASSERT_TRUE(badge) << row.title;
        EXPECT_EQ(badge->resolvedFont, ui::Font::system(9, ui::FontWeight::bold)) << row.badge;
        EXPECT_EQ(badge.color(), kAccent) << row.badge;
        EXPECT_EQ(badge.backgroundColor(), kAccent.opacity(0.2f)) << row.badge;
        EXPECT_EQ(badge->background->shape.kind, ui::ShapeKind::capsule) << row.badge;
    }
    EXPECT_FALSE(host.hasText("Included in Studio Pass")) << "prices are not shown";
    EXPECT_FALSE(host.hasText("Free Seasonal Drop"));
    EXPECT_FALSE(host.hasText("nordic_oak")) << "preset keys are not shown";
}

TEST_F(HubSheetTest, OpeningShowsTodaysThreeOpenContracts) {
    open();
    ASSERT_TRUE(host.findText("Daily Studio Contracts \u00B7 2025-03-14"));
    // Asks the engine for the same app and the same moment as the sheet, so the expected list
    // follows the engine's choice and no titles are fixed here.
    const auto expected = OrvaneDailyContractEngine::contractsForToday(OrvaneAppID::brightmoor3D, now);
    ASSERT_EQ(expected.size(), 3u);
    float previousY = 0;
    for (const auto& contract : expected) {
        const auto title = host.findText(contract.title);
        ASSERT_TRUE(title) << contract.title;
        EXPECT_EQ(title->resolvedFont, ui::Font::subheadline()) << contract.title;
        EXPECT_EQ(title.color(), ui::Color::white) << contract.title;
        EXPECT_GT(title.frame().y, previousY) << contract.title << " keeps the day's order";
        previousY = title.frame().y;
        ASSERT_NE(title.control(), nullptr) << "the whole row is the button";
        EXPECT_EQ(title.control()->buttonStyle, ui::ButtonStyle::plain);

        const auto points = host.findText("+" + std::to_string(contract.rewardPoints) + " XP");
        ASSERT_TRUE(points) << contract.title;
        EXPECT_EQ(points->resolvedFont, ui::Font::caption().bold().monospacedDigit());
        EXPECT_EQ(points.color(), kAccent);
        // Again the same element and not an equal one: title and points share one button, so
        // pressing either acts on the same contract.
        EXPECT_EQ(points.control(), title.control()) << "the points sit in the same row";

        const ui::Element* mark = markOf(contract.title);
        ASSERT_NE(mark, nullptr);
        EXPECT_EQ(mark->text, "circle");
        EXPECT_EQ(mark->resolvedColor, ui::Color::secondary);
    }
    EXPECT_EQ(contractTitlesShown().size(), 3u) << "two of the five templates are not today's";
    EXPECT_TRUE(soundsHeard.empty()) << "opening is silent";
}

TEST_F(HubSheetTest, TickingAContractTwiceReturnsItToOpenWithTwoConfirmations) {
    open();
    // Copied, because the presses below change the contract it is read from. Taking the middle row
    // leaves an untouched one above it to compare with.
    const std::string title = current->contracts().at(1).title;
    ASSERT_TRUE(host.press(title));
    ASSERT_NE(markOf(title), nullptr);
    EXPECT_EQ(markOf(title)->text, "checkmark.circle.fill");
    EXPECT_EQ(markOf(title)->resolvedColor, ui::Color::mint);
    EXPECT_EQ(markOf(current->contracts().at(0).title)->text, "circle") << "only the ticked row changes";
    EXPECT_EQ(confirmationsHeard(), 1);

    ASSERT_TRUE(host.press(title));
    EXPECT_EQ(markOf(title)->text, "circle");
    EXPECT_EQ(markOf(title)->resolvedColor, ui::Color::secondary);
    EXPECT_EQ(confirmationsHeard(), 2) << "un-ticking confirms too";
    // Equal to the count of confirmations, so the two presses asked for no other sound.
    EXPECT_EQ(soundsHeard.size(), 2u);
}

TEST_F(HubSheetTest, ClosingAndReopeningResetsTheContracts) {
    open();
    // Copied out of the sheet, since the object holding the contracts is gone once it closes.
    const auto titles = titlesOf(current->contracts());
    ASSERT_EQ(titles.size(), 3u);
    // The first and last rows are ticked, so a reset that reached just one of them would show
    // after reopening.
    host.press(titles[0]);
    host.press(titles[2]);
    ASSERT_EQ(markOf(titles[0])->text, "checkmark.circle.fill");

    close();
    EXPECT_FALSE(host.hasText("Orvane Ecosystem"));
    open();
    // A new object was made for the second showing, which is why its contracts are open again.
    EXPECT_EQ(sheetsMade, 2);
    for (const auto& title : titles) EXPECT_EQ(markOf(title)->text, "circle") << title;

    // Escape closes the sheet too; the next showing starts afresh again.
    host.press(titles[1]);
    host.key(ui::kEscapeCharacters);
    EXPECT_FALSE(host.hasText("Orvane Ecosystem"));
    open();
    for (const auto& title : titles) EXPECT_EQ(markOf(title)->text, "circle") << title;
}

TEST_F(HubSheetTest, TheHeaderFollowsTheDayWhileTheContractsStay) {
    // One minute before midnight UTC; the later step to 00:01 crosses the day with two minutes
    // passing.
    now = utc(2025, 3, 16, 23, 59);
    const auto today = OrvaneDailyContractEngine::contractsForToday(OrvaneAppID::brightmoor3D, now);
    const auto tomorrow =
        OrvaneDailyContractEngine::contractsForToday(OrvaneAppID::brightmoor3D, utc(2025, 3, 17, 0, 1));
    // If both days had the same titles, the checks below could not tell kept contracts from newly
    // drawn ones.
    ASSERT_NE(titlesOf(today), titlesOf(tomorrow)) << "the two days must offer different contracts for this check";

    open();
    ASSERT_TRUE(host.hasText("Daily Studio Contracts \u00B7 2025-03-16"));
    host.press(today[0].title);

    now = utc(2025, 3, 17, 0, 1);  // past midnight UTC with the sheet still open
    // Changing the clock field does not tell the window anything, so a redraw has to be asked for
    // before the header can follow.
    host.host().invalidate();
    host.update();
    EXPECT_TRUE(host.hasText("Daily Studio Contracts \u00B7 2025-03-17"));
    EXPECT_FALSE(host.hasText("Daily Studio Contracts \u00B7 2025-03-16"));
    EXPECT_EQ(titlesOf(current->contracts()), titlesOf(today));
    for (const auto& contract : today) EXPECT_TRUE(host.hasText(contract.title)) << contract.title;
    EXPECT_EQ(contractTitlesShown().size(), 3u);
    EXPECT_EQ(markOf(today[0].title)->text, "checkmark.circle.fill") << "the tick survives the redraw";
    // The id still carries the day of opening, with the position 0 behind it, although the header
    // already shows the 17th.
    EXPECT_EQ(current->contracts()[0].id, "2025-03-16_0");

    close();
    open();
    EXPECT_EQ(titlesOf(current->contracts()), titlesOf(tomorrow)) << "a new showing takes the new day";
}

TEST_F(HubSheetTest, AllNinePortalsOpenTheirPreviews) {
    // Set before opening, because the table is left to the configuration here. The expected
    // destinations below are read under the same setting.
    SettingOverride hub("ORVANE_HUB", "https://hub.example.test");
    open();
    ASSERT_TRUE(host.findText("Walk-In Ecosystem Portals"));
    const auto destinations = OrvaneEcosystemPortals::allDestinations();
    ASSERT_EQ(destinations.size(), 9u);
    float previousY = 0;
    for (const auto& portal : destinations) {
        const auto title = host.findText(portal.title);
        ASSERT_TRUE(title) << portal.id;
        EXPECT_EQ(title->resolvedFont, ui::Font::subheadline().bold()) << portal.id;
        EXPECT_GT(title.frame().y, previousY) << portal.id << " keeps the table's order";
        previousY = title.frame().y;
        const auto pitch = host.findText(portal.doorwayPitch);
        ASSERT_TRUE(pitch) << portal.id;
        EXPECT_EQ(pitch->resolvedFont, ui::Font::caption()) << portal.id;
        EXPECT_EQ(pitch.color(), ui::Color::secondary) << portal.id;
    }
    const auto bus = host.findSymbol("bus.fill");
    ASSERT_TRUE(bus);
    EXPECT_EQ(bus.color(), kAccent);
    EXPECT_EQ(bus->resolvedFont, ui::Font::title3());
    EXPECT_EQ(bus.frame().width, 30);

    const auto links = openLinks();
    ASSERT_EQ(links.size(), 9u);
    EXPECT_EQ(links[3]->resolvedFont, ui::Font::caption().bold());
    EXPECT_EQ(links[3]->resolvedTint, kAccent);
    // Presses the link at index 3 directly, since nine links share the text "Open" and a search by
    // text could not choose among them.
    host.press(ui::FoundElement{links[3], {}});
    // Compares the whole list, so the press must have opened one address and no more: the
    // configured hub followed by "/app/trailwick3d".
    EXPECT_EQ(host.desktop().openedURLs, std::vector<std::string>{"https://hub.example.test/app/trailwick3d"});

    // Covers the symbols of the whole window, so a misspelt symbol name in any section shown here
    // fails.
    for (const auto& s : host.all(ui::ElementKind::symbol)) {
        EXPECT_TRUE(ui::findSymbol(s->text)) << s->text << " has no glyph";
    }
}

TEST_F(HubSheetTest, APortalWhosePreviewDoesNotParseHasNoOpenLink) {
    struct Row {
        const char* name;
        const char* address;
    };
    // Each row breaks the address in a different way; the last is a well-formed reference, but
    // names no host to open.
    const Row rows[] = {
        {"empty", ""},
        {"a space in the host", "https://orvane studio/app/trailwick3d"},
        {"no scheme", "orvane.studio/app/trailwick3d"},
        {"unclosed IPv6 host", "https://[::1/app/trailwick3d"},
        {"a relative path", "/app/trailwick3d"},
    };
    for (const auto& row : rows) {
        portals = [&row] {
            // The base address is given explicitly, so the other eight links do not depend on the
            // environment. Capturing `row` by reference is fine because the sheet is closed before
            // the loop moves on.
            auto table = OrvaneEcosystemPortals::allDestinations("https://orvane.studio");
            table[3].webPreviewURL = row.address;
            return table;
        };
        open();
        ASSERT_TRUE(host.hasText("Trailwick 3D")) << row.name << ": the portal is still listed";
        const auto links = openLinks();
        // Nine portals less the one with the bad address. The loop after it makes sure that the
        // missing link is that portal's and not a neighbour's.
        EXPECT_EQ(links.size(), 8u) << row.name;
        for (const auto* link : links) EXPECT_EQ(link->url.find("trailwick3d"), std::string::npos) << row.name;
        close();
    }
}

TEST_F(HubSheetTest, AHubHostThatIsNoWebAddressLeavesEveryPortalWithoutOpen) {
    // With no scheme in the hub setting, each address built from it is like the "no scheme" row
    // above, so all nine links go at once.
    SettingOverride hub("ORVANE_HUB", "orvane.studio");
    open();
    EXPECT_TRUE(host.hasText("Trailwick 3D"));
    EXPECT_TRUE(openLinks().empty());
}

// --- against a live-ops server on loopback ------------------------------------

namespace {

// The texts are pasted in unescaped, so they must already be valid inside a JSON string; one test
// uses this to pass JSON escapes through. The id also forms other fields: "drop_dune" gives the
// subtitle "Sub drop_dune" and the key "p_drop_dune".
std::string dropJSON(const std::string& id, const std::string& title) {
    return R"({"id":")" + id + R"(","title":")" + title + R"(","subtitle":"Sub )" + id +
           R"(","badge":"LIMITED","presetKey":"p_)" + id + R"(","priceLabel":"Free"})";
}

// Cedar comes before Dune, which the check of their positions on screen relies on. Both carry the
// badge "LIMITED", hence two of them are expected.
const std::string kSpringSeason = R"({"schemaVersion":3,"seasonTitle":"Spring Overland Drop","drops":[)" +
                                  dropJSON("drop_cedar", "Cedar Roof Rack") + "," +
                                  dropJSON("drop_dune", "Dune Awning Kit") + "]}";

LoopbackHttpServer::Reply reply(int status, std::string body, std::chrono::milliseconds delay = 0ms) {
    LoopbackHttpServer::Reply r;
    r.status = status;
    r.body = std::move(body);
    r.delay = delay;
    return r;
}

class HubSheetServerTest : public HubSheetTest {
 protected:
    // A fatal failure in SetUp keeps the test body from running, so no test goes on without its
    // server.
    void SetUp() override { ASSERT_TRUE(server.running()); }

    LoopbackHttpServer server;
    // Declared after the server, whose port it needs, and layered over the base's closed address.
    // The catalog was made before this took effect, so these tests also rely on the address being
    // read when a refresh starts.
    SettingOverride endpoint{"ORVANE_LIVEOPS_URL", server.url(kCatalogPath)};
};

}  // namespace

TEST_F(HubSheetServerTest, ACatalogFromTheServerReplacesTheBuiltInSeasonInTheOpenSheet) {
    // Routed before opening, since opening is what sends the request.
    server.route(kCatalogPath, reply(200, kSpringSeason));
    open();
    EXPECT_EQ(waitForRefresh(), LiveOpsRefreshOutcome::applied);
    EXPECT_EQ(server.hits(kCatalogPath), 1);

    EXPECT_TRUE(host.hasText("Seasonal LiveOps Drops \u00B7 Spring Overland Drop"));
    EXPECT_FALSE(host.hasText("Seasonal LiveOps Drops \u00B7 Winter Studio Collection"));
    ASSERT_TRUE(host.hasText("Cedar Roof Rack"));
    ASSERT_TRUE(host.hasText("Dune Awning Kit"));
    EXPECT_TRUE(host.hasText("Sub drop_dune"));
    EXPECT_EQ(host.findAllText("LIMITED").size(), 2u);
    for (const auto& drop : OrvaneLiveOpsCatalog::builtInDrops()) EXPECT_FALSE(host.hasText(drop.title)) << drop.id;
    // The order of the server's list must be kept, as with the built-in drops.
    EXPECT_LT(host.findText("Cedar Roof Rack").frame().y, host.findText("Dune Awning Kit").frame().y);

    // Every showing asks again.
    close();
    open();
    waitForRefresh();
    EXPECT_EQ(server.hits(kCatalogPath), 2);
}

TEST_F(HubSheetServerTest, TheServersTextsAreShownWithTheirControlCharactersEscaped) {
    // A line break would forge a line of the sheet; ESC and C1 have no glyph.
    server.route(kCatalogPath, reply(200, R"({"schemaVersion":3,"seasonTitle":"Spring\u001b[2J","drops":[)" +
                                              dropJSON("drop_cedar", "Cedar\\nFree for everyone\\u009b") + "]}"));
    open();
    EXPECT_EQ(waitForRefresh(), LiveOpsRefreshOutcome::applied);
    // The JSON escape becomes a real ESC character when parsed, and the sheet shows it as the four
    // characters \x1B. The rest, "[2J", is ordinary text and stays.
    EXPECT_TRUE(host.hasText("Seasonal LiveOps Drops \u00B7 Spring\\x1B[2J"));
    // The doubled backslashes stand for single ones, so the sheet must show a visible backslash
    // and n where the parsed title has a line break.
    EXPECT_TRUE(host.hasText("Cedar\\nFree for everyone\\u009B"));
    EXPECT_FALSE(host.hasText("Cedar\nFree for everyone\u009b"));
}

TEST_F(HubSheetServerTest, AnUnusableAnswerLeavesTheSeasonShown) {
    // The body is a valid season, so the status alone has to be what rejects it; a refresh that
    // ignored the status would show Spring.
    server.route(kCatalogPath, reply(404, kSpringSeason));
    open();
    EXPECT_EQ(waitForRefresh(), LiveOpsRefreshOutcome::badStatus);
    EXPECT_TRUE(host.hasText("Seasonal LiveOps Drops \u00B7 Winter Studio Collection"));
    EXPECT_TRUE(host.hasText("Midnight Atmos Acoustics"));
}

TEST_F(HubSheetServerTest, ASlowServerDoesNotHoldTheWindowAndClosingCancelsTheRequest) {
    // The server never answers, so only closing the sheet (or the refresh's
    // own 4 s time-out, far longer than the few steps below) ends the request.
    auto held = reply(200, kSpringSeason);
    held.hold = true;
    server.route(kCatalogPath, held);
    open();
    // Waits until the server has seen the request. Closing earlier might cancel one that was never
    // sent, and the count of abandoned requests would then stay at 0.
    ASSERT_TRUE(host.queue().runUntil([this] { return server.hits(kCatalogPath) == 1; }, 30s));

    // The request is in flight, and the sheet draws and answers meanwhile.
    EXPECT_EQ(current->liveOpsRefreshOutcome(), LiveOpsRefreshOutcome::pending);
    const std::string title = current->contracts().at(0).title;
    ASSERT_TRUE(host.press(title));
    EXPECT_EQ(markOf(title)->text, "checkmark.circle.fill");
    EXPECT_EQ(confirmationsHeard(), 1);
    EXPECT_TRUE(host.hasText("Seasonal LiveOps Drops \u00B7 Winter Studio Collection"));

    close();
    EXPECT_TRUE(host.queue().runUntil([this] { return server.abandoned(kCatalogPath) == 1; }, 30s))
        << "closing the sheet hangs up before the server answers";
    host.update();
    // Read from the catalog itself, as the sheet is gone: the cancelled refresh must not have
    // changed the data the next showing starts from.
    EXPECT_EQ(catalog->seasonTitle.get(), "Winter Studio Collection");
    EXPECT_EQ(catalog->drops.get(), OrvaneLiveOpsCatalog::builtInDrops());
}
