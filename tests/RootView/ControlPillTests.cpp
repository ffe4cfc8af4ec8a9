// The kit's control pill as a person meets it: in the root view of the app,
// wired to the store, with its voice sheet.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "OrvaneNextKit/Blueprints/OrvaneUGCShareCodec.h"
#include "OrvaneNextKit/Ecosystem/LiveOps/OrvaneDailyContractEngine.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "OrvaneNextKit/Shell/OrvaneNextControlPill.h"
#include "OrvaneNextKit/Sync/Workspace/OrvaneCloudWorkspaceSync.h"
#include "Platform/Core/Settings.h"
#include "Platform/UI/UITestHost.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "Trailwick3D/TrailwickStore.h"
#include "tests/Stores/Support/TempFolder.h"

namespace ui = orvane::platform::ui;
using orvane::OrvaneHapticSignature;
using orvane::OrvaneNextControlPill;
using orvane::OrvaneSoundFab3Foley;
using orvane::SoundFab3FoleyCue;
using orvane::SoundFab3PlayRequest;
using trailwick::TrailwickRootView;
using trailwick::TrailwickStore;
using Sheet = OrvaneNextControlPill::Sheet;

namespace {

// Counts what the director hands to the synthesiser.
class CountingSynthesizer final : public orvane::platform::SpeechSynthesizer {
 public:
    // The director takes ownership of its synthesiser, so a test has no handle on this object
    // afterwards. The vector is shared with the fixture instead, and the recorded texts stay
    // readable there however long the director keeps the synthesiser.
    explicit CountingSynthesizer(std::shared_ptr<std::vector<std::string>> spoken) : spoken_(std::move(spoken)) {}
    std::string backendName() const override { return "counting"; }
    bool isSpeaking() const override { return false; }
    void speak(const orvane::platform::SpeechUtterance& u) override { spoken_->push_back(u.text); }
    void stopSpeaking() override {}

 private:
    std::shared_ptr<std::vector<std::string>> spoken_;
};

// Answers every desktop request as the test says: done, refused with a
// reason, or held until the test lets the answer go (as xdg-open's exit
// arrives after the click).
class ScriptedDesktop final : public ui::DesktopServices {
 public:
    // Empty means the desktop accepts; a text makes the answer a failure with that reason. It is
    // read when the answer is given, so a test sets it before the click, and it plays no part
    // while hold is true.
    std::optional<std::string> refusal;
    bool hold = false;
    // Copies of the callbacks, in the order of the requests. Nothing in this class calls or
    // removes them: the test that set hold calls the one it wants, with an outcome of its own
    // choosing.
    std::vector<ui::DesktopDone> held;
    // Grows for the whole test, one entry such as "copy <text>" per request, so a table-driven
    // test compares its size with a count taken before the row.
    std::vector<std::string> requests;

    void copyToClipboard(const std::string& text, ui::DesktopDone done) override { answer("copy " + text, done); }
    std::optional<std::string> clipboardText() override { return std::nullopt; }
    void openURL(const std::string& url, ui::DesktopDone done) override { answer("open " + url, done); }
    void revealFile(const std::string& path, ui::DesktopDone done) override { answer("reveal " + path, done); }
    void composeMail(const std::string& subject, const std::string&, ui::DesktopDone done) override {
        answer("mail " + subject, done);
    }
    void composeMailWithAttachment(const std::string& subject, const std::string&, ui::DesktopDone done) override {
        answer("mail with file " + subject, done);
    }

