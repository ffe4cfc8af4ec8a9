// The application entry: one store for the process and one window whose
// content is the root view over the van scene. `--headless` steps the model
// without a window and prints every figure; `--screenshot FILE` renders the
// window, interface included (offscreen when there is no display), and saves
// its content as a PNG.

#include <fmt/format.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>

#include "Platform/Core/MainQueue.h"
#include "Platform/Core/Settings.h"
#include "Platform/Files/OutputFile.h"
#include "Platform/Math/SimdTypes.h"
#include "Platform/Text/PrintableText.h"
#include "Platform/UI/ImGui/ImGuiSdl2Layer.h"
#include "Platform/UI/Render/SceneViewHost.h"
#include "Platform/Window/Sdl2DesktopServices.h"
#include "Platform/Window/Window.h"
#include "Trailwick3D/BuildSheet/BuildSheetCommand.h"
#include "Trailwick3D/Plan/PlanCommand.h"
#include "Trailwick3D/Plan/PlanRatings.h"
#include "Trailwick3D/Plan/StorePlanSync.h"
#include "Trailwick3D/PlanScene/PlanSceneFrame.h"
#include "Trailwick3D/PlanWindow/PlanAutosave.h"
#include "Trailwick3D/PlanWindow/PlanDocumentWindow.h"
#include "Trailwick3D/PlanWindow/PlanEditKeys.h"
#include "Trailwick3D/PlanWindow/PlanSession.h"
#include "Trailwick3D/PlanWindow/PlanSessionStart.h"
#include "Trailwick3D/Showcase/ShowcaseExport.h"
#include "Trailwick3D/TrailwickCommandLine.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "Trailwick3D/TrailwickSceneView.h"
#include "Trailwick3D/TrailwickStartLink.h"
#include "Trailwick3D/TrailwickStore.h"

namespace {

constexpr float kFrameStep = 1.0f / 60.0f;

// The build sheet's inputs from the settings file, for the plan's ratings,
// seasons and water use; problems with them are the sheet's to report.
trailwick::BuildSheetInputs sheetInputsFromSettings() {
    trailwick::BuildSheetInputs inputs;
    inputs.applySettings(orvane::platform::Settings::current());
    return inputs;
}

void printFigures(const trailwick::TrailwickStore& store) {
    fmt::print("{}\n", store.statusBanner());
    fmt::print("murphyBedDown        {}\n", store.murphyBedDown());
    fmt::print("waterTankGallons     {}\n", store.waterTankGallons());
    fmt::print("batteryAh            {}\n", store.batteryAh());
    fmt::print("solarCloudCover      {}\n", store.solarCloudCover());
    fmt::print("sunElevationDeg      {}\n", store.sunElevationDeg());
    fmt::print("simTime              {:.4f} s\n", store.simTime());
    fmt::print("bed angleRad         {:.4f}\n", store.murphyBedSpring().angleRad);
    fmt::print("bed angularVelocity  {:.4f}\n", store.murphyBedSpring().angularVelocity);
    fmt::print("bed vaporBurst01     {:.4f}\n", store.murphyBedSpring().vaporBurst01);
    fmt::print("load currentLoadKg   {:.2f}\n", store.loadPhysics().currentLoadKg);
    fmt::print("smoothedSagMeters    {:.5f}\n", store.loadPhysics().smoothedSagMeters);
    fmt::print("waterMassKg          {:.3f}\n", store.waterMassKg());
    fmt::print("batteryMassKg        {:.3f}\n", store.batteryMassKg());
    fmt::print("totalBuildMassKg     {:.2f}\n", store.totalBuildMassKg());
    fmt::print("axle front/rear      {}/{}\n", store.frontAxlePercent(), store.rearAxlePercent());
    fmt::print("isAxleBalanced       {}\n", store.isAxleBalanced());
    fmt::print("liveSolarWatts       {}\n", store.liveSolarWatts());
    fmt::print("offGridDays          {:.2f}\n", store.offGridDays());
}

// -----------------------------------------------------------------------------
// The window
// -----------------------------------------------------------------------------

bool hasDisplay() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    return (x11 && *x11) || (wayland && *wayland);
}

