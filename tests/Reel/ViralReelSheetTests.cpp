/*
 * Drives the reel sheet inside a UI test host, from opening it to sharing the finished clip. A
 * press on the render button reaches a gated exporter, which holds the export until the test
 * supplies an outcome; that outcome then travels through the host's queue, and an update puts it
 * on screen. The render slot belongs to the fixture and not to a sheet, so a render can outlive
 * the sheet that started it and be picked up by the next one. The last test swaps in the real
 * exporter and probes the file it writes.
 */
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <mutex>
#include <optional>
#include <regex>
#include <stop_token>
#include <string>
#include <thread>
#include <variant>
#include <vector>

#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "OrvaneNextKit/Media/ReelSheet/OrvaneViralReelSheet.h"
#include "Platform/Audio/AudioEngine.h"
#include "Platform/UI/Symbols.h"
#include "Platform/UI/UITestHost.h"
#include "tests/Reel/GatedReelExport.h"
#include "tests/Reel/ScopedTemporaryDirectory.h"
#include "tests/Video/MediaProbe.h"

namespace ui = orvane::platform::ui;
namespace fs = std::filesystem;
using namespace orvane;
using orvane::testing::GatedExport;
using orvane::testing::receiptOf;
using namespace std::chrono_literals;

namespace {

const ui::Color kAccent = ui::Color::orange;

// One sound object serves the whole test process and is built on first use. It runs on the null
// audio engine, so the tests judge sound by the requests they observe, not by any output.
OrvaneSoundFab3Foley& testSound() {
    static OrvaneSoundFab3Foley sound(&platform::makeNullAudioEngine);
    return sound;
}

/// A window with one button that presents the reel sheet the way the control
/// pill does: the sheet object is made inside the sheet's scope, so it lives
/// exactly while the sheet is shown.
class ReelSheetTest : public ::testing::Test {
 protected:
    explicit ReelSheetTest(ui::Size size = {960, 680})
        : host(size, [this](ui::BuildContext& ctx) { return window(ctx); }) {}

    // The shown flag lives in the context's state, which lets it survive rebuilds of the window.
    // The sheet object is created by the factory when the sheet opens and is reused while it stays
    // open, so its progress is not lost when body() runs again.
    ui::Element window(ui::BuildContext& ctx) {
        auto& shown = ctx.state("showReel", false);
        return ui::button(ui::text("Open Reel"), [&shown] { shown.set(true); })
            .sheet("reel", shown.binding(), {ui::SheetDetent::medium, ui::SheetDetent::large},
                   [this, &ctx](ui::SheetContext& sheet) {
                       auto& reel = ctx.object<OrvaneViralReelSheet>("reelSheet", [this] { return makeSheet(); });
                       return reel.body(ctx, sheet);
                   });
    }

    // Virtual so that a derived fixture can present a differently configured sheet through the
    // same window. The snapshot function is handed over here, so a test that wants one sets it
    // before open().
    virtual std::shared_ptr<OrvaneViralReelSheet> makeSheet() {
        ++sheetsMade;
        return std::make_shared<OrvaneViralReelSheet>(
            "Brightmoor 3D", "1080\u00D71920 60fps Showcase", kAccent, snapshot,
            [this](OrvaneViralReelSheet::ExportRequest request) { return exporter.start(request); }, testSound(), slot);
    }

    // A failed assertion inside a helper ends only that helper, not the test that called it; the
    // test is still marked as failed.
    void open() { ASSERT_TRUE(host.press("Open Reel")); }
    void close() { ASSERT_TRUE(host.press("Done")); }

    /// Lets the export end and waits for its outcome to reach the sheet.
    void finishWith(GatedExport::Outcome outcome) {
        // The order matters: the gate opens first, then the queue runs until the slot is no longer
        // busy, and only then does update() rebuild the elements that the test goes on to search.
        // The wait gives up after 30 seconds.
        exporter.finish(std::move(outcome));
        ASSERT_TRUE(host.queue().runUntil([this] { return !slotBusy(); }, 30s));
        host.update();
    }
    // Both an empty slot and a finished render count as idle, so the wait in finishWith() can end
    // whether or not a sheet is open to take the outcome.
    bool slotBusy() const { return slot.render && !slot.render->isFinished(); }