 private:
    // The request is recorded first, so a held one is counted as well. Without hold, done runs
    // before the requesting call returns, and the outcome has therefore been delivered by the time
    // that call is over.
    void answer(std::string request, const ui::DesktopDone& done) {
        requests.push_back(std::move(request));
        if (hold) {
            held.push_back(done);
            return;
        }
        done(refusal ? ui::DesktopOutcome::failure(*refusal) : ui::DesktopOutcome::success());
    }
};

// The reply names no amount, so filling the tank twice in a row gives the same text both times
// although the level changes. The timer test relies on this for its case of two equal toasts.
const std::string kWaterReply = "Updating fresh-water tank load and rear leaf-spring sag.";

// Runs the real root view and store inside a UI test host, with doubles for speech and for the
// desktop only. The members depend on each other in the order in which they are declared, and C++
// builds them in that order whatever the initialiser list says.
class ControlPillTest : public ::testing::Test {
 protected:
    ControlPillTest()
        : graph(std::nullopt, orvane::platform::currentStores(), orvane::platform::Settings::current().makerPrefix),
          view(store),
          host({TrailwickRootView::kMinimumWidth, TrailwickRootView::kMinimumHeight},
               [this](ui::BuildContext& ctx) { return view.body(ctx); }, desktop) {
        OrvaneNextControlPill::Services services;
        services.graph = &graph;
        // The pill gets its director from this factory, which is how the counting synthesiser and
        // the test's own graph reach it. The lambda captures the fixture, so it must not be called
        // after the fixture is gone.
        services.makeVoiceDirector = [this](orvane::OrvaneAppID app, orvane::VoiceAppDomain domain) {
            auto d = std::make_unique<orvane::OrvaneOfflineVoiceDirector>(
                app, domain, std::make_unique<CountingSynthesizer>(spoken), graph);
            // Ownership leaves with the return value, so the address is noted first. Tests read
            // the director through this plain pointer and must not delete it.
            director = d.get();
            return d;
        };
        view.installControlPill(services);
        // The pill was installed after the host was built, so the view is marked as out of date
        // and evaluated again; the tests then start with the pill in the element tree.
        host.host().invalidate();
        host.update();
    }

    // Looks the button up by the label that the pill gives for the sheet, since the button shows
    // no text to search for. The result is false when the press did not succeed, so callers assert
    // on it.
    bool pressButton(Sheet sheet) { return host.press(OrvaneNextControlPill::accessibilityLabel(sheet)); }

    // ASSERT_TRUE needs a function that returns void, and on failure it leaves this helper, not
    // the test that called it.
    void openVoiceSheet() { ASSERT_TRUE(pressButton(Sheet::voice)); }

    // Collects the requests made to the shared foley player while the action runs, in order. The
    // observer is kept in a local so that it is alive during the action; sounds requested before
    // the call are not in the result.
    std::vector<SoundFab3PlayRequest> heardWhile(const std::function<void()>& action) {
        std::vector<SoundFab3PlayRequest> heard;
        auto observer = OrvaneSoundFab3Foley::shared().observeRequests([&](const auto& r) { heard.push_back(r); });
        action();
        return heard;
    }

    // Gives the first text that is marked "toast" itself or lies inside an element marked so,
    // which lets the toast wrap its text in other elements. No toast at all gives nullopt, which
    // is different from a toast with an empty text.
    std::optional<std::string> toast() {
        for (const auto& t : host.all(ui::ElementKind::text)) {
            for (const ui::Element* a : t.ancestors) {
                if (a->identifier == "toast") return t->text;
            }
            if (t->identifier == "toast") return t->text;
        }
        return std::nullopt;
    }

    // Has to stay the first member: the graph's constructor is given currentStores() and the maker
    // prefix from the current settings, and both must already be those of the test. Being first,
    // it is also destroyed last, after everything that writes to it.
    orvane::testing::ScopedSettingsEnvironment environment;  // the graph and the ledger write here
    orvane::OrvanePortfolioGraph graph;
    std::shared_ptr<std::vector<std::string>> spoken = std::make_shared<std::vector<std::string>>();
    // Null until the pill has called the factory. The object belongs to whoever received the
    // unique_ptr.
    orvane::OrvaneOfflineVoiceDirector* director = nullptr;
    TrailwickStore store;
    TrailwickRootView view;
    ScriptedDesktop desktop;
    // Declared last because its build lambda calls view.body() and it is handed the desktop; it is
    // destroyed before either of them.
    ui::UITestHost host;
};

}  // namespace

