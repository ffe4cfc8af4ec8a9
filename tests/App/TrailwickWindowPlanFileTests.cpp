// The plan's file commands in the real window, driven through the X server:
// Ctrl+S asks the desktop's file dialog for a name (zenity here, a stand-in
// that answers with a path; the session bus has no portal) and writes the
// plan there; quitting keeps the plan for the next start; the saved file
// opened with --plan in a fresh data folder gives the same figures; a
// damaged autosave is moved aside and said in the window and on stderr.

#include <sys/stat.h>

#include <filesystem>
#include <fstream>

#include "FakeFileChooserPortal.h"
#include "PlanTestSupport.h"
#include "Platform/FileChooser/TypedPathChooser.h"
#include "PrivateSessionBus.h"
#include "Trailwick3D/Plan/PlanCode.h"
#include "Trailwick3D/Plan/PlanFile.h"
#include "Trailwick3D/PlanWindow/PlanDocumentView.h"
#include "tests/App/TrailwickWindowFixture.h"

namespace trailwick_window {
namespace {

namespace fs = std::filesystem;

std::string slurp(const fs::path& p) {
    std::ostringstream s;
    s << std::ifstream(p, std::ios::binary).rdbuf();
    return s.str();
}

/// Where the question before closing puts its texts and buttons: the
/// document's layer laid out at the window's size with the window's fonts.
class CloseQuestionLayout {
 public:
    explicit CloseQuestionLayout(const fs::path& file) {
        if (!ImGui::GetCurrentContext()) ImGui::CreateContext();
        ui::ImGuiFontCache fonts;
        ui::ImGuiTextMetrics metrics(fonts);
        ui::RecordingDesktop desktop;
        orvane::platform::MainQueue queue;
        trailwick::plan::PlanSession session(plan_test::shippedCatalog(), std::nullopt, plan_test::defaultPlan());
        orvane::platform::TypedPathChooser chooser(queue);
        trailwick::plan::PlanDocument document(session, plan_test::sourceResources(), chooser);
        trailwick::plan::PlanDocumentView view(document, &chooser);
        session.savedTo(file);
        session.rotatePart(0, 1);
        document.requestClose();
        ui::ViewHost host([&view](ui::BuildContext& ctx) { return view.body(ctx); }, metrics, queue, [] { return 0.0; },
                          desktop);
        host.setSize({kWindowWidth, kWindowHeight});
        host.update();
        while (fonts.rebuildIfNeeded()) {
            host.invalidate();
            host.update();
        }
        if (!host.sheet()) return;
        ui::forEachElement(*host.sheet(), [&](const ui::Element& e) {
            if (e.kind == ui::ElementKind::button) {
                ui::forEachElement(e, [&](const ui::Element& inner) {
                    if (inner.kind == ui::ElementKind::text) buttons_.emplace_back(inner.text, e.frame);
                });
            }
            if (e.kind == ui::ElementKind::text && e.text.rfind("Save the changes", 0) == 0) question_ = e.frame;
        });
    }
    ui::Rect button(const std::string& title) const {
        for (const auto& [text, frame] : buttons_) {
            if (text == title) return frame;
        }
        ADD_FAILURE() << "no button " << title;
        return {};
    }
    const ui::Rect& question() const { return question_; }