orvane::platform::ui::KeyPress keyPressOf(const orvane::platform::WindowEvent& e) {
    orvane::platform::ui::KeyPress press;
    press.characters = e.characters;
    press.command = e.command;
    press.shift = e.shift;
    press.keyName = e.keyName;
    press.time = e.time;
    using Phase = orvane::platform::ui::KeyPress::Phase;
    press.phase = e.kind == orvane::platform::WindowEvent::Kind::keyUp ? Phase::up
                  : e.isRepeat                                          ? Phase::repeat
                                                                        : Phase::down;
    return press;
}

orvane::platform::ui::PointerEvent pointerEventOf(const orvane::platform::WindowEvent& e) {
    namespace ui = orvane::platform::ui;
    using Kind = orvane::platform::WindowEvent::Kind;
    ui::PointerEvent p;
    p.kind = e.kind == Kind::pointerDown ? ui::PointerEvent::Kind::down
             : e.kind == Kind::pointerUp ? ui::PointerEvent::Kind::up
             : e.kind == Kind::scroll    ? ui::PointerEvent::Kind::scroll
                                         : ui::PointerEvent::Kind::move;
    p.position = {e.x, e.y};
    p.button = e.button;
    p.clickCount = std::max(e.clickCount, 1);
    p.shift = e.shift;
    p.control = e.control;
    p.alt = e.alt;
    p.scrollY = e.scrollY;
    p.time = e.time;
    return p;
}

// The van scene hosted under the interface. Made once the window's GL
// context exists and destroyed while it is still current.
class VanSceneHost {
public:
    /// `adaptQuality`: a moving picture is drawn at lower cost where the
    /// driver rasterises on the processor. `plan`: the plan the window
    /// edits, which the scene draws in plan mode and the pointer edits
    /// there (none: no plan mode), with its planning marks or not.
    VanSceneHost(trailwick::TrailwickStore& store, trailwick::plan::PlanSession* plan, bool planMarks,
                 bool adaptQuality)
        : plan_(plan),
          sceneView_(store, plan, planMarks),
          view_(sceneView_.makeSCNView(context_)),
          host_(*view_, [start = std::chrono::steady_clock::now()] {
              return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
          }) {
        host_.onUpdate = [this] { sceneView_.updateNSView(*view_, context_); };
        sceneView_.attachHands(host_, context_);
        view_->qualityAdaptation = adaptQuality ? orvane::platform::QualityAdaptation::onCpuRasterizer
                                                : orvane::platform::QualityAdaptation::never;
    }
    orvane::platform::ui::SceneHost& host() { return host_; }
    const orvane::platform::OrbitCameraControl& camera() const { return view_->cameraControl(); }
    bool wantsFrame() const { return view_->wantsFrame(); }
    bool sceneAtRest() const { return view_->isPictureAtRest(); }
    int preferredFramesPerSecond() const { return view_->preferredFramesPerSecond; }
    trailwick::plan::PlanSession* plan() const { return plan_; }
    void orbitTo(float yawDeg) { view_->orbitTo(yawDeg); }
    /// Which way the arrow keys move a part, from the camera the view shows:
    /// the top view's, the one the user orbited, or the scene's own.
    trailwick::ArrowAxes arrowAxes() const {
        const bool top = plan_ && plan_->planMode() && plan_->topView();
        std::optional<orvane::Float4x4> eye;
        if (!top && camera().isActive()) eye = camera().cameraTransform();
        if (!eye && view_->pointOfView) eye = view_->pointOfView->worldTransform();
        if (!eye) return {};
        namespace frame = trailwick::plan_scene;
        // A camera looks along its −z; its x is the screen's right, its y the screen's up.
        return trailwick::arrowAxesFor(frame::directionToPlan(orvane::Float3((*eye)[0])),
                                       frame::directionToPlan(orvane::Float3((*eye)[1])),
                                       frame::directionToPlan(-orvane::Float3((*eye)[2])));
    }

private:
    trailwick::plan::PlanSession* plan_;
    trailwick::TrailwickSceneView sceneView_;
    trailwick::TrailwickSceneView::Context context_;
    std::unique_ptr<orvane::platform::SceneView> view_;
    orvane::platform::ui::SceneViewHost host_;
};