    // The button changes its title while a render runs, so both titles are tried, and the control
    // around the text is returned. A null result means that neither title is on screen, which is
    // how the tests see that the receipt card has replaced the button. The pointer leads into the
    // host's elements, so fetch it again after a change.
    const ui::Element* renderButton() {
        for (const char* title : {OrvaneViralReelSheet::renderTitle, OrvaneViralReelSheet::renderingTitle}) {
            if (auto found = host.findText(title); found && found.control()) return found.control();
        }
        return nullptr;
    }

    // Each comparison adds 0 or 1, so other cues are passed over without affecting the count.
    int glassConfirmsHeard() const {
        int n = 0;
        for (const auto& r : soundsHeard) n += r.cue == SoundFab3FoleyCue::uiGlassConfirm;
        return n;
    }

    // Members are destroyed in reverse order, so the exporter, declared first, is still there when
    // the slot lets go of a render it started.
    GatedExport exporter;
    OrvaneViralReelSheet::SnapshotSource snapshot;  // none unless a test sets one
    int sheetsMade = 0;
    std::vector<SoundFab3PlayRequest> soundsHeard;
    // Declared after soundsHeard because its callback appends to that vector: the subscription is
    // destroyed first. The sound object is shared between tests, so a subscription must not stay
    // behind with a pointer to a dead fixture.
    platform::Subscription listening =
        testSound().observeRequests([this](const SoundFab3PlayRequest& r) { soundsHeard.push_back(r); });
    ui::UITestHost host;
    // After the host: a render still running at the end is cancelled while
    // the host's queue is still there to take its completion.
    ReelSheetRenderSlot slot;
};

}  // namespace

TEST_F(ReelSheetTest, OpensIdleWithItsTextsAndTheRenderButton) {
    open();
    const auto nav = host.findText("Brightmoor 3D");
    ASSERT_TRUE(nav);
    EXPECT_EQ(nav->kind, ui::ElementKind::navigation);
    ASSERT_TRUE(host.findText("Done"));
    // Compares addresses, not texts: the control around "Done" has to be the very element at index
    // 1 of the navigation's children.
    EXPECT_EQ(host.findText("Done").control(), &nav->children[1]) << "Done sits in the cancellation place";
    EXPECT_FALSE(host.hasText("1080\u00D71920 60fps Showcase")) << "the subtitle is kept, not shown";

    const auto film = host.findSymbol("film.stack.fill");
    ASSERT_TRUE(film);
    EXPECT_EQ(film->resolvedFont.size, 46);
    EXPECT_EQ(film.color(), kAccent);

    const auto heading = host.findText("Export 9:16 Vertical Reel");
    ASSERT_TRUE(heading);
    EXPECT_EQ(heading->resolvedFont, ui::Font::title3().bold());
    const auto pitch = host.findText(OrvaneViralReelSheet::pitch);
    ASSERT_TRUE(pitch);
    EXPECT_EQ(pitch->resolvedFont, ui::Font::subheadline());
    EXPECT_EQ(pitch.color(), ui::Color::secondary);
    EXPECT_EQ(pitch->resolvedMultilineAlignment, ui::HorizontalAlignment::center);
    EXPECT_GT(pitch->lines.size(), 1u) << "the pitch wraps inside the sheet";

    const ui::Element* render = renderButton();
    ASSERT_NE(render, nullptr);
    EXPECT_TRUE(render->resolvedEnabled);
    EXPECT_EQ(render->buttonStyle, ui::ButtonStyle::borderedProminent);
    EXPECT_EQ(render->resolvedTint, kAccent);
    EXPECT_EQ(host.findText("Render 9:16 Reel Now")->resolvedFont, ui::Font::headline().bold());
    EXPECT_TRUE(host.findSymbol("record.circle.fill"));
    EXPECT_FALSE(host.hasText("CLIP READY"));
    EXPECT_TRUE(host.all(ui::ElementKind::spinner).empty());

    // Walks every symbol in the tree instead of a list of names, so a symbol added to the idle
    // sheet later is checked without changing this test.
    for (const auto& s : host.all(ui::ElementKind::symbol)) {
        EXPECT_TRUE(ui::findSymbol(s->text)) << s->text << " has no glyph";
    }
}