 private:
    std::vector<std::pair<std::string, ui::Rect>> buttons_;
    ui::Rect question_;
};

/// Where the typed path sheet puts its field and its Save button.
class TypedPathLayout {
 public:
    TypedPathLayout() {
        if (!ImGui::GetCurrentContext()) ImGui::CreateContext();
        ui::ImGuiFontCache fonts;
        ui::ImGuiTextMetrics metrics(fonts);
        ui::RecordingDesktop desktop;
        orvane::platform::MainQueue queue;
        trailwick::plan::PlanSession session(plan_test::shippedCatalog(), std::nullopt, plan_test::defaultPlan());
        orvane::platform::TypedPathChooser chooser(queue);
        trailwick::plan::PlanDocument document(session, plan_test::sourceResources(), chooser);
        trailwick::plan::PlanDocumentView view(document, &chooser);
        document.save();
        ui::ViewHost host([&view](ui::BuildContext& ctx) { return view.body(ctx); }, metrics, queue, [] { return 0.0; },
                          desktop);
        host.setSize({kWindowWidth, kWindowHeight});
        host.update();
        while (fonts.rebuildIfNeeded()) {
            host.invalidate();
            host.update();
        }
        if (!host.sheet()) return;
        ui::forEachElement(*host.sheet(), [&](const ui::Element& e) {
            if (e.kind == ui::ElementKind::textField) field = e.frame;
            if (e.kind == ui::ElementKind::button) {
                ui::forEachElement(e, [&](const ui::Element& inner) {
                    if (inner.kind == ui::ElementKind::text && inner.text == "Save") save = e.frame;
                });
            }
            if (e.kind == ui::ElementKind::text && e.text.rfind("No file dialog", 0) == 0) explanation = e.frame;
        });
    }
    ui::Rect field, save, explanation;
};

class TrailwickWindowPlanFiles : public TrailwickWindow {
 protected:
    // The app starts in each test, in the data folder the test gives it.
    void SetUp() override {
        display_ = std::make_unique<VirtualDisplay>(2000, 1500);
        ASSERT_TRUE(display_->running()) << display_->error();
    }

    /// A zenity that answers every question with `answer`.
    static void zenityAnswering(const fs::path& home, const fs::path& answer) {
        fs::create_directories(home / "bin");
        std::ofstream(home / "bin" / "zenity") << "#!/bin/sh\nprintf '%s\\n' \"$@\" > \"$(dirname \"$0\")/asked\"\n"
                                               << "printf '%s\\n' '" << answer.string() << "'\n";
        ::chmod((home / "bin" / "zenity").c_str(), 0755);
    }

    /// The app with its settings and data in `home`, no portal on its
    /// session bus and `home`/bin first on its PATH.
    /// `bus`: the session bus the app reaches the portal on (none: a bus that is not there).
    void startIn(const fs::path& home, const std::vector<std::string>& more, bool withDialogs = true,
                 const std::string& bus = {}) {
        std::vector<std::string> arguments{"--size", std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight),
                                           "--scale", std::to_string(scale())};
        arguments.insert(arguments.end(), more.begin(), more.end());
        const char* path = std::getenv("PATH");
        app_ = std::make_unique<AppUnderTest>(
            *display_, arguments, home,
            // Without dialogs, no zenity on the PATH either: the window asks for the path itself.
            std::vector<std::string>{
                "PATH=" + (home / "bin").string() +
                    (withDialogs ? ":" + std::string(path ? path : "/usr/bin:/bin") : ""),
                "DBUS_SESSION_BUS_ADDRESS=" + (bus.empty() ? "unix:path=" + (home / "no-bus").string() : bus)});
        ASSERT_TRUE(app_->started());
        ASSERT_TRUE(app_->waitForLine(contains("trailwick3d: window ready"), kPatience)) << trace();
        // The title names the plan before the app's name.
        std::istringstream found(display_->xdotoolOutput("search --sync --name 'Trailwick 3D$'"));
        found >> windowId_;
        ASSERT_NE(windowId_, 0u);
    }

    /// The first line from `from` on that traces the plan's document and figures.
    std::string planLine(std::size_t from, const std::string& saying = "trailwick3d: plan \"") {
        const auto at = app_->waitForLine(contains(saying), kPatience, from);
        if (!at) return "(none)";
        const std::string line = app_->lines()[*at];
        return line.substr(line.find("trailwick3d: plan"));
    }

    std::string title() { return display_->xdotoolOutput("getwindowname " + std::to_string(windowId_)); }

