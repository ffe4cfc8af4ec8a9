/*
 * Builds a row of icon buttons, attaches the sheets they open, and draws a short message beneath
 * while there is one. A tap sets a flag in the shared view state and asks for a rebuild; when body
 * runs again, the sheet's binding reads that flag, and closing the sheet writes it back the same
 * way. Results from the sheets, such as a resolved command or an imported blueprint, go first to
 * the application's callback and then to flashToast. Callbacks and timers hold the view state
 * weakly, so one that fires after the pill is gone changes nothing in it.
 */
#include "OrvaneNextKit/Shell/OrvaneNextControlPill.h"

#include <chrono>
#include <cstdint>
#include <utility>
#include <vector>

#include "OrvaneNextKit/Blueprints/ShareSheet/OrvaneBlueprintShareSheet.h"
#include "OrvaneNextKit/Ecosystem/HubSheet/OrvaneEcosystemHubSheet.h"
#include "OrvaneNextKit/Ecosystem/PassSheet/OrvaneStudioPassSheet.h"
#include "OrvaneNextKit/Ecosystem/Portfolio/OrvanePortfolioGraph.h"
#include "OrvaneNextKit/Media/Foley/OrvaneSoundFab3Foley.h"
#include "OrvaneNextKit/Media/ReelSheet/OrvaneViralReelSheet.h"
#include "OrvaneNextKit/Voice/Sheet/OrvaneHandsFreeVoiceSheet.h"
#include "Platform/Text/PrintableText.h"

namespace orvane {

// Index
//   [SECTION] View state
//   [SECTION] Layout
//   [SECTION] Sheets
//   [SECTION] Toasts

namespace ui = platform::ui;
using ui::Color;
using ui::Element;
using ui::Fill;
using ui::Font;
using ui::Shape;
using ui::SheetDetent;

namespace {
// One row of the button table. Tap handlers keep a copy of it, which stays valid because both
// strings are pointers to literals.
struct ButtonSpec {
    OrvaneNextControlPill::Sheet sheet;
    const char* icon;
    // Read in two places: as the button's accessibility text and as the answer of
    // accessibilityLabel().
    const char* label;
    SoundFab3FoleyCue cue;
};

// Left to right.
constexpr ButtonSpec kButtons[] = {
    {OrvaneNextControlPill::Sheet::voice, "mic.fill", "Hands-Free Offline Voice", SoundFab3FoleyCue::uiGlassConfirm},
    {OrvaneNextControlPill::Sheet::reel, "film.stack.fill", "Export 9:16 Viral Reel",
     SoundFab3FoleyCue::uiGlassConfirm},
    {OrvaneNextControlPill::Sheet::share, "square.and.arrow.up", "Share 3D Blueprint or Live Room",
     SoundFab3FoleyCue::uiGlassConfirm},
    {OrvaneNextControlPill::Sheet::hub, "door.left.hand.open", "Living Ecosystem Portals & Daily Contracts",
     SoundFab3FoleyCue::softCloseLatch},
    {OrvaneNextControlPill::Sheet::pass, "sparkles.rectangle.stack", "Orvane Studio Pass",
     SoundFab3FoleyCue::uiGlassConfirm},
};

void play(SoundFab3FoleyCue cue, OrvaneHapticSignature haptic) { OrvaneSoundFab3Foley::shared().play(cue, haptic); }
}  // namespace

// Indexes the table by the enum's position, so the rows of kButtons must stay in the order of
// Sheet. For example, Sheet::share has position 2 and gets the third row, "Share 3D Blueprint or
// Live Room". Reordering the buttons on screen therefore means reordering the enum and its names
// too.
std::string_view OrvaneNextControlPill::accessibilityLabel(Sheet sheet) { return kButtons[position(sheet)].label; }

// -----------------------------------------------------------------------------
// [SECTION] View state
// -----------------------------------------------------------------------------

// Lives in the build context for as long as the pill is shown; toast timers
// hold it weakly.
struct OrvaneNextControlPill::ViewState {
    // Owned here, while the voice sheet gets only a plain reference to it; the director must not
    // be replaced while that sheet's view exists.
    std::unique_ptr<OrvaneOfflineVoiceDirector> voiceDirector;
    // One flag per sheet, indexed by position; the empty braces start them all as false, so no
    // sheet is open at first.
    std::array<bool, caseCount<Sheet>()> showSheet{};
    // Empty means that no toast is drawn at all.
    std::optional<std::string> toastText;
    // Asks for a rebuild after a change of state. It is called without a check, so it has to be
    // set before the state is used; body does so right after creating the object.
    std::function<void()> invalidate;