TEST_F(ReelSheetTest, RenderingShowsTheSpinnerWhileTheWindowKeepsAnswering) {
    open();
    ASSERT_TRUE(host.press("Render 9:16 Reel Now"));
    // The press came back while the export still waits for the test: it runs
    // on a thread of its own, and the window is drawn and answers meanwhile.
    ASSERT_EQ(exporter.requests.size(), 1u);
    ASSERT_TRUE(host.hasText("Rendering 60 fps HEVC..."));
    EXPECT_FALSE(host.hasText("Render 9:16 Reel Now"));
    const auto spinners = host.all(ui::ElementKind::spinner);
    ASSERT_EQ(spinners.size(), 1u);
    EXPECT_EQ(spinners[0].color(), ui::Color::black);
    EXPECT_FALSE(renderButton()->resolvedEnabled);
    // The result of this press is not checked, because what counts is that the number of requests
    // stays at one.
    host.press("Rendering 60 fps HEVC...");
    EXPECT_EQ(exporter.requests.size(), 1u) << "a disabled button starts nothing";
    // Letting the host's time pass must not end the rendering state; only the exporter's outcome
    // may do that.
    host.advance(2.0);
    EXPECT_TRUE(host.hasText("Rendering 60 fps HEVC..."));
    EXPECT_NE(exporter.exportThread(), std::this_thread::get_id());

    finishWith(receiptOf(831488, 2.4133));
    EXPECT_TRUE(host.hasText("CLIP READY"));
    EXPECT_TRUE(host.all(ui::ElementKind::spinner).empty());
}

// Varies the window size and the sheet's detent and expects an identical request each time: the
// clip's size, rate and length are fixed and do not follow the layout.
TEST_F(ReelSheetTest, TheClipIsTheSameWhateverTheWindow) {
    struct Row {
        const char* name;
        ui::Size window;
        ui::SheetDetent detent;
    };
    const Row rows[] = {
        {"minimum window, medium sheet", {960, 680}, ui::SheetDetent::medium},
        {"minimum window, large sheet", {960, 680}, ui::SheetDetent::large},
        {"wide window", {2560, 1080}, ui::SheetDetent::large},
        {"tall window", {1000, 1600}, ui::SheetDetent::medium},
    };
    for (const auto& row : rows) {
        // The fixture is shared by all rows, so the earlier request is dropped to make requests[0]
        // belong to the current row.
        exporter.requests.clear();
        host.setSize(row.window);
        open();
        host.host().setSheetDetent(row.detent);
        ASSERT_TRUE(host.press("Render 9:16 Reel Now")) << row.name;
        ASSERT_EQ(exporter.requests.size(), 1u) << row.name;
        const auto& r = exporter.requests[0];
        EXPECT_EQ(r.width, 1080) << row.name;
        EXPECT_EQ(r.height, 1920) << row.name;
        EXPECT_EQ(r.fps, 60) << row.name;
        EXPECT_EQ(r.frameCount, 90) << row.name;
        // The sheet was built with an orange accent, so this also shows that the clip's colour
        // does not come from the sheet's accent.
        EXPECT_EQ(r.accentRGB, (std::array<double, 3>{0.08, 0.88, 0.78})) << row.name << ": a fixed mint";
        EXPECT_FALSE(r.outputURL) << row.name << ": the exporter picks the file";
        EXPECT_FALSE(r.snapshot) << row.name << ": no snapshot function, no snapshot";
        EXPECT_EQ(r.title, "Brightmoor 3D") << row.name;
        EXPECT_EQ(r.subtitle, "1080\u00D71920 60fps Showcase") << row.name;
        // The render has to end before the next row, or the reopened sheet would show it still
        // running and offer no button to press.
        finishWith(receiptOf(2048, 1.0));
        close();
    }
}