TEST_F(ControlPillTest, FiveGlassButtonsWithLabelsOnlyAndAVisitRecorded) {
    struct Row {
        Sheet sheet;
        const char* symbol;
        const char* label;
    };
    // The order of the rows is itself checked: the x positions have to increase from one row to
    // the next.
    const Row rows[] = {
        {Sheet::voice, "mic.fill", "Hands-Free Offline Voice"},
        {Sheet::reel, "film.stack.fill", "Export 9:16 Viral Reel"},
        {Sheet::share, "square.and.arrow.up", "Share 3D Blueprint or Live Room"},
        {Sheet::hub, "door.left.hand.open", "Living Ecosystem Portals & Daily Contracts"},
        {Sheet::pass, "sparkles.rectangle.stack", "Orvane Studio Pass"},
    };
    // Starts below zero so that a first button at x = 0 would still count as being to the right of
    // it.
    float previousX = -1;
    for (const Row& row : rows) {
        const auto button = host.findAccessibilityLabel(row.label);
        ASSERT_TRUE(button) << row.label;
        EXPECT_EQ(OrvaneNextControlPill::accessibilityLabel(row.sheet), row.label);
        EXPECT_GT(button.frame().x, previousX) << "left to right";
        previousX = button.frame().x;
        // The label is the symbol alone, in the accent colour, on a 27-point circle.
        const ui::Element& label = button->children.at(0);
        std::vector<const ui::Element*> texts, symbols;
        ui::forEachElement(label, [&](const ui::Element& e) {
            if (e.kind == ui::ElementKind::text) texts.push_back(&e);
            if (e.kind == ui::ElementKind::symbol) symbols.push_back(&e);
        });
        EXPECT_TRUE(texts.empty()) << row.label << ": the row carries no visible text";
        ASSERT_EQ(symbols.size(), 1u);
        EXPECT_EQ(symbols[0]->text, row.symbol);
        EXPECT_EQ(symbols[0]->resolvedColor, ui::Color::orange);
        EXPECT_FLOAT_EQ(button.frame().width, 27);
        EXPECT_FLOAT_EQ(button.frame().height, 27);
    }
    // The pill sits at the trailing end of the telemetry row, under the top bar.
    const auto voice = host.findAccessibilityLabel(rows[4].label);
    // The frame measured here is that of rows[4], the Studio Pass button, which the loop has just
    // shown to be the rightmost. Its right edge must come within 40 points of the window's right
    // edge.
    EXPECT_GT(voice.frame().maxX(), TrailwickRootView::kMinimumWidth - 40);

    // No button has been pressed in this test, so the visit can only come from the view appearing
    // in the fixture's constructor.
    EXPECT_TRUE(
        graph.currentProfile().visitedApps.contains(std::string(orvane::rawValue(orvane::OrvaneAppID::brightmoor3D))))
        << "appearing records a visit";
}

TEST_F(ControlPillTest, EachButtonPlaysItsSoundThenOpensItsSheet) {
    struct Row {
        Sheet sheet;
        SoundFab3FoleyCue cue;
    };
    // The hub is the exception with its latch sound; the haptic is the same soft click in all five
    // rows.
    const Row rows[] = {
        {Sheet::voice, SoundFab3FoleyCue::uiGlassConfirm}, {Sheet::reel, SoundFab3FoleyCue::uiGlassConfirm},
        {Sheet::share, SoundFab3FoleyCue::uiGlassConfirm}, {Sheet::hub, SoundFab3FoleyCue::softCloseLatch},
        {Sheet::pass, SoundFab3FoleyCue::uiGlassConfirm},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::string(orvane::rawValue(row.sheet)));
        // The sheet of the previous row is still open at this point. It is closed outside
        // heardWhile, so nothing that closing might play is counted with the press.
        host.dismissSheet();
        const auto heard = heardWhile([&] { ASSERT_TRUE(pressButton(row.sheet)); });
        ASSERT_EQ(heard.size(), 1u);
        EXPECT_EQ(heard[0], (SoundFab3PlayRequest{row.cue, OrvaneHapticSignature::softClick}));
    }
}

