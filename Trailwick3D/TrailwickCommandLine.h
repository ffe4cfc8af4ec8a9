#pragma once
// trailwick3d's command line: which mode it runs in and with what. Options
// take their value as the next argument or after "=" (`--frames 5`,
// `--frames=5`), as the orvane tool's do. A combination that cannot do all
// it asks (two modes, an option the mode ignores) is refused as a usage
// error rather than half done.

#include <optional>
#include <string>

#include "OrvaneNextKit/Shell/OrvaneNextControlPill.h"
#include "Trailwick3D/BuildSheet/BuildSheetCommand.h"
#include "Trailwick3D/BuildSheet/PlanSheetCommand.h"
#include "Trailwick3D/Plan/PlanCommand.h"
#include "Trailwick3D/Showcase/ShowcaseCommand.h"

namespace trailwick {

struct TrailwickCommandLine {
    enum class Mode { window, headless, screenshot, buildSheet, showcase, help, version };
    Mode mode = Mode::window;
    std::string screenshotPath;
    std::optional<orvane::OrvaneNextControlPill::Sheet> sheet;  // presented at start
    int width = 1280, height = 820;                             // points
    double scale = 0;  // pixels per point; 0: the uiScale setting, else the desktop's
    std::optional<int> frames;
    bool planMode = false;  // the window opens in plan mode (its side panel and the plan's parts)
    bool planMarks = true;  // plan mode draws the planning marks too (--without-marks: the build alone)
    std::optional<float> orbitYawDeg;  // the camera turned about the van to this angle at start
    std::string link;  // a share or app link to open at start

    /// Reads `argv`; the build sheet's and the plan's own flags go to
    /// `buildSheet` and `plan`. Nothing, with the reason in `error`, on a
    /// usage error.
    /// `planSheet`, when given, takes the plan sheet's `--bom FILE.csv`;
    /// `showcase` the showcase clip's `--showcase`, `--seconds`, `--video-size`.
    static std::optional<TrailwickCommandLine> parse(int argc, char** argv, BuildSheetCommand& buildSheet,
                                                     plan::PlanCommand& plan, std::string& error,
                                                     PlanSheetCommand* planSheet = nullptr,
                                                     showcase::ShowcaseCommand* showcase = nullptr);
    /// The usage text (--help), the build sheet's and the plan's lines included.
    static std::string usage();
};

}  // namespace trailwick