    void quit() {
        xdo(pointAt({kWindowWidth / 2.0f, kWindowHeight / 2.0f}) + " key ctrl+q");
        EXPECT_EQ(app_->waitForExit(kPatience), 0) << trace();
        app_.reset();
    }
};

TEST_P(TrailwickWindowPlanFiles, CtrlSSavesTheStartAgainReopensItAndTheFileGivesTheSameFiguresElsewhere) {
    orvane::testing::TempFolder home, fresh;
    const fs::path saved = home.path() / "Weekender.plan.json";
    zenityAnswering(home.path(), saved);
    // A plan of its own (the default one less three parts), given as a code: untitled.
    trailwick::plan::BuildPlan plan = plan_test::defaultPlan();
    plan.parts.resize(plan.parts.size() - 3);
    std::string error;
    const auto code = trailwick::plan::PlanCode::encode(plan, plan_test::shippedCatalog(), error);
    ASSERT_TRUE(code) << error;

    ASSERT_NO_FATAL_FAILURE(startIn(home.path(), {"--plan", code->code}));
    const std::string untitled = planLine(0);
    EXPECT_NE(untitled.find("\"Untitled plan\" saved, " + std::to_string(plan.parts.size()) + " parts"),
              std::string::npos)
        << untitled;
    const std::size_t before = app_->lineCount();
    xdo(pointAt({kWindowWidth / 2.0f, kWindowHeight / 2.0f}) + " key ctrl+s");
    const std::string afterSave = planLine(before, "trailwick3d: plan \"Weekender\" saved");
    ASSERT_NE(afterSave, "(none)") << trace();
    EXPECT_EQ(afterSave.substr(afterSave.find(',')), untitled.substr(untitled.find(','))) << "the same plan, now named";
    EXPECT_TRUE(fs::is_regular_file(saved));
    EXPECT_NE(slurp(home.path() / "bin" / "asked").find("--save"), std::string::npos);
    EXPECT_EQ(title(), "Weekender \u2014 Trailwick 3D\n");
    ASSERT_NO_FATAL_FAILURE(quit());

    // The next start: the plan is back, as the file it belongs to.
    ASSERT_NO_FATAL_FAILURE(startIn(home.path(), {}));
    EXPECT_EQ(planLine(0), afterSave) << trace();
    EXPECT_EQ(title(), "Weekender \u2014 Trailwick 3D\n");
    ASSERT_NO_FATAL_FAILURE(quit());

    // The file in a data folder that has never seen it: the same figures.
    ASSERT_NO_FATAL_FAILURE(startIn(fresh.path(), {"--plan", saved.string()}));
    EXPECT_EQ(planLine(0), afterSave) << trace();
    ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_P(TrailwickWindowPlanFiles, ADamagedAutosaveIsMovedAsideSaidAndTheDefaultPlanOpens) {
    orvane::testing::TempFolder home;
    const fs::path folder = home.path() / "data" / "orvane" / "trailwick3d";
    fs::create_directories(folder);
    const std::string damaged = "{\"format\":\"trailwick3d-plan\",\"version\":1,\"parts\":[{\"part";
    std::ofstream(folder / "autosave.plan.json") << damaged;

    ASSERT_NO_FATAL_FAILURE(startIn(home.path(), {}));
    const auto said = app_->waitForLine(contains("could not be read"), kPatience);
    ASSERT_TRUE(said) << trace();
    EXPECT_NE(app_->lines()[*said].find("moved to autosave.plan.json.damaged-"), std::string::npos) << trace();
    std::vector<fs::path> aside;
    for (const auto& entry : fs::directory_iterator(folder)) {
        if (entry.path().filename().string().rfind("autosave.plan.json.damaged-", 0) == 0)
            aside.push_back(entry.path());
    }
    ASSERT_EQ(aside.size(), 1u);
    EXPECT_EQ(slurp(aside.front()), damaged) << "moved aside whole, never deleted";
    EXPECT_NE(planLine(0).find(std::to_string(plan_test::defaultPlan().parts.size()) + " parts"), std::string::npos)
        << "the default plan opens";

    // Said in the window too, under the control pill.
    const ScreenImage screen = settledScreen();
    const std::string shown = read(screen, {kWindowWidth - 14 - 520, 122, 520, 64});
    EXPECT_NE(shown.find("could not be read"), std::string::npos) << shown;
    EXPECT_NE(shown.find("moved"), std::string::npos) << shown;
    ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_P(TrailwickWindowPlanFiles, AScreenshotInPlanModeIsOfThePlanItNamesAndKeepsNothing) {
    orvane::testing::TempFolder home;
    const fs::path file = home.path() / "van.plan.json";
    trailwick::plan::BuildPlan plan = plan_test::defaultPlan();
    plan.parts.resize(4);
    std::string error;
    ASSERT_TRUE(trailwick::plan::PlanFile::save(file, plan, plan_test::shippedCatalog(), error)) << error;
    const fs::path shot = home.path() / "plan.png";
    AppUnderTest capture(
        *display_,
        {"--screenshot", shot.string(), "--plan", file.string(), "--plan-mode", "--frames", "3", "--size",
         std::to_string(kWindowWidth) + "x" + std::to_string(kWindowHeight), "--scale", std::to_string(scale())},
        home.path());
    ASSERT_TRUE(capture.started());
    EXPECT_EQ(capture.waitForExit(kPatience), 0);
    EXPECT_TRUE(fs::is_regular_file(shot));
    bool planMode = false;
    for (const auto& line : capture.lines())
        planMode = planMode || line.find("plan mode on, 4 parts") != std::string::npos;
    EXPECT_TRUE(planMode) << "no plan mode on the named plan";
    EXPECT_FALSE(fs::exists(home.path() / "data" / "orvane" / "trailwick3d" / "autosave.plan.json"))
        << "a screenshot is not a session to keep";
}

TEST_P(TrailwickWindowPlanFiles, ClosingOverUnsavedChangesToANamedFileAsksAndSaveWritesThemFirst) {
    orvane::testing::TempFolder home;
    const fs::path file = home.path() / "van.plan.json";
    std::string error;
    ASSERT_TRUE(trailwick::plan::PlanFile::save(file, plan_test::defaultPlan(), plan_test::shippedCatalog(), error))
        << error;
    const std::string before = slurp(file);
    ASSERT_NO_FATAL_FAILURE(startIn(home.path(), {"--plan", file.string()}));
    EXPECT_NE(planLine(0).find("\"van\" saved"), std::string::npos) << trace();

    // The water slider sets the plan's fresh tank: a change to the named file.
    std::size_t from = app_->lineCount();
    const ui::Rect track = layout().slider(0);
    xdo(pointAt({track.x + track.width / 4, track.midY()}) + " click 1");
    const std::string changed = planLine(from, "trailwick3d: plan \"van\" unsaved");
    ASSERT_NE(changed, "(none)") << trace();
    EXPECT_EQ(title(), "*van \u2014 Trailwick 3D\n");

    // Ctrl+Q asks instead of quitting.
    const CloseQuestionLayout where(file);
    xdo(pointAt({kWindowWidth / 2.0f, kWindowHeight / 2.0f}) + " key ctrl+q");
    // The question on screen is the window still open.
    const ScreenImage asked = settledScreen();
    const std::string question = read(asked, where.question());
    EXPECT_NE(question.find("Save the changes"), std::string::npos) << question;
    EXPECT_NE(question.find("van"), std::string::npos) << question;
    EXPECT_EQ(slurp(file), before) << "nothing written before the answer";

    const ui::Rect save = where.button("Save");
    xdo(pointAt({save.midX(), save.midY()}) + " click 1");
    EXPECT_EQ(app_->waitForExit(kPatience), 0) << trace();
    trailwick::plan::JsonProblem problem;
    const auto written = trailwick::plan::PlanFile::load(file, plan_test::shippedCatalog(), problem);
    ASSERT_TRUE(written) << problem.text();
    EXPECT_NE(*written, plan_test::defaultPlan()) << "the change reached the file";
    const auto kept = trailwick::plan::PlanFile::load(
        home.path() / "data" / "orvane" / "trailwick3d" / "autosave.plan.json", plan_test::shippedCatalog(), problem);
    ASSERT_TRUE(kept) << problem.text();
    EXPECT_EQ(*kept, *written);
}

TEST_P(TrailwickWindowPlanFiles, WithoutADesktopDialogThePathIsTypedInTheWindow) {
    orvane::testing::TempFolder home;
    ASSERT_NO_FATAL_FAILURE(startIn(home.path(), {}, /*withDialogs=*/false));
    const TypedPathLayout where;
    xdo(pointAt({kWindowWidth / 2.0f, kWindowHeight / 2.0f}) + " key ctrl+s");
    const ScreenImage asked = settledScreen();
    const std::string explanation = read(asked, where.explanation);
    EXPECT_NE(explanation.find("No file dialog"), std::string::npos) << explanation;

    const fs::path typed = home.path() / "Typed van.plan.json";
    const std::size_t from = app_->lineCount();
    xdo(pointAt({where.field.midX(), where.field.midY()}) + " click 1 sleep 0.3 type --delay 10 '" + typed.string() +
        "'");
    // The field holds what was typed before Save is pressed: the screen shows it.
    settledScreen();
    xdo(pointAt({where.save.midX(), where.save.midY()}) + " click 1");
    ASSERT_NE(planLine(from, "trailwick3d: plan \"Typed van\" saved"), "(none)") << trace();
    EXPECT_TRUE(fs::is_regular_file(typed));
    ASSERT_NO_FATAL_FAILURE(quit());
}

TEST_P(TrailwickWindowPlanFiles, TheDesktopPortalAsksForTheNameAsADialogOfTheWindow) {
    orvane::testing::TempFolder home;
    file_chooser_test::PrivateSessionBus bus(home.path());
    ASSERT_FALSE(bus.address().empty()) << bus.problem();
    file_chooser_test::FakeFileChooserPortal portal(bus.address());
    ASSERT_TRUE(portal.ready()) << portal.problem();
    // No zenity on the PATH: only the portal can answer.
    ASSERT_NO_FATAL_FAILURE(startIn(home.path(), {}, /*withDialogs=*/false, bus.address()));
    xdo(pointAt({kWindowWidth / 2.0f, kWindowHeight / 2.0f}) + " key ctrl+shift+s");
    ASSERT_TRUE(portal.waitForCalls(1)) << trace();
    const auto call = portal.call(0);
    EXPECT_EQ(call.method, "SaveFile");
    EXPECT_EQ(call.title, "Save Plan");
    EXPECT_EQ(call.currentName, "Untitled plan.plan.json");
    EXPECT_EQ(call.filterNames.front(), "Trailwick plans");
    std::ostringstream parent;
    parent << "x11:" << std::hex << windowId_;
    EXPECT_EQ(call.parentWindow, parent.str()) << "the dialog belongs to the window";

    // The window goes on while the dialog is open; the answer saves.
    const std::size_t from = app_->lineCount();
    const fs::path chosen = home.path() / "From the portal.plan.json";
    portal.respond(0, {"file://" + (home.path() / "From%20the%20portal.plan.json").string()});
    ASSERT_NE(planLine(from, "trailwick3d: plan \"From the portal\" saved"), "(none)") << trace();
    EXPECT_TRUE(fs::is_regular_file(chosen));
    ASSERT_NO_FATAL_FAILURE(quit());
}

INSTANTIATE_TEST_SUITE_P(UiScale, TrailwickWindowPlanFiles, ::testing::Values(1.0, 2.0),
                         [](const ::testing::TestParamInfo<double>& info) {
                             return "x" + std::to_string(static_cast<int>(info.param));
                         });

}  // namespace
}  // namespace trailwick_window