TEST_F(ControlPillTest, VoiceSheetFirstOpening) {
    openVoiceSheet();
    ASSERT_TRUE(host.hasText("Hands-Free Voice"));
    EXPECT_EQ(host.host().sheetDetents(),
              (std::vector<ui::SheetDetent>{ui::SheetDetent::medium, ui::SheetDetent::large}));
    // Before the first command the transcript is empty, and the sheet must leave the line out
    // instead of quoting nothing.
    EXPECT_FALSE(host.findText("You said: \"\""));
    EXPECT_TRUE(host.hasText("Tap to Speak Hands-Free"));
    EXPECT_TRUE(host.findSymbol("mic.circle.fill"));
    EXPECT_EQ(host.findSymbol("mic.circle.fill").color(), ui::Color::cyan);
    const auto status = host.findText("100% On-Device Voice Ready");
    ASSERT_TRUE(status);
    EXPECT_EQ(status.color(), ui::Color::secondary);

    // Four quick commands in two columns, in table order.
    const char* phrases[] = {"Drop Murphy bed", "Check axle weight", "Toggle solar clouds", "Fill water tank"};
    std::vector<ui::Rect> frames;
    for (const char* phrase : phrases) {
        const auto found = host.findText(phrase);
        // The phrase is only the caption; control() leads to the button around it. The button
        // frames are compared below, because captions of different length would not line up in the
        // same way.
        ASSERT_TRUE(found && found.control()) << phrase;
        frames.push_back(found.control()->frame);
    }
    // With two columns, indices 0 and 1 share the first row and index 2 starts the second one,
    // straight under index 0.
    EXPECT_FLOAT_EQ(frames[0].y, frames[1].y);
    EXPECT_LT(frames[0].x, frames[1].x);
    EXPECT_GT(frames[2].y, frames[0].y);
    EXPECT_FLOAT_EQ(frames[2].x, frames[0].x);
    EXPECT_FLOAT_EQ(frames[0].width, frames[1].width);
}

TEST_F(ControlPillTest, QuickCommandRunsTheStoreActionClosesTheSheetAndToastsTheReply) {
    const double gallons = store.waterTankGallons();
    openVoiceSheet();
    std::vector<SoundFab3PlayRequest> heard = heardWhile([&] { ASSERT_TRUE(host.press("Fill water tank")); });

    EXPECT_FALSE(host.hasText("Hands-Free Voice")) << "the sheet closes";
    EXPECT_NE(store.waterTankGallons(), gallons) << "the store received toggle_water";
    ASSERT_TRUE(director->lastResolution.get());
    EXPECT_EQ(director->lastResolution.get()->actionID, "toggle_water");
    // The counting synthesiser would have recorded a text if the director had spoken, so an empty
    // vector shows that the reply goes to the toast alone.
    EXPECT_TRUE(spoken->empty()) << "nothing is read aloud";
    // The pill's confirmation comes first, then the store's own cue for the tank.
    ASSERT_GE(heard.size(), 2u);
    EXPECT_EQ(heard[0], (SoundFab3PlayRequest{SoundFab3FoleyCue::uiGlassConfirm, OrvaneHapticSignature::successChime}));
    EXPECT_EQ(heard[1].cue, SoundFab3FoleyCue::softCloseLatch);
    EXPECT_EQ(toast(), kWaterReply);
    // The director was built with the fixture's graph, so its count starts at zero and reaches one
    // through this single command.
    EXPECT_EQ(graph.currentProfile().voiceCommandsExecuted, 1);
}

TEST_F(ControlPillTest, ToastsKeepTheirOwnTimeAndOlderTimersClearOnlyTheirText) {
    // Two different toasts one second apart: the second stays its own 3.4 s.
    openVoiceSheet();
    host.press("Fill water tank");
    ASSERT_EQ(toast(), kWaterReply);
    host.advance(1.0);
    openVoiceSheet();
    host.press("Check axle weight");
    const auto axleReply = toast();
    ASSERT_TRUE(axleReply);
    // The rest of this part only means something if the texts differ, since a timer clears the
    // toast when it still finds its own text.
    ASSERT_NE(*axleReply, kWaterReply);
    host.advance(2.5);  // 3.5 s after the first: its timer found another text
    EXPECT_EQ(toast(), axleReply);
    host.advance(0.8);  // 4.3 s: still within the second's 3.4 s
    EXPECT_EQ(toast(), axleReply);
    // Now 4.5 s after the first toast and 3.5 s after the second, which was due to go at 1.0 + 3.4
    // = 4.4 s.
    host.advance(0.2);
    EXPECT_FALSE(toast());

    // The same text twice: the older timer clears it, 3.4 s after the first.
    openVoiceSheet();
    host.press("Fill water tank");
    host.advance(1.0);
    openVoiceSheet();
    host.press("Fill water tank");
    // 3.3 s after the first toast, so its timer has not run yet. The next 0.2 s take it to 3.5 s,
    // past 3.4 s, and the text goes although the second toast is then just 2.5 s old.
    host.advance(2.3);
    EXPECT_EQ(toast(), kWaterReply);
    host.advance(0.2);
    EXPECT_FALSE(toast());
}