    // The flag is written before the rebuild is requested, so that the rebuild sees the new value.
    // Button taps and the sheets' own bindings both come through here.
    void setShown(Sheet sheet, bool shown) {
        showSheet[position(sheet)] = shown;
        invalidate();
    }
    // `self` must be the shared pointer that owns this very object. The binding keeps only a weak
    // copy, so it does not prolong the state's life: once the state is gone it reads as false and
    // ignores writes.
    ui::Binding<bool> binding(Sheet sheet, const std::shared_ptr<ViewState>& self) {
        std::weak_ptr<ViewState> weak = self;
        return {[weak, sheet] {
                    auto s = weak.lock();
                    return s && s->showSheet[position(sheet)];
                },
                [weak, sheet](const bool& shown) {
                    if (auto s = weak.lock()) s->setShown(sheet, shown);
                }};
    }
};

// Stores what it is given and calls none of it yet. The graph in `services` is a plain pointer
// that later gets copied into the visit and sheet closures, so it must outlive them as well as the
// pill.
OrvaneNextControlPill::OrvaneNextControlPill(OrvaneAppID appID, VoiceAppDomain domain, Color accent,
                                             MakeBlueprint makeBlueprint, ImportHandler onImportBlueprint,
                                             VoiceHandler onVoiceCommand, CaptureSnapshot captureSnapshot,
                                             Services services)
    : appID_(appID),
      domain_(domain),
      accent_(accent),
      makeBlueprint_(std::move(makeBlueprint)),
      onImportBlueprint_(std::move(onImportBlueprint)),
      onVoiceCommand_(std::move(onVoiceCommand)),
      captureSnapshot_(std::move(captureSnapshot)),
      services_(std::move(services)) {}

// -----------------------------------------------------------------------------
// [SECTION] Layout
// -----------------------------------------------------------------------------

Element OrvaneNextControlPill::body(ui::BuildContext& ctx) {
    // The state has to survive the pill itself, which is rebuilt with each evaluation, so it is
    // kept in the context under a fixed key. An empty makeVoiceDirector selects the default
    // director.
    auto state = ctx.sharedObject<ViewState>("state", [&] {
        auto s = std::make_shared<ViewState>();
        s->voiceDirector = services_.makeVoiceDirector ? services_.makeVoiceDirector(appID_, domain_)
                                                       : std::make_unique<OrvaneOfflineVoiceDirector>(appID_, domain_);
        // Holds the context by reference, so the state must not call this after the context has
        // ended.
        s->invalidate = [&ctx] { ctx.invalidate(); };
        return s;
    });

    // A visit each time the pill comes into view; the snapshot is not needed.
    ctx.onAppear("visit", [graph = services_.graph, app = appID_] {
        (graph ? *graph : OrvanePortfolioGraph::shared()).recordVisit(app);
    });

    // What the desktop answered to the latest request a sheet made: "Copied",
    // or a link, a file or a draft that did not open, and why.
    ctx.onChange<std::uint64_t>("desktopNotice", ctx.desktopNotice().serial,
                                [weak = std::weak_ptr<ViewState>(state), &ctx](const std::uint64_t&) {
                                    // The watch is on the serial and not on the text, so a second
                                    // "Copied" with a new serial raises a toast again. The text is
                                    // read from the context when the handler runs.
                                    if (auto s = weak.lock()) flashToast(s, ctx, ctx.desktopNotice().text);
                                });

    std::vector<Element> column;
    // The row goes in first and the toast second, which places the toast under the buttons. The
    // sheets are attached to the row, so they do not depend on whether a toast is present.
    column.push_back(presentSheets(buttonRow(state), ctx, state));
    if (state->toastText) {
        column.push_back(ui::text(*state->toastText)
                             .withFont(Font::caption2().semibold())
                             .foregroundColor(Color::white)
                             .paddingEdges(ui::EdgeInsets::symmetric(10, 5))
                             .backgroundFill(Fill::of(Color::black.opacity(0.82f)), Shape::capsule())
                             .withId("toast")
                             .opacityTransition(ui::Animation::easeInOut(0.2))
                             .drawnAboveSheets());  // a sheet's own request is answered here
    }
    return ui::vstack(6, ui::HorizontalAlignment::trailing, std::move(column));
}

Element OrvaneNextControlPill::buttonRow(const std::shared_ptr<ViewState>& state) const {
    std::vector<Element> buttons;
    for (const ButtonSpec& spec : kButtons) {
        std::weak_ptr<ViewState> weak = state;
        // Captures the row of the table by value and the state weakly, since the handler runs long
        // after this loop has ended. The sound plays even if the state has gone by then.
        buttons.push_back(glassIconButton(spec.icon, spec.label, [weak, spec] {
            play(spec.cue, OrvaneHapticSignature::softClick);
            if (auto s = weak.lock()) s->setShown(spec.sheet, true);
        }));
    }
    return ui::hstack(5, ui::VerticalAlignment::center, std::move(buttons))
        .paddingEdges(ui::EdgeInsets::symmetric(6, 5))
        .backgroundFill(Fill::of(ui::Material::ultraThin, 0.92f), Shape::capsule())
        .strokeOverlay(Shape::capsule(), Color::white.opacity(0.16f), 0.8f);
}

Element OrvaneNextControlPill::glassIconButton(std::string icon, std::string accessibilityLabel,
                                               std::function<void()> action) const {
    // The button shows a symbol and no words, so the label passed in is the only text that
    // describes it.
    Element label = ui::symbol(std::move(icon))
                        .withFont(Font::system(12.5f, ui::FontWeight::semibold))
                        .foregroundColor(accent_)
                        .frameFixed(27, 27)
                        .backgroundFill(Fill::of(accent_.opacity(0.14f)), Shape::circle());
    return ui::button(std::move(label), std::move(action), ui::ButtonStyle::plain)
        .accessibility(std::move(accessibilityLabel));
}

// -----------------------------------------------------------------------------
// [SECTION] Sheets
// -----------------------------------------------------------------------------

Element OrvaneNextControlPill::presentSheets(Element row, ui::BuildContext& ctx,
                                             const std::shared_ptr<ViewState>& state) const {
    // Voice, reel and share can be resized between these two heights; hub and pass are given the
    // large one alone.
    const std::vector<SheetDetent> resizable{SheetDetent::medium, SheetDetent::large};

    // Called by the voice sheet with each resolved command.
    VoiceHandler voiceHandler = [state = std::weak_ptr<ViewState>(state), onVoice = onVoiceCommand_,
                                 &ctx](const VoiceCommandResolution& resolution) {
        play(SoundFab3FoleyCue::uiGlassConfirm, OrvaneHapticSignature::successChime);
        // Runs before the state is locked, so the application receives the command even when there
        // is no pill left to show the spoken reply.
        if (onVoice) onVoice(resolution);
        if (auto s = state.lock()) flashToast(s, ctx, resolution.spokenReply);
    };

    // Each sheet() call adds to the same row, which is why the results are ignored and `row` is
    // returned at the end. The raw enum name serves as the sheet's identifier.
    row.sheet(std::string(rawValue(Sheet::voice)), state->binding(Sheet::voice, state), resizable,
              [&ctx, director = state->voiceDirector.get(), voiceHandler](ui::SheetContext& sheet) {
                  auto& view = ctx.object<OrvaneHandsFreeVoiceSheet>(
                      "view", [&] { return std::make_shared<OrvaneHandsFreeVoiceSheet>(*director, voiceHandler); });
                  return view.body(ctx, sheet);
              });
    row.sheet(std::string(rawValue(Sheet::reel)), state->binding(Sheet::reel, state), resizable,
              [&ctx, app = appID_, accent = accent_, capture = captureSnapshot_](ui::SheetContext& sheet) {
                  auto& view = ctx.object<OrvaneViralReelSheet>("view", [&] {
                      return std::make_shared<OrvaneViralReelSheet>(std::string(displayName(app)),
                                                                    "1080\u00D71920 60fps Showcase", accent, capture);
                  });
                  return view.body(ctx, sheet);
              });
    // Called by the share sheet with an imported blueprint.
    OrvaneBlueprintShareSheet::ImportHandler importHandler = [state = std::weak_ptr<ViewState>(state),
                                                              onImport = onImportBlueprint_,
                                                              &ctx](const Orvane3DBlueprint& blueprint) {
        play(SoundFab3FoleyCue::uiGlassConfirm, OrvaneHapticSignature::successChime);
        if (onImport) onImport(blueprint);
        if (auto s = state.lock()) {
            // The title arrives with the imported blueprint, so it goes through printableText
            // before it is put on screen.
            flashToast(s, ctx, "Loaded 3D Blueprint: " + platform::printableText(blueprint.title));
        }
    };
    row.sheet(std::string(rawValue(Sheet::share)), state->binding(Sheet::share, state), resizable,
              [&ctx, app = appID_, makeBlueprint = makeBlueprint_, importHandler,
               graph = services_.graph](ui::SheetContext& sheet) {
                  // The scene as it is when the sheet opens (in the van app, this also saves it to the ledger).
                  auto& view = ctx.object<OrvaneBlueprintShareSheet>("view", [&] {
                      // Called without a check, unlike the import and voice callbacks, so the
                      // application must supply it: calling an empty std::function throws. Being
                      // inside the factory, it runs when the view is made and not at each
                      // evaluation of the sheet.
                      Orvane3DBlueprint current = makeBlueprint();
                      return graph
                                 ? std::make_shared<OrvaneBlueprintShareSheet>(app, std::move(current), importHandler,
                                                                               *graph)
                                 : std::make_shared<OrvaneBlueprintShareSheet>(app, std::move(current), importHandler);
                  });
                  return view.body(ctx, sheet);
              });
    row.sheet(std::string(rawValue(Sheet::hub)), state->binding(Sheet::hub, state), {SheetDetent::large},
              [&ctx, app = appID_, accent = accent_](ui::SheetContext& sheet) {
                  auto& view = ctx.object<OrvaneEcosystemHubSheet>(
                      "view", [&] { return std::make_shared<OrvaneEcosystemHubSheet>(app, accent); });
                  return view.body(ctx, sheet);
              });
    row.sheet(std::string(rawValue(Sheet::pass)), state->binding(Sheet::pass, state), {SheetDetent::large},
              [&ctx, app = appID_, graph = services_.graph](ui::SheetContext& sheet) {
                  auto& view = ctx.object<OrvaneStudioPassSheet>("view", [&] {
                      // With no graph given, the constructor without one is used, since a null
                      // pointer cannot be dereferenced to make the reference.
                      return graph ? std::make_shared<OrvaneStudioPassSheet>(app, *graph)
                                   : std::make_shared<OrvaneStudioPassSheet>(app);
                  });
                  return view.body(ctx, sheet);
              });
    return row;
}

// -----------------------------------------------------------------------------
// [SECTION] Toasts
// -----------------------------------------------------------------------------

void OrvaneNextControlPill::flashToast(const std::shared_ptr<ViewState>& state, ui::BuildContext& ctx,
                                       std::string text) {
    // Copied here because the timer below takes the original by move and needs its own text to
    // compare. A toast already showing is replaced at once; there is no queue.
    state->toastText = text;
    state->invalidate();
    // Every toast has its own timer, never cancelled: it clears the toast
    // only if the text is still its own, so a newer toast keeps its full time.
    const auto delay =
        std::chrono::duration_cast<platform::MainQueue::Clock::duration>(std::chrono::duration<double>(toastSeconds));
    ctx.queue().postAfter(delay, [weak = std::weak_ptr<ViewState>(state), text = std::move(text)] {
        auto s = weak.lock();
        // An empty optional differs from any string, so a toast that is already cleared also ends
        // here. Example: one toast appears at 0 s and another with different text at 2 s. The
        // first timer fires at 3.4 s, finds the other text and leaves it; the second clears it at
        // 5.4 s.
        if (!s || s->toastText != text) return;
        s->toastText.reset();
        s->invalidate();
    });
}

}  // namespace orvane