TEST_F(ReelSheetTest, ASnapshotFunctionIsAskedOncePerRender) {
    int asked = 0;
    // The first call yields a 32 by 18 image and later calls yield nothing, so a single test
    // covers both answers and the counter tells them apart.
    snapshot = [&asked]() -> std::optional<platform::CanvasImage> {
        ++asked;
        if (asked == 1) return platform::CanvasImage(32, 18);
        return std::nullopt;  // a presenter may have nothing to show this time
    };
    open();
    EXPECT_EQ(asked, 0) << "opening the sheet takes no snapshot";
    host.press("Render 9:16 Reel Now");
    ASSERT_EQ(exporter.requests.size(), 1u);
    EXPECT_EQ(asked, 1);
    ASSERT_TRUE(exporter.requests[0].snapshot);
    EXPECT_EQ(exporter.requests[0].snapshot->width(), 32);
    // Ending the first render with an error brings the render button back in the same sheet. A
    // success would put the receipt card in its place and leave nothing to press a second time.
    finishWith(OrvaneViralClipError::pixelBufferPoolMissing());
    host.press("Render 9:16 Reel Now");
    EXPECT_EQ(asked, 2);
    ASSERT_EQ(exporter.requests.size(), 2u);
    EXPECT_FALSE(exporter.requests[1].snapshot) << "no image is no failure";
    finishWith(receiptOf(4096, 1.0));
    EXPECT_TRUE(host.hasText("CLIP READY"));
}

TEST_F(ReelSheetTest, ASuccessShowsTheReceiptCardAndSharesTheFile) {
    open();
    host.press("Render 9:16 Reel Now");
    // Still silent while the export runs, so the one confirmation expected further down must come
    // from its completion and not from the press.
    EXPECT_EQ(glassConfirmsHeard(), 0);
    finishWith(receiptOf(831488, 2.4133, "/tmp/reels/Orvane_Reel_0A1B2C3D.mp4"));

    EXPECT_EQ(renderButton(), nullptr) << "the card takes the button's place";
    const auto ready = host.findText("CLIP READY");
    ASSERT_TRUE(ready);
    EXPECT_EQ(ready.color(), ui::Color::mint);
    EXPECT_EQ(ready->resolvedFont, ui::Font::headline().bold());
    EXPECT_EQ(host.findSymbol("checkmark.seal.fill").color(), ui::Color::mint);
    // The figures come from the receipt given above: 831488 / 1024 is exactly 812, and 2.4133
    // seconds is shown with two decimals as 2.41.
    const auto line = host.findText("1080x1920 \u00B7 60 fps HEVC \u00B7 812 KB (2.41s)");
    ASSERT_TRUE(line);
    EXPECT_EQ(line->resolvedFont, ui::Font::caption().monospacedDigit());
    EXPECT_EQ(line.color(), ui::Color::secondary);
    EXPECT_EQ(line.backgroundColor(), ui::Color::secondary.opacity(0.12f));

    const auto share = host.findText("Share 9:16 Video");
    ASSERT_TRUE(share && share.control());
    EXPECT_EQ(share.control()->kind, ui::ElementKind::shareButton);
    EXPECT_EQ(share.control()->buttonStyle, ui::ButtonStyle::borderedProminent);
    EXPECT_EQ(share.control()->resolvedTint, kAccent);
    EXPECT_EQ(share->resolvedFont, ui::Font::headline());
    EXPECT_TRUE(host.findSymbol("square.and.arrow.up"));

    // Exactly one request in total, of whatever cue: a success plays the confirmation and nothing
    // else.
    ASSERT_EQ(soundsHeard.size(), 1u);
    EXPECT_EQ(soundsHeard[0], (SoundFab3PlayRequest{SoundFab3FoleyCue::uiGlassConfirm, std::nullopt}));

    // On this desktop sharing the file means: copy its path, show it in the
    // file manager, or attach it to an e-mail draft.
    const std::string file = "/tmp/reels/Orvane_Reel_0A1B2C3D.mp4";
    // The share button is pressed again before each choice, because picking an entry ends that
    // round of sharing. All three routes must hand on the path from the receipt.
    host.press("Share 9:16 Video");
    ASSERT_TRUE(host.press("Copy File Path"));
    EXPECT_EQ(host.desktop().clipboard, file);
    host.press("Share 9:16 Video");
    ASSERT_TRUE(host.press("Show in File Manager"));
    EXPECT_EQ(host.desktop().revealedFiles, std::vector<std::string>{file});
    host.press("Share 9:16 Video");
    ASSERT_TRUE(host.press("Draft E-mail"));
    ASSERT_EQ(host.desktop().mailAttachments.size(), 1u);
    EXPECT_EQ(host.desktop().mailAttachments[0].second, file);
    EXPECT_TRUE(host.hasText("CLIP READY")) << "sharing leaves the card";
}