TEST_F(ControlPillTest, SpeakButtonOnlyChangesTheStatusLine) {
    openVoiceSheet();
    // The second press finds the button by its caption, so it succeeds only if the first press
    // left that caption unchanged.
    for (int i = 0; i < 2; ++i) ASSERT_TRUE(host.press("Tap to Speak Hands-Free"));
    EXPECT_TRUE(host.hasText("Tap any quick command below to execute hands-free."));
    EXPECT_TRUE(host.hasText("Tap to Speak Hands-Free")) << "nothing sets the director listening";
    EXPECT_TRUE(host.hasText("Hands-Free Voice"));
    EXPECT_FALSE(director->lastResolution.get());
    EXPECT_TRUE(director->liveTranscript.get().empty());
}

TEST_F(ControlPillTest, ReopeningShowsTheLastCommandAndDoneKeepsIt) {
    openVoiceSheet();
    host.press("Drop Murphy bed");
    openVoiceSheet();
    EXPECT_TRUE(host.hasText("You said: \"Drop Murphy bed\""));
    const std::string reply = director->lastReply.get();
    // An empty reply would make the search for its text below meaningless.
    ASSERT_FALSE(reply.empty());
    const auto replyText = host.findText(reply);
    ASSERT_TRUE(replyText);
    EXPECT_EQ(replyText.color(), ui::Color::mint);
    bool timing = false;
    for (const auto& t : host.all(ui::ElementKind::text)) {
        // The measured time differs from run to run, so only the fixed start and end of the line
        // are compared; rfind with position 0 tests for a prefix.
        timing = timing || (t->text.rfind("Executed offline in ", 0) == 0 && t->text.ends_with(" ms"));
    }
    EXPECT_TRUE(timing);

    // Kept from before Done, so that the comparison shows that closing the sheet does not reset
    // what the director remembers.
    const auto resolution = director->lastResolution.get();
    ASSERT_TRUE(host.press("Done"));
    EXPECT_FALSE(host.hasText("Hands-Free Voice"));
    EXPECT_EQ(director->lastResolution.get(), resolution);
    EXPECT_EQ(director->liveTranscript.get(), "Drop Murphy bed");
    EXPECT_EQ(director->lastReply.get(), reply);
}

TEST_F(ControlPillTest, ReelSheetShowsTheApplicationsNameAndResizes) {
    ASSERT_TRUE(pressButton(Sheet::reel));
    const auto title = host.findText("Brightmoor 3D");
    ASSERT_TRUE(title);
    // The name has to be the sheet's navigation title; an ordinary text elsewhere with the same
    // words would not do.
    EXPECT_EQ(title->kind, ui::ElementKind::navigation);
    EXPECT_EQ(host.host().sheetDetents(),
              (std::vector<ui::SheetDetent>{ui::SheetDetent::medium, ui::SheetDetent::large}));
    EXPECT_TRUE(host.hasText("Render 9:16 Reel Now"));
    EXPECT_FALSE(host.hasText("1080\u00D71920 60fps Showcase")) << "the subtitle is passed, not shown";
    ASSERT_TRUE(host.press("Done"));
    EXPECT_FALSE(host.hasText("Render 9:16 Reel Now"));
}

TEST_F(ControlPillTest, HubOpensOnlyLargeWithTheApplicationsContracts) {
    ASSERT_TRUE(pressButton(Sheet::hub));
    ASSERT_TRUE(host.hasText("Orvane Ecosystem"));
    EXPECT_EQ(host.host().sheetDetents(), std::vector<ui::SheetDetent>{ui::SheetDetent::large});
    // The expected titles are asked of the engine at run time, not written down here, so the test
    // holds for whichever contracts it returns.
    for (const auto& c : orvane::OrvaneDailyContractEngine::contractsForToday(orvane::OrvaneAppID::brightmoor3D)) {
        EXPECT_TRUE(host.hasText(c.title)) << c.title;
    }
    ASSERT_TRUE(host.press("Done"));
    EXPECT_FALSE(host.hasText("Orvane Ecosystem"));
}

TEST_F(ControlPillTest, EscapeClosesTheSheetAndTheDirectorOutlivesIt) {
    openVoiceSheet();
    EXPECT_EQ(host.key(ui::kEscapeCharacters), ui::KeyResult::handled);
    EXPECT_FALSE(host.hasText("Hands-Free Voice"));
    // The factory overwrites this pointer each time it runs, so a second director made for the
    // second opening would show up as another address.
    const auto* before = director;
    openVoiceSheet();
    EXPECT_EQ(director, before) << "one director per pill, kept across evaluations";
}

