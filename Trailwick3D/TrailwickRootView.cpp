/*
 * Turns the store's figures, and the plan's when there is one, into the window's element tree, and
 * turns key presses into store or plan changes. The tree holds no values of its own: each call to
 * body reads the store afresh, buttons and sliders write back through closures, and the next call
 * shows the result. Those closures refer to the store, the plan session and this view by
 * reference, so all three must outlive the elements built here. With a plan, change watchers set
 * up in body pass edits between store and plan through one link object. Keys are offered to the
 * plan's editing first, then to the P toggle, and last to the kit's router.
 */
#include "Trailwick3D/TrailwickRootView.h"

#include <chrono>
#include <cmath>

#include "Trailwick3D/FigureTexts.h"
#include "Trailwick3D/PlanWindow/PlanEditKeys.h"
#include "Trailwick3D/PlanWindow/PlanPanel.h"
#include "Trailwick3D/VanFigures.h"

namespace trailwick {

namespace ui = orvane::platform::ui;
using ui::Color;
using ui::Element;
using ui::Fill;
using ui::Font;
using ui::FontDesign;
using ui::FontWeight;
using ui::HorizontalAlignment;
using ui::Shape;
using ui::VerticalAlignment;
using ui::items;

namespace {

// Shared by the title bar, the telemetry pill and the dock, so that their borders match.
constexpr float kPanelStrokeOpacity = 0.16f;
constexpr float kPanelStrokeWidth = 0.8f;

// Drops the fraction instead of rounding, so 199.9 reads "199". The value must be finite and fit a
// long long.
std::string truncatedInteger(double v) { return std::to_string(static_cast<long long>(std::trunc(v))); }

Element telemetryCaption(std::string title) {
    return ui::text(std::move(title))
        .withFont(Font::system(9, FontWeight::bold))
        .foregroundColor(Color::white.opacity(0.72f));
}

}  // namespace

// A null plan is a valid state and means there is no plan mode; the plan paths test plan_ first.
TrailwickRootView::TrailwickRootView(TrailwickStore& store, ui::SceneHost* scene, plan::PlanSession* plan)
    : wallClock([] {
          // Seconds since the epoch as a fraction. It stands in for a press's own time in
          // handleKey, so both must count from the same start or the router would compare
          // unrelated times.
          return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
      }),
      store_(store),
      scene_(scene),
      plan_(plan) {
    // The link exists exactly when plan_ is set. That is why body dereferences planLink_ after
    // testing plan_ alone.
    if (plan_) planLink_.emplace(*plan_, store_);
}

// Sets up the watchers, builds the overlay for the current mode and stacks it on the scene. The
// mode is read anew on each call, so switching plan mode needs no more than another build.
Element TrailwickRootView::body(BuildContext& ctx) {
    // The key handler at the end of body keeps a reference to this router, so it has to outlive
    // the call. It also carries the debounce from one press to the next, which a local object
    // would lose.
    auto& keyRouter = ctx.object<orvane::OrvaneMacInputRouter>("keyRouter", [] {
        return std::make_shared<orvane::OrvaneMacInputRouter>();
    });

    Element sceneLayer = scene_ ? ui::hosted3D(*scene_)
                                : ui::spacer().backgroundFill(Fill::of(TrailwickRootView::kSceneBackdrop));
    // Calling an empty std::function throws, so the test is needed until a control has been
    // installed.
    Element trailing = trailingControls ? trailingControls(ctx) : ui::empty();
    if (plan_) {
        // The store and the plan say the same water and bank, whichever changed.
        PlanStoreLink& link = *planLink_;
        // The lambdas capture the link by reference. It lives inside this view's optional, so the
        // view must stay where it is while the watchers are in use.
        ctx.onChange<double>("planFollowsWater", store_.waterTankGallons(),
                             [&link](const double&) { link.storeChanged(); });
        ctx.onChange<double>("planFollowsBattery", store_.batteryAh(),
                             [&link](const double&) { link.storeChanged(); });
        // The plan is watched through its revision number, not through its water and battery
        // values.
        ctx.onChange<std::uint64_t>("storeFollowsPlan", plan_->revision(),
                                    [&link](const std::uint64_t&) { link.planChanged(); });
    }

    // Top-aligned: a toast under the pill makes its column taller, and must
    // not move the telemetry beside it.
    Element telemetryRow =
        ui::hstack(8, VerticalAlignment::top, items(telemetryPill(), ui::spacer(), std::move(trailing)));
    // One of the two branches fills this. Both move telemetryRow and trailing controls with it
    // into the layout, so the row is used up afterwards.
    Element overlay;
    if (plan_ && plan_->planMode()) {
        // The panel on the leading side; the telemetry row and the dock share
        // what is left beside it.
        Element beside = ui::vstack(10, HorizontalAlignment::center,
                                    items(std::move(telemetryRow), ui::spacer(), bottomDock(ctx)));
        // The panel is a local made for this one build. Its showcaseExport has to be set before
        // body is called, or the panel would be built without it.
        PlanPanel planPanel(*plan_, store_, *planLink_);
        planPanel.showcaseExport = showcaseExport;
        Element panel = planPanel.body(ctx);
        overlay = ui::vstack(10, HorizontalAlignment::center,
                             items(topBar(), ui::hstack(10, VerticalAlignment::top,
                                                        items(std::move(panel), std::move(beside)))))
                      .paddingEdges(ui::EdgeInsets::symmetric(14, 10));
    } else {
        overlay = ui::vstack(10, HorizontalAlignment::center,
                             items(topBar(), std::move(telemetryRow), ui::spacer(), bottomDock(ctx)))
                      .paddingEdges(ui::EdgeInsets::symmetric(14, 10));
    }

    // The scene goes first in the stack so that the overlay lies on top of it.
    return ui::zstack(ui::Alignment::center(), items(std::move(sceneLayer), std::move(overlay)))
        .preferDarkScheme()
        .onKeyPress([this, &keyRouter](const ui::KeyPress& press) { return handleKey(press, keyRouter); });
}

// Stores a closure that makes a new pill on each build and keeps the services for all of them.
// Installing again replaces the earlier closure.
void TrailwickRootView::installControlPill(orvane::OrvaneNextControlPill::Services services) {
    trailingControls = [this, services = std::move(services)](BuildContext& ctx) {
        // Captured through this reference, the callbacks below refer to the store itself and not
        // to the local name, so they stay valid after the closure returns, for as long as the
        // store lives.
        TrailwickStore& store = store_;
        orvane::OrvaneNextControlPill pill(
            orvane::OrvaneAppID::brightmoor3D, orvane::VoiceAppDomain::trailwick, Color::orange,
            [&store] { return store.makeBlueprint(); },
            [&store](const orvane::Orvane3DBlueprint& blueprint) { store.applyBlueprint(blueprint); },
            [&store](const orvane::VoiceCommandResolution& resolution) { store.handleVoice(resolution); }, {},
            services);
        // Named so that it lasts until pill.body has returned; an unnamed temporary would end
        // before the pill is built.
        auto scope = ctx.scope("controlPill");
        return pill.body(ctx);
    };
}

Element TrailwickRootView::topBar() {
    Element titleColumn =
        ui::vstack(2, HorizontalAlignment::leading,
                   items(ui::text("Trailwick 3D")
                             .withFont(Font::system(19, FontWeight::bold, FontDesign::rounded))
                             .foregroundColor(Color::white),
                         ui::text(store_.statusBanner())
                             .withFont(Font::caption2().semibold())
                             .foregroundColor(Color::orange)
                             .oneLine(),
                         startNoticeLine()));
    Element badge = ui::label(offGridBadgeText(store_.offGridDays()), "sun.max.fill")
                        .withFont(Font::caption().bold().monospacedDigit())
                        .foregroundColor(Color::yellow)
                        .paddingEdges(ui::EdgeInsets::symmetric(10, 6))
                        .backgroundFill(Fill::of(Color::black.opacity(0.35f)), Shape::capsule());
    // One shape serves both the fill and the border, so that their corners agree.
    const Shape panel = Shape::roundedRectangle(16);
    // The row is put together in steps because the plan button is optional. When present it falls
    // between the spacer and the badge, and so stays at the trailing end.
    std::vector<Element> row = items(std::move(titleColumn), ui::spacer());
    if (plan_) row.push_back(planModeButton());
    row.push_back(std::move(badge));
    return ui::hstack(10, VerticalAlignment::center, std::move(row))
        .paddingEdges(ui::EdgeInsets::symmetric(14, 10))
        .backgroundFill(Fill::of(ui::Material::ultraThin), panel)
        .strokeOverlay(panel, Color::white.opacity(kPanelStrokeOpacity), kPanelStrokeWidth);
}

// A symbol in the title bar, lit while plan mode is on; its tooltip names the key.
Element TrailwickRootView::planModeButton() {
    plan::PlanSession& session = *plan_;
    // The press handler copies this value, so a press asks for the opposite of what the button
    // showed when it was built. Two presses on the same drawn button ask for the same mode twice
    // instead of toggling back.
    const bool on = session.planMode();
    Element content = ui::symbol("square.grid.3x3.fill")
                          .withFont(Font::body().bold())
                          .foregroundColor(on ? Color::black : Color::white)
                          .paddingAll(7)
                          .backgroundFill(Fill::of(on ? Color::orange : Color::white.opacity(0.14f)), Shape::circle());
    return ui::button(std::move(content), [&session, on] { session.setPlanMode(!on); }, ui::ButtonStyle::plain)
        .accessibility(on ? "Close plan mode (P)" : "Plan mode (P)");
}

// Said in the window, not only on stderr, which a user who opened a link
// from the desktop never sees.
Element TrailwickRootView::startNoticeLine() {
    if (startNotice.empty()) return ui::empty();
    Element line = ui::label(startNotice, "exclamationmark.triangle.fill")
                       .withFont(Font::caption().semibold())
                       .foregroundColor(Color::yellow)
                       .oneLine();
    // Clearing the string is all the dismissal takes, since the next build then returns the empty
    // element above.
    return ui::button(std::move(line), [this] { startNotice.clear(); }, ui::ButtonStyle::plain);
}

Element TrailwickRootView::telemetryPill() {
    // Both shares come from the store instead of one being worked out as 100 minus the other.
    const int rear = store_.rearAxlePercent();
    const int front = store_.frontAxlePercent();
    const Font figure = Font::caption().bold().monospacedDigit();
    // The figure turns red above 58 percent on the rear axle: 58 is still mint, 59 is red.
    Element axle = ui::vstack(2, HorizontalAlignment::leading,
                              items(telemetryCaption("AXLE SPLIT"),
                                    ui::text(std::to_string(front) + "% F / " + std::to_string(rear) + "% R")
                                        .withFont(figure)
                                        .foregroundColor(rear > 58 ? Color::red : Color::mint)));
    Element solar = ui::vstack(2, HorizontalAlignment::leading,
                               items(telemetryCaption("ROOF MPPT"),
                                     ui::text(std::to_string(store_.liveSolarWatts()) + " W")
                                         .withFont(figure)
                                         .foregroundColor(Color::yellow)));
    // The height is fixed and the width left open.
    Element rule = ui::divider()
                       .frameFixed(std::nullopt, 22)
                       .backgroundFill(Fill::of(Color::white.opacity(0.25f)));
    return ui::hstack(12, VerticalAlignment::center, items(std::move(axle), std::move(rule), std::move(solar)))
        .paddingEdges(ui::EdgeInsets::symmetric(12, 8))
        .backgroundFill(Fill::of(ui::Material::ultraThin), Shape::capsule())
        .strokeOverlay(Shape::capsule(), Color::white.opacity(kPanelStrokeOpacity), kPanelStrokeWidth);
}

Element TrailwickRootView::bottomDock(BuildContext& ctx) {
    TrailwickStore& store = store_;
    // Read once, so the button, the slider label and the watcher of one build agree on the value.
    const double gallons = store.waterTankGallons();
    const double batteryAh = store.batteryAh();
    const bool cloudy = store.solarCloudCover();

    // Any change of either value, from the slider or elsewhere, refreshes the
    // banner; the first evaluation does not.
    ctx.onChange<double>("waterTankGallons", gallons, [&store](const double&) { store.refreshStatus(); });
    ctx.onChange<double>("batteryAh", batteryAh, [&store](const double&) { store.refreshStatus(); });

    // The water pill lights above 20 gallons, so 20 is unlit and 21 lit. The sky pill's title,
    // symbol and light all follow the one cloud flag.
    Element buttons = ui::hstack(
        8, VerticalAlignment::center,
        items(pillBtn("Murphy Bed", "bed.double.fill", store.murphyBedDown(), [&store] { store.toggleMurphyBed(); }),
              pillBtn(waterText(gallons), "drop.fill", gallons > 20, [&store] { store.cycleWaterTank(); }),
              pillBtn(cloudy ? "Cloud Deck" : "Clear Sky", cloudy ? "cloud.sun.fill" : "sun.max.fill", cloudy,
                      [&store] { store.toggleClouds(); })));

    const Font figure = Font::caption2().bold().monospacedDigit();
    // The getter asks the store when called instead of using the gallons read above, so a slider
    // that outlasts this build's values still sees the current one.
    ui::Binding<double> water{[&store] { return store.waterTankGallons(); },
                              [&store](const double& v) { store.setWaterTankGallons(v); }};
    ui::Binding<double> battery{[&store] { return store.batteryAh(); },
                                [&store](const double& v) { store.setBatteryAh(v); }};
    Element sliders = ui::hstack(
        10, VerticalAlignment::center,
        // The labels keep the width of their widest value, so a slider's
        // track stays put under the pointer while its label changes.
        items(ui::text(waterText(gallons))
                  .withFont(figure)
                  .foregroundColor(Color::cyan)
                  .reservingWidthOf(waterText(van::kWaterTankMaxGallons)),
              ui::slider(std::move(water), van::kWaterTankMinGallons, van::kWaterTankMaxGallons, 1)
                  .withTint(Color::cyan),
              ui::text(truncatedInteger(batteryAh) + "Ah")
                  .withFont(figure)
                  .foregroundColor(Color::orange)
                  .reservingWidthOf(truncatedInteger(van::kBatteryMaxAh) + "Ah"),
              ui::slider(std::move(battery), van::kBatteryMinAh, van::kBatteryMaxAh, van::kBatteryStepAh)
                  .withTint(Color::orange)));

    const Shape panel = Shape::roundedRectangle(20);
    return ui::vstack(8, HorizontalAlignment::center, items(std::move(buttons), std::move(sliders)))
        .paddingAll(12)
        .backgroundFill(Fill::of(ui::Material::ultraThin), panel)
        .strokeOverlay(panel, Color::white.opacity(kPanelStrokeOpacity), kPanelStrokeWidth);
}

// Width and padding are applied before the background, so the fill covers the whole stretched pill
// and not just its text.
Element TrailwickRootView::pillBtn(std::string title, std::string icon, bool active, std::function<void()> action) {
    Element content = ui::hstack(5, VerticalAlignment::center,
                                 items(ui::symbol(std::move(icon)).withFont(Font::caption().bold()),
                                       ui::text(std::move(title)).withFont(Font::caption().semibold()).oneLine()))
                          .fullWidth()
                          .paddingV(8)
                          .foregroundColor(active ? Color::black : Color::white)
                          .backgroundFill(Fill::of(active ? Color::orange : Color::white.opacity(0.14f)),
                                          Shape::roundedRectangle(12));
    return ui::button(std::move(content), std::move(action), ui::ButtonStyle::plain);
}

// Returns handled when a step has used the press, and ignored when none has, which leaves it to
// others. The order decides who wins a key that several steps know.
ui::KeyResult TrailwickRootView::handleKey(const ui::KeyPress& press, orvane::OrvaneMacInputRouter& keyRouter) {
    // Releases stop here, so one stroke cannot act twice.
    if (press.phase == ui::KeyPress::Phase::up) return ui::KeyResult::ignored;
    if (plan_) {
        // The plan's keys come first: with a part selected, R turns it.
        const ArrowAxes arrows = arrowAxes ? arrowAxes() : ArrowAxes{};
        if (planEditKey(*plan_, press, arrows) == ui::KeyResult::handled) return ui::KeyResult::handled;
        // The first down toggles and repeats do not, so holding P does not flicker the mode.
        // Command+P is left alone, and both cases are accepted for Shift and Caps Lock. This
        // toggle does not pass through the router's debounce.
        if (!press.command && press.phase == ui::KeyPress::Phase::down &&
            (press.characters == "p" || press.characters == "P")) {
            plan_->setPlanMode(!plan_->planMode());
            return ui::KeyResult::handled;
        }
    }
    // The time the key went down, not the time this frame got to it: presses
    // that wait for a slow frame keep their spacing for the debounce.
    const double now = press.time ? *press.time : wallClock();
    // Repeats are handed on marked as such, so the router decides what a held key does.
    const auto action = keyRouter.handleKeyDown(press.characters, press.phase == ui::KeyPress::Phase::repeat, now);
    if (!action) return ui::KeyResult::ignored;
    using orvane::OrvaneShortcutAction;
    // The kit's general action names stand here for the same three store calls as the dock's
    // buttons: bed, water and clouds.
    switch (*action) {
        case OrvaneShortcutAction::togglePrimaryPhysics: store_.toggleMurphyBed(); break;
        case OrvaneShortcutAction::switchPreset1: store_.cycleWaterTank(); break;
        case OrvaneShortcutAction::switchPreset2: store_.toggleClouds(); break;
        default: break;  // the kit's other keys are consumed without effect here
    }
    return ui::KeyResult::handled;
}

}  // namespace trailwick