TEST_F(ReelSheetTest, ReopeningAfterASuccessStartsAgainWithTheRenderButton) {
    open();
    host.press("Render 9:16 Reel Now");
    finishWith(receiptOf(831488, 2.4133));
    ASSERT_TRUE(host.hasText("CLIP READY"));
    close();
    EXPECT_FALSE(host.hasText("Brightmoor 3D"));
    open();
    // A second sheet object proves that reopening does not revive the first one. The new sheet
    // starts idle because the receipt had already been shown by the old one and does not come back
    // through the slot.
    EXPECT_EQ(sheetsMade, 2);
    EXPECT_TRUE(host.hasText("Render 9:16 Reel Now"));
    EXPECT_TRUE(renderButton()->resolvedEnabled);
    EXPECT_FALSE(host.hasText("CLIP READY"));
}

// Every error kind goes through the same cycle: fail, read the text, press again, succeed. The
// retry happens in the same open sheet, so the error has to be cleared by the press and not by
// reopening.
TEST_F(ReelSheetTest, AFailureShowsTheExportersTextAndARetrySucceeds) {
    struct Row {
        const char* name;
        OrvaneViralClipError error;
        const char* text;
    };
    const Row rows[] = {
        {"writer", OrvaneViralClipError::writerCreationFailed(), "Could not initialize hardware video writer."},
        {"pool", OrvaneViralClipError::pixelBufferPoolMissing(), "Could not allocate hardware pixel buffer pool."},
        {"finish", OrvaneViralClipError::finishFailed("No space left on device"),
         "Video finalization failed: No space left on device"},
    };
    for (const auto& row : rows) {
        // Sounds heard in the previous row would otherwise break both the silence check and the
        // count of one confirmation.
        soundsHeard.clear();
        open();
        host.press("Render 9:16 Reel Now");
        finishWith(row.error);
        const auto error = host.findText(row.text);
        ASSERT_TRUE(error) << row.name;
        EXPECT_EQ(error.color(), ui::Color::red) << row.name;
        EXPECT_EQ(error->resolvedFont, ui::Font::caption()) << row.name;
        ASSERT_NE(renderButton(), nullptr) << row.name;
        EXPECT_TRUE(host.hasText("Render 9:16 Reel Now")) << row.name;
        EXPECT_TRUE(renderButton()->resolvedEnabled) << row.name;
        EXPECT_TRUE(soundsHeard.empty()) << row.name << ": a failure is silent";

        host.press("Render 9:16 Reel Now");
        // Checked while the retry is still held at the gate, so the text must vanish at the press
        // and not only once a new outcome arrives.
        EXPECT_FALSE(host.hasText(row.text)) << row.name << ": pressing again clears the error";
        EXPECT_TRUE(host.hasText("Rendering 60 fps HEVC...")) << row.name;
        finishWith(receiptOf(831488, 2.4133));
        EXPECT_TRUE(host.hasText("CLIP READY")) << row.name;
        EXPECT_FALSE(host.hasText(row.text)) << row.name;
        EXPECT_EQ(glassConfirmsHeard(), 1) << row.name;
        close();
    }
}