TEST_F(ControlPillTest, ShareSheetSharesTheStoreBuildOfThatMomentAndSavesItAsVanLatest) {
    ASSERT_TRUE(pressButton(Sheet::share));
    ASSERT_TRUE(host.hasText("3D Blueprint Share"));
    EXPECT_EQ(host.host().sheetDetents(),
              (std::vector<ui::SheetDetent>{ui::SheetDetent::medium, ui::SheetDetent::large}));
    // A separate sync object reads the ledger, which shows that the blueprint was really stored
    // and is not just held by the sheet. The stored value must also be the very text that the
    // sheet displays.
    const auto ledger =
        orvane::OrvaneCloudWorkspaceSync(orvane::OrvaneAppID::brightmoor3D).currentLedger().savedBlueprintsByID;
    ASSERT_TRUE(ledger.count("van_latest")) << "opening the sheet made the blueprint, which saves it";
    EXPECT_TRUE(host.hasText(ledger.at("van_latest")));
    EXPECT_TRUE(host.hasText("Sprinter 170\" Overland \u00B7 600Ah"));

    host.press("Done");
    host.moveSlider(1, 800);  // the battery slider
    ASSERT_EQ(store.batteryAh(), 800);
    ASSERT_TRUE(pressButton(Sheet::share));
    // The title is built from the store at each opening: 600Ah at the start, 800Ah after the
    // slider moved. A title cached from the first opening would fail here.
    EXPECT_TRUE(host.hasText("Sprinter 170\" Overland \u00B7 800Ah")) << "each opening shares the build of that moment";
}

TEST_F(ControlPillTest, ImportingACodeAppliesItToTheStoreAndToastsItsTitle) {
    // The battery, water and cloud values all differ from those a new store starts with (600 Ah,
    // 36 gallons, clear sky), so each check on the store below proves that the import changed it.
    const auto code =
        orvane::OrvaneUGCShareCodec::encode(orvane::Orvane3DBlueprint{1,
                                                                      orvane::BlueprintSceneKind::roomLayout,
                                                                      "Weekend Rig",
                                                                      "clear",
                                                                      {{"batteryAh", 400}, {"waterGal", 12}},
                                                                      {{"clouds", true}},
                                                                      {}});
    ASSERT_TRUE(pressButton(Sheet::share));
    // The whole deep link goes into the field, so the import has to accept this form and find the
    // code in it.
    host.type(0, code.deepLinkURL);
    const auto heard = heardWhile([&] { ASSERT_TRUE(host.press("Load 3D Scene")); });
    EXPECT_FALSE(host.hasText("3D Blueprint Share")) << "a successful import closes the sheet";
    EXPECT_EQ(store.batteryAh(), 400);
    EXPECT_EQ(store.waterTankGallons(), 12);
    EXPECT_TRUE(store.solarCloudCover());
    ASSERT_FALSE(heard.empty());
    EXPECT_EQ(heard[0], (SoundFab3PlayRequest{SoundFab3FoleyCue::uiGlassConfirm, OrvaneHapticSignature::successChime}));
    EXPECT_EQ(toast(), "Loaded 3D Blueprint: Weekend Rig");
    // Opening the share sheet and importing the code add up to one, so the two steps together may
    // count a single time.
    EXPECT_EQ(graph.currentProfile().sharedBlueprintCount, 1);
}

TEST_F(ControlPillTest, StudioPassOpensOnlyAtTheLargeHeightWithTheAppsCards) {
    // Begins with a space because the count, such as "0 of 12", is put in front of it.
    const std::string summary = " cross-app studio finishes unlocked via private iCloud Sync. Zero ads, zero tracking.";
    ASSERT_TRUE(pressButton(Sheet::pass));
    ASSERT_TRUE(host.hasText("Studio Pass"));
    EXPECT_EQ(host.host().sheetDetents(), std::vector<ui::SheetDetent>{ui::SheetDetent::large});
    EXPECT_EQ(host.all(ui::ElementKind::link).size(), 8u);
    EXPECT_TRUE(host.hasText("0 of 12" + summary));

    // A share from the pill's share sheet unlocks the universal reward in the next pass.
    host.press("Done");
    ASSERT_TRUE(pressButton(Sheet::share));
    host.press("Share Code");
    // The share menu lies over the sheet, so it is closed first; Done then closes the sheet, and
    // the pass can be opened.
    host.key(ui::kEscapeCharacters);  // closes the share menu
    host.press("Done");
    ASSERT_TRUE(pressButton(Sheet::pass));
    EXPECT_TRUE(host.hasText("1 of 12" + summary));
}