// Opens a sheet the way a person does: by pressing its button on the pill.
bool pressPillButton(orvane::platform::ui::ViewHost& host, orvane::OrvaneNextControlPill::Sheet sheet) {
    const std::string_view label = orvane::OrvaneNextControlPill::accessibilityLabel(sheet);
    const orvane::platform::ui::Element* target = nullptr;
    orvane::platform::ui::forEachElement(host.root(), [&](const orvane::platform::ui::Element& e) {
        if (!target && e.accessibilityLabel == label) target = &e;
    });
    if (!target) return false;
    host.press(*target);
    return true;
}

// With diagnostics on (ORVANE_VERBOSE), what the user changes is written to
// stderr as it happens: the build's values with the banner, the plan (plan mode,
// its parts, the selected one, its loads), the camera, and
// whether the 3D picture is at rest (drawn at full quality and unchanged) or
// moving. After each frame it writes what that frame put on screen: the
// sheet presented (its detent, where its list is scrolled) and whether the
// whole window is at rest (nothing will change until an event comes). A
// session driven from outside (the window tests, the benchmarks) follows the
// app by it. While frames are presented one after another, the frame rate is
// said about once a second ("presented N frames in T s"), from the first
// frame after a pause to the last one before the report.
class ChangeTrace {
    static orvane::Float3 eye(const orvane::platform::OrbitCameraControl& c) {
        return orvane::Float3((*c.cameraTransform())[3]);
    }

public:
    ChangeTrace(const trailwick::TrailwickStore& store, const VanSceneHost& van,
                const trailwick::plan::PlanSession* plan)
        : store_(store), van_(van), plan_(plan), enabled_(orvane::platform::Settings::current().verbose) {}

    /// After a frame has been presented (or found unchanged): what is on screen.
    void shown(const orvane::platform::ui::ImGuiSdl2Layer& layer) {
        if (!enabled_) return;
        if (!ready_) orvane::platform::diagnostic("trailwick3d: window ready");
        ready_ = true;
        const std::string sheet = sheetLine(layer.host());
        if (sheet != sheet_) orvane::platform::diagnostic(sheet_ = sheet);
        // Where the pointer is belongs to a still picture: over a control it
        // lights it.
        const char* rest = !(layer.atRest() && van_.sceneAtRest()) ? "trailwick3d: interface moving"
                           : layer.pointerInWindow() ? "trailwick3d: interface at rest, pointer in the window"
                                                     : "trailwick3d: interface at rest, pointer outside the window";
        if (rest != rest_) orvane::platform::diagnostic(rest_ = rest);
    }

    /// A frame was presented now.
    void presented() {
        if (!enabled_) return;
        using Clock = std::chrono::steady_clock;
        const auto now = Clock::now();
        // A pause is no part of a rate: the count starts again after one.
        if (framesPresented_ == 0 || now - lastPresented_ > std::chrono::milliseconds(250)) {
            framesPresented_ = 0;
            countFrom_ = now;
        }
        lastPresented_ = now;
        if (++framesPresented_ > 1 && now - countFrom_ >= std::chrono::seconds(1)) {
            // N frames after the first span the time since it.
            orvane::platform::diagnostic(fmt::format("trailwick3d: presented {} frames in {:.3f} s",
                                                     framesPresented_ - 1,
                                                     std::chrono::duration<double>(now - countFrom_).count()));
            framesPresented_ = 1;
            countFrom_ = now;
        }
    }