TEST_F(ReelSheetTest, TheReceiptLineRoundsKilobytesAndSeconds) {
    struct Row {
        const char* name;
        std::int64_t bytes;
        double seconds;
        const char* line;
    };
    // The middle rows straddle the rounding point, 812.5 KB or 832000 bytes: 831999 stays at 812
    // and 832001 becomes 813. Likewise 2.4149 s shows as 2.41 and 2.4151 s as 2.42. 1000000 / 1024
    // is about 976.6, hence 977, where units of 1000 bytes would give 1000. 12582912 bytes stay
    // 12288 KB, as the line never changes to megabytes.
    const Row rows[] = {
        {"the sheet's example", 831488, 2.4133, "1080x1920 \u00B7 60 fps HEVC \u00B7 812 KB (2.41s)"},
        {"just under half a kilobyte more", 831999, 2.4149, "1080x1920 \u00B7 60 fps HEVC \u00B7 812 KB (2.41s)"},
        {"just over half a kilobyte more", 832001, 2.4151, "1080x1920 \u00B7 60 fps HEVC \u00B7 813 KB (2.42s)"},
        {"kilobytes of 1024 bytes", 1000000, 0.996, "1080x1920 \u00B7 60 fps HEVC \u00B7 977 KB (1.00s)"},
        {"an unreadable size", 0, 0.004, "1080x1920 \u00B7 60 fps HEVC \u00B7 0 KB (0.00s)"},
        {"megabytes still in KB", 12582912, 31.999, "1080x1920 \u00B7 60 fps HEVC \u00B7 12288 KB (32.00s)"},
    };
    for (const auto& row : rows) {
        open();
        host.press("Render 9:16 Reel Now");
        finishWith(receiptOf(row.bytes, row.seconds));
        EXPECT_TRUE(host.hasText(row.line)) << row.name;
        close();
    }
}

// Closing the sheet while a render runs does not lose it: the render goes on,
// and the sheet opened next shows it running, or its outcome once it ended.
TEST_F(ReelSheetTest, ARenderOutlivesTheSheetAndItsReceiptIsShownOnReopening) {
    open();
    host.press("Render 9:16 Reel Now");
    close();
    EXPECT_FALSE(host.hasText("Brightmoor 3D"));
    // No sheet exists at this point, so the outcome can only wait in the render slot until the
    // next sheet is built with that slot.
    finishWith(receiptOf(831488, 2.4133));
    EXPECT_EQ(glassConfirmsHeard(), 1) << "the finished render is heard even with the sheet closed";

    open();
    EXPECT_TRUE(host.hasText("CLIP READY"));
    EXPECT_TRUE(host.hasText("1080x1920 \u00B7 60 fps HEVC \u00B7 812 KB (2.41s)"));
    EXPECT_EQ(renderButton(), nullptr);
    EXPECT_EQ(exporter.requests.size(), 1u) << "nothing was rendered twice";

    // The first reopening consumed the receipt. This second one checks that the slot does not
    // offer it again, which would keep the render button hidden for good.
    close();
    open();
    EXPECT_FALSE(host.hasText("CLIP READY")) << "a receipt once shown is not carried again";
    EXPECT_TRUE(renderButton()->resolvedEnabled);
}

TEST_F(ReelSheetTest, ReopeningWhileTheRenderRunsShowsItRunningUntilItEnds) {
    open();
    host.press("Render 9:16 Reel Now");
    close();
    // This is a new sheet object that never saw the press. It learns of the running render from
    // the slot, and the outcome must then reach this sheet and not the closed one.
    open();
    EXPECT_TRUE(host.hasText("Rendering 60 fps HEVC..."));
    ASSERT_NE(renderButton(), nullptr);
    EXPECT_FALSE(renderButton()->resolvedEnabled) << "no second render over the first";
    finishWith(receiptOf(831488, 2.4133));
    EXPECT_TRUE(host.hasText("CLIP READY"));
    EXPECT_EQ(exporter.requests.size(), 1u);
}

// The counterpart for errors: a failure that arrives with no sheet open waits for the next sheet,
// is shown there once, and leaves the button ready for a retry.
TEST_F(ReelSheetTest, AFailureWhileClosedIsShownOnReopening) {
    open();
    host.press("Render 9:16 Reel Now");
    close();
    finishWith(OrvaneViralClipError::writerCreationFailed());
    open();
    EXPECT_TRUE(host.hasText("Could not initialize hardware video writer."));
    EXPECT_TRUE(renderButton()->resolvedEnabled);
    close();
    open();
    EXPECT_FALSE(host.hasText("Could not initialize hardware video writer."));
}