TEST_F(ControlPillTest, WhatTheDesktopAnswersToASheetsRequestIsToasted) {
    // These lambdas return nothing so that ASSERT_TRUE can be used in them. A failed step ends the
    // lambda, and the row then goes on to its own checks.
    const auto copyTheCode = [this] {
        ASSERT_TRUE(pressButton(Sheet::share));
        ASSERT_TRUE(host.press("Share Code"));
        ASSERT_TRUE(host.press("Copy"));
    };
    const auto openAStoreCard = [this] {
        ASSERT_TRUE(pressButton(Sheet::pass));
        const auto cards = host.all(ui::ElementKind::link);
        ASSERT_FALSE(cards.empty());
        host.press(cards.front());
    };
    const auto openAPortal = [this] {
        ASSERT_TRUE(pressButton(Sheet::hub));
        ASSERT_TRUE(host.press("Open"));
    };
    const auto draftAnEmail = [this] {
        ASSERT_TRUE(pressButton(Sheet::share));
        ASSERT_TRUE(host.press("Share Code"));
        ASSERT_TRUE(host.press("Draft E-mail"));
    };
    struct Row {
        const char* name;
        std::function<void()> request;
        // Nullopt here means that the desktop accepts; nullopt in the next field means that no
        // toast may appear. Copying leaves nothing to see and so reports success, while a store
        // card that opened stays silent.
        std::optional<std::string> refusal;
        std::optional<std::string> toast;
    };
    const std::vector<Row> rows{
        {"a copy that worked says so", copyTheCode, std::nullopt, "Copied"},
        {"a copy the desktop refused says why", copyTheCode, "the desktop did not take the text",
         "Could not copy: the desktop did not take the text"},
        {"a store card with no handler", openAStoreCard, "no application on this desktop opens it",
         "Could not open the link: no application on this desktop opens it"},
        {"a store card that opened speaks for itself", openAStoreCard, std::nullopt, std::nullopt},
        {"a portal's Open without xdg-open", openAPortal, "xdg-open is not installed",
         "Could not open the link: xdg-open is not installed"},
        {"a draft with no mail client", draftAnEmail, "no application on this desktop opens it",
         "Could not start an e-mail draft: no application on this desktop opens it"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // Must be set before the request, because the scripted desktop answers within the click
        // itself.
        desktop.refusal = row.refusal;
        const std::size_t before = desktop.requests.size();
        row.request();
        EXPECT_EQ(desktop.requests.size(), before + 1) << "one request made";
        EXPECT_EQ(toast(), row.toast);
        host.dismissSheet();
        // Time is moved by the pill's own constant, so the test follows if the toast's duration
        // changes. A toast left standing would be taken for the answer to the next row, which is
        // why the check after it stops the test.
        host.advance(OrvaneNextControlPill::toastSeconds + 0.1);  // the toast goes before the next row
        ASSERT_FALSE(toast());
    }
}

TEST_F(ControlPillTest, AnAnswerThatArrivesAfterTheSheetClosedIsStillToasted) {
    // Set before the click so that the answer is kept back; the sheet can then be closed between
    // the request and its answer.
    desktop.hold = true;
    ASSERT_TRUE(pressButton(Sheet::pass));
    const auto cards = host.all(ui::ElementKind::link);
    ASSERT_FALSE(cards.empty());
    host.press(cards.front());
    host.press("Done");
    EXPECT_FALSE(toast()) << "nothing said before the opener answered";
    ASSERT_EQ(desktop.held.size(), 1u);
    // The test plays the part of the opener that exits late. The callback has to work without the
    // sheet that made the request, as Done has already closed it.
    desktop.held.front()(ui::DesktopOutcome::failure("the application that opens it failed"));
    EXPECT_EQ(toast(), "Could not open the link: the application that opens it failed");
}