    /// Writes what changed since the last call.
    /// The build comes last: a driver that ends its input with a build
    /// change (a key) has every camera line of that input once it sees it.
    void note() {
        if (!enabled_) return;
        const auto& c = van_.camera();
        const std::string camera =
            c.isActive() ? fmt::format("trailwick3d: camera pitch {:.2f} deg, yaw {:.2f} deg, distance {:.3f} m, "
                                       "eye {:.3f} {:.3f} {:.3f}",
                                       c.pitchDeg(), c.yawDeg(), c.distance(), eye(c).x, eye(c).y, eye(c).z)
                         : std::string("trailwick3d: camera scene");
        if (camera != camera_) orvane::platform::diagnostic(camera_ = camera);
        if (plan_) {
            const auto& f = plan_->figures();
            const auto* part = plan_->selectedPart();
            const std::string selected =
                part ? fmt::format("{} at {:.3f} {:.3f} {:.3f} turned {}", *plan_->selection() + 1, part->positionM.x,
                                   part->positionM.y, part->positionM.z, part->quarterTurns)
                     : std::string("none");
            const std::string plan =
                fmt::format("trailwick3d: plan mode {}, {} parts, selected {}, added {:.1f} kg, front {:.1f} kg, "
                            "rear {:.1f} kg, top view {}",
                            plan_->planMode() ? "on" : "off", plan_->plan().parts.size(), selected, f.addedKg,
                            f.front.axle.loadKg, f.rear.axle.loadKg, plan_->topView() ? "on" : "off");
            if (plan != plan_line_) orvane::platform::diagnostic(plan_line_ = plan);
        }
        if (van_.sceneAtRest() != atRest_) {
            atRest_ = !atRest_;
            orvane::platform::diagnostic(atRest_ ? "trailwick3d: scene at rest" : "trailwick3d: scene moving");
        }
        const std::string build =
            fmt::format("trailwick3d: build bed {}, water {} gal, battery {} Ah, {}, banner \"{}\"",
                        store_.murphyBedDown() ? "down" : "up", store_.waterTankGallons(), store_.batteryAh(),
                        store_.solarCloudCover() ? "cloud deck" : "clear sky", store_.statusBanner());
        if (build != build_) orvane::platform::diagnostic(build_ = build);
    }

private:
    static std::string sheetLine(const orvane::platform::ui::ViewHost& host) {
        namespace ui = orvane::platform::ui;
        const ui::Element* sheet = host.sheet();
        if (!sheet) return "trailwick3d: sheet none";
        const ui::Element* list = nullptr;
        ui::forEachElement(*sheet, [&](const ui::Element& e) {
            if (!list && e.kind == ui::ElementKind::list) list = &e;
        });
        const float end = list ? std::max(list->contentExtent - list->frame.height, 0.0f) : 0.0f;
        return fmt::format("trailwick3d: sheet {}, detent {}, scroll {:.0f} of {:.0f}", host.presentedSheetKey(),
                           host.sheetDetent() == ui::SheetDetent::large ? "large" : "medium",
                           list ? host.scrollOffset(list->id) : 0.0f, end);
    }

    const trailwick::TrailwickStore& store_;
    const VanSceneHost& van_;
    const trailwick::plan::PlanSession* plan_;
    bool enabled_;
    bool ready_ = false;
    bool atRest_ = false;
    std::string rest_;
    std::string build_, camera_, plan_line_;
    std::string sheet_ = "trailwick3d: sheet none";
    int framesPresented_ = 0;
    std::chrono::steady_clock::time_point countFrom_, lastPresented_;
};