namespace {

// The application's own configuration: the real exporter, no snapshot
// function, the shared sound engine and render slot.
class ReelSheetRealExportTest : public ReelSheetTest {
 protected:
    // The folder has to become the temporary directory before a render starts, since the request
    // names no output file. The holder is an optional so that it can be filled here and emptied in
    // TearDown(), which restores TMPDIR before the fixture itself is destroyed.
    void SetUp() override {
        tmp_.emplace("reel_sheet_tests");
        dir_ = tmp_->path();
    }
    void TearDown() override { tmp_.reset(); }
    // This sheet is not given the fixture's slot or exporter, so slotBusy() would report idle at
    // once and finishWith() would wait for nothing. A test on this fixture has to follow the text
    // on screen instead.
    std::shared_ptr<OrvaneViralReelSheet> makeSheet() override {
        return std::make_shared<OrvaneViralReelSheet>("Brightmoor 3D", "1080\u00D71920 60fps Showcase", kAccent,
                                                      OrvaneViralReelSheet::SnapshotSource{});
    }

    std::optional<orvane::testing::ScopedTemporaryDirectory> tmp_;
    fs::path dir_;
};

}  // namespace

TEST_F(ReelSheetRealExportTest, TheSheetRendersAPlayableHevcClip) {
    open();
    ASSERT_TRUE(host.press("Render 9:16 Reel Now"));
    // The outcome only reaches the sheet through the window's queue, so the
    // window is still drawing the spinner when the press returns.
    EXPECT_TRUE(host.hasText("Rendering 60 fps HEVC..."));
    // Each pass updates the host first and then reads the screen. The wait ends on success and
    // also when the rendering text disappears for another reason, so a failed export is reported
    // at once by the assertion below and not after 300 seconds.
    ASSERT_TRUE(host.queue().runUntil(
        [this] {
            host.update();
            return host.hasText("CLIP READY") || !host.hasText("Rendering 60 fps HEVC...");
        },
        300s));
    ASSERT_TRUE(host.hasText("CLIP READY"));

    host.press("Share 9:16 Video");
    ASSERT_TRUE(host.press("Copy File Path"));
    const fs::path file = host.desktop().clipboard;
    EXPECT_EQ(file.parent_path(), dir_);
    // Searching backwards from position 0 can only match at the very start, so this is a test for
    // the prefix.
    EXPECT_EQ(file.filename().string().rfind("Orvane_Reel_", 0), 0u) << file;
    char kb[32];
    // Builds the expected number from the size on disk, rounded to whole kilobytes like the
    // receipt line, because a real encoder's file size cannot be written down in advance.
    std::snprintf(kb, sizeof kb, "%.0f", static_cast<double>(fs::file_size(file)) / 1024.0);
    const std::regex line("1080x1920 \u00B7 60 fps HEVC \u00B7 ([0-9]+) KB \\([0-9]+\\.[0-9]{2}s\\)");
    // Stays empty if no text on screen has the form of a receipt line, and the comparison below
    // then fails instead of passing by accident.
    std::optional<std::string> shownKB;
    for (const auto& t : host.all(ui::ElementKind::text)) {
        std::smatch m;
        if (std::regex_match(t->text, m, line)) shownKB = m[1];
    }
    EXPECT_EQ(shownKB, std::string(kb)) << "the receipt line gives the file's size";

    // From here the facts are read back from the file, independently of what the receipt claims.
    // 90 frames at 60/1 make a clip of 1.5 seconds.
    const auto facts = orvane::testing::probeVideo(file);
    ASSERT_TRUE(facts);
    EXPECT_EQ(facts->codecName, "hevc");
    EXPECT_EQ(facts->codecTag, "hvc1");
    EXPECT_EQ(facts->width, 1080);
    EXPECT_EQ(facts->height, 1920);
    EXPECT_EQ(facts->frameRate, "60/1");
    EXPECT_EQ(facts->frameCount, 90);
}