/// `named`: the plan --plan named, already read (none: --plan last, or no --plan).
int runWindow(trailwick::TrailwickStore& store, const trailwick::TrailwickCommandLine& options,
              const trailwick::plan::PlanCommand& planCommand, std::optional<trailwick::plan::BuildPlan> named,
              std::string notice) {
    namespace platform = orvane::platform;
    namespace ui = orvane::platform::ui;
    const bool capturing = options.mode == trailwick::TrailwickCommandLine::Mode::screenshot;
    const int frames = std::max(options.frames.value_or(60), 1);

    platform::WindowConfig config;
    config.title = "Trailwick 3D";
    config.width = options.width;
    config.height = options.height;
    config.minimumWidth = static_cast<int>(trailwick::TrailwickRootView::kMinimumWidth);
    config.minimumHeight = static_cast<int>(trailwick::TrailwickRootView::kMinimumHeight);
    config.offscreen = capturing && !hasDisplay();
    config.scale = options.scale > 0 ? options.scale : orvane::platform::Settings::current().uiScale;
    config.iconPath = (trailwick::SceneResources::standard().directory / "trailwick3d.png").string();
    std::string error;
    auto window = platform::Window::open(config, error);
    if (!window && capturing && !config.offscreen) {
        config.offscreen = true;  // a display that cannot give us GL: render offscreen
        window = platform::Window::open(config, error);
    }
    if (!window) {
        std::fprintf(stderr, "trailwick3d: %s\n", error.c_str());
        return 1;
    }

    platform::Sdl2DesktopServices desktop(*window, platform::MainQueue::main().link());
    // The one plan the window edits, shared by the panel and the 3D view.
    std::vector<std::string> planProblems;
    const trailwick::BuildSheetInputs planInputs = sheetInputsFromSettings();
    const std::unique_ptr<trailwick::plan::PlanSession> plan =
        trailwick::plan::startPlanSession(trailwick::plan::PlanResources::standard(), store, planProblems,
                                          &planInputs);
    for (const std::string& problem : planProblems) {
        const std::string shown = platform::printableText(problem);
        std::fprintf(stderr, "trailwick3d: %s\n", shown.c_str());
        notice += (notice.empty() ? "" : " · ") + shown;
    }
    auto& queue = platform::MainQueue::main();
    // The plan as a document: what the last run kept and what --plan named,
    // the file commands, the autosave and the title.
    std::optional<trailwick::plan::PlanDocumentWindow> document;
    if (plan) {
        document.emplace(*plan, trailwick::plan::PlanResources::standard(), queue,
                         trailwick::plan::PlanAutosave::standardFolder());
        document->setTitle = [&window](const std::string& title) { window->setTitle(title); };
        // A plan file opened in the window reads the settings' ratings and seasons as --plan does.
        document->document().prepareOpened = [inputs = sheetInputsFromSettings()](trailwick::plan::BuildPlan& p) {
            trailwick::plan::applySheetInputs(p, inputs);
        };
        // The store starts from a reopened plan's water and bank (a plan
        // --plan named has set them already), as the plan's edits set it
        // later. A screenshot is not a session of the window's: it keeps nothing.
        auto namedFile = named ? planCommand.namedFile() : std::nullopt;
        if (document->start(std::move(named), std::move(namedFile), window->portalHandle(), /*keep=*/!capturing)) {
            for (const std::string& line : trailwick::plan::storeFollowsPlan(plan->plan(), store))
                std::fprintf(stderr, "trailwick3d: %s\n", line.c_str());
        }
        if (options.planMode) plan->setPlanMode(true);
    }
    // A screenshot is always of the full-quality picture.
    VanSceneHost van(store, plan.get(), options.planMarks,
                     !capturing && orvane::platform::Settings::current().adaptiveQuality);
    if (options.orbitYawDeg) van.orbitTo(*options.orbitYawDeg);
    ui::SceneHost* scene = &van.host();
    trailwick::TrailwickRootView root(store, scene, plan.get());
    root.arrowAxes = [&van] { return van.arrowAxes(); };
    // Renders of the showcase clip run beside the window for as long as it is open.
    trailwick::showcase::ShowcaseExportController showcaseExport(trailwick::showcase::startShowcaseExports(),
                                                                platform::MainQueue::main());
    root.showcaseExport = &showcaseExport;
    root.installControlPill();
    root.startNotice = notice;
    ChangeTrace trace(store, van, plan.get());
    // The document's notice and sheets lie over the root view.
    ui::ImGuiSdl2Layer layer(
        [&root, &document](ui::BuildContext& ctx) {
            if (!document) return root.body(ctx);
            return ui::zstack(ui::Alignment::center(), ui::items(root.body(ctx), document->layer(ctx)))
                .preferDarkScheme();
        },
        queue, desktop);
    if (document) document->onChange = [&layer] { layer.host().invalidate(); };
    // Leaving keeps the plan for the next start (--plan last).
    struct KeepPlan {
        std::optional<trailwick::plan::PlanDocumentWindow>& document;
        ~KeepPlan() {
            if (document) document->finish();
        }
    } keepPlan{document};
    ui::ImGuiSdl2LayerConfig layerConfig;
    layerConfig.sdlWindow = window->nativeWindow();
    layerConfig.glContext = window->nativeContext();
    layerConfig.backdrop = trailwick::TrailwickRootView::kSceneBackdrop;
    if (!layer.start(layerConfig, error)) {
        std::fprintf(stderr, "trailwick3d: %s\n", error.c_str());
        return 1;
    }

    using Clock = std::chrono::steady_clock;
    const auto framePeriod = std::chrono::microseconds(1'000'000 / std::max(van.preferredFramesPerSecond(), 1));
    // Frames run on a steady tick at the preferred rate; between ticks the
    // loop sleeps until an event arrives or the next tick is due (a swap
    // interval the driver accepts need not block: a CPU rasteriser on a
    // virtual display returns at once). A frame whose picture and interface
    // did not change is not drawn or presented at all.
    auto nextTick = Clock::now();
    bool contentLost = true;
    // A plan changed from the 3D view (or a timer) is shown by the panel too.
    std::uint64_t planRevision = plan ? plan->revision() : 0;
    auto followPlan = [&] {
        if (plan && plan->revision() != planRevision) {
            planRevision = plan->revision();
            layer.host().invalidate();
        }
    };
    for (int frame = 0;;) {
        const ui::Size windowSize{static_cast<float>(window->width()), static_cast<float>(window->height())};
        layer.setSize(windowSize);
        // Every event is handled in the order it happened, each with its own
        // time, however long the last frame took.
        for (const auto& e : window->poll([&layer](const void* native) { layer.processNativeEvent(native); })) {
            using Kind = platform::WindowEvent::Kind;
            switch (e.kind) {
                case Kind::quit:
                    // Unsaved changes to a named file: the window asks first.
                    if (!document || document->mayClose()) return 0;
                    break;
                case Kind::keyDown:
                    if (e.control && e.keyName == "q") {  // Ctrl+Q quits, as on every desktop
                        if (!document || document->mayClose()) return 0;
                        break;
                    }
                    // The plan's file keys, before the views' own keys.
                    if (document && !e.isRepeat && document->key(e.keyName, e.control, e.shift)) {
                        layer.key(true);  // ImGui sees the key in its order, the views do not
                        break;
                    }
                    [[fallthrough]];
                case Kind::keyUp: {
                    // A key that reached a text field is the field's, even the
                    // one (Escape, Return) that ends its editing.
                    const bool typing = layer.wantsTextInput();
                    layer.key(e.kind == Kind::keyDown);
                    if (!typing && !layer.wantsTextInput()) layer.host().key(keyPressOf(e));
                    break;
                }
                case Kind::pointerDown:
                case Kind::pointerUp:
                case Kind::pointerMove:
                case Kind::scroll:
                    layer.pointer(pointerEventOf(e));
                    break;
                case Kind::resized:
                case Kind::exposed:
                    contentLost = true;
                    break;
                default:
                    break;
            }
            // The views catch up with each event before the next one, so
            // that what reacts to a change (the banner) sees every step.
            followPlan();
            layer.host().update();
            trace.note();
        }
        const auto now = Clock::now();
        if (!capturing && now < nextTick) {
            window->waitForEvent(std::chrono::duration<double>(nextTick - now).count());
            continue;
        }
        // A late frame does not make the next ones hurry to catch up.
        nextTick = std::max(nextTick + framePeriod, now);
        // The scene's frame callback posts the simulation step; it runs here,
        // on the main thread, before the views read the store.
        queue.drain();
        if (document) {
            if (document->closeConfirmed()) return 0;
            document->frame(now);
        }
        followPlan();
        // Both sizes are read here, together, after the events: the window's
        // from before them and the framebuffer's from after would disagree
        // across a resize, and that frame would run at a scale of their ratio
        // (its font atlas and scene targets built for it, then again for the
        // real one at the next frame).
        const ui::Size frameSize{static_cast<float>(window->width()), static_cast<float>(window->height())};
        const ui::Size framebufferSize{static_cast<float>(window->framebufferWidth()),
                                       static_cast<float>(window->framebufferHeight())};
        const bool drawn = layer.frame(frameSize, framebufferSize, !capturing && !contentLost);
        if (frame == 0 && options.sheet && !pressPillButton(layer.host(), *options.sheet)) {
            std::fprintf(stderr, "trailwick3d: the control pill is not in the window\n");
            return 1;
        }
        trace.note();
        if (capturing && frame + 1 >= frames) {
            if (!platform::writePng(window->capture(), options.screenshotPath, error,
                                    platform::Dash::isStandardOutput)) {
                std::fprintf(stderr, "trailwick3d: %s\n", error.c_str());
                return 1;
            }
            return 0;
        }
        if (drawn) {
        window->present();
            contentLost = false;
            trace.presented();
        }
        trace.shown(layer);
        ++frame;
    }
}

// Says what was asked on standard output; a write that failed (a full disk,
// a closed stream) is a failure: a script reading it would get nothing.
int finishOutput() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    std::fprintf(stderr, "trailwick3d: cannot write standard output: %s\n", std::strerror(errno));
    return 1;
}

}  // namespace

int main(int argc, char** argv) {
    using Mode = trailwick::TrailwickCommandLine::Mode;
    trailwick::BuildSheetCommand buildSheet;
    trailwick::plan::PlanCommand planCommand;
    trailwick::PlanSheetCommand planSheet;
    trailwick::showcase::ShowcaseCommand showcase;
    std::string error;
    const auto line =
        trailwick::TrailwickCommandLine::parse(argc, argv, buildSheet, planCommand, error, &planSheet, &showcase);
    if (!line) {
        std::fprintf(stderr, "trailwick3d: %s\n", error.c_str());
        std::fputs("trailwick3d: see trailwick3d --help\n", stderr);
        return 2;
    }
    if (line->mode == Mode::help) {
        std::fputs(trailwick::TrailwickCommandLine::usage().c_str(), stdout);
        return finishOutput();
    }
    if (line->mode == Mode::version) {
        std::fputs("trailwick3d " TRAILWICK_VERSION "\n", stdout);
        return finishOutput();
    }
    // With a plan, the sheet is the plan's; the store is not needed.
    if (planSheet.requested(buildSheet, planCommand)) {
        return planSheet.run(buildSheet, planCommand, sheetInputsFromSettings(),
                             trailwick::plan::PlanResources::standard());
    }
    if (planCommand.runsAlone()) {
        return planCommand.run(sheetInputsFromSettings(), trailwick::plan::PlanResources::standard());
    }
    if (line->mode == Mode::showcase) {
        return showcase.run(planCommand, sheetInputsFromSettings(), trailwick::plan::PlanResources::standard());
    }
    if (line->mode == Mode::window && !hasDisplay()) {
        std::fputs("trailwick3d: no display to open the window on (neither DISPLAY nor WAYLAND_DISPLAY is set); "
                   "--headless prints the build's figures, --screenshot FILE.png renders the window offscreen\n",
                   stderr);
        return 1;
    }

    orvane::platform::Settings::current();  // says once what a damaged settings file holds
    trailwick::TrailwickStore store;
    trailwick::StartLinkResult link{true, {}};
    if (!line->link.empty()) link = trailwick::applyStartLink(store, line->link);
    if (!link.notice.empty()) std::fprintf(stderr, "trailwick3d: %s\n", link.notice.c_str());
    // A plan opened at start sets the water and bank as a person's edit would.
    std::optional<trailwick::plan::BuildPlan> named;
    if (planCommand.opensPlan() &&
        planCommand.openAtStart(store, sheetInputsFromSettings(), trailwick::plan::PlanResources::standard(),
                                &named) != 0) {
        return 1;
    }
    // The last plan is the window's own to reopen, with the file it belongs to.
    if (planCommand.opensLastPlan()) named.reset();
    // Figures or a sheet of the default build in place of the shared one would mislead.
    const bool linkRefused = !line->link.empty() && !link.applied && !link.notice.empty();
    if (line->mode == Mode::buildSheet) {
        if (linkRefused) {
            std::fputs("trailwick3d: no build sheet written\n", stderr);
            return 1;
        }
        return buildSheet.run(store, orvane::platform::Settings::current());
    }
    if (line->mode == Mode::headless) {
        if (linkRefused) {
            std::fputs("trailwick3d: no figures printed\n", stderr);
            return 1;
        }
        for (int i = 0, n = line->frames.value_or(180); i < n; ++i) store.step(kFrameStep);
        printFigures(store);
        return finishOutput();
    }
    // A path that cannot take the picture is refused before the window opens.
    if (!line->screenshotPath.empty()) {
        if (auto why = orvane::platform::whyNotWritable(line->screenshotPath, orvane::platform::Dash::isStandardOutput)) {
            std::fprintf(stderr, "trailwick3d: cannot write %s: %s\n",
                         orvane::platform::printableText(line->screenshotPath).c_str(), why->c_str());
            return 1;
        }
    }
    return runWindow(store, *line, planCommand, std::move(named), link.notice);
}
