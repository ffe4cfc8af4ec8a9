/*
 * Turns the program's argument list into one checked description of what to run, or into a single
 * error message. Arguments are first brought to one form, then walked in order: the command
 * objects passed in get the first chance at each, and what they leave goes through the option
 * chain here. Checks that depend on several options wait until the walk is over, so the order in
 * which options were typed does not matter to them. Failures return an empty optional with the
 * reason in the caller's error string. The help text is built from the same sheet names and size
 * limits that the parser uses.
 */
#include "Trailwick3D/TrailwickCommandLine.h"

#include <fmt/format.h>

#include <cctype>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "Platform/Core/Settings.h"
#include "Platform/Core/SettingsHelp.h"
#include "Platform/Text/PrintableText.h"
#include "Trailwick3D/TrailwickRootView.h"
#include "Trailwick3D/TrailwickStartLink.h"

namespace trailwick {

namespace {

using Mode = TrailwickCommandLine::Mode;

// Largest width and largest height for --size; 8192 itself is accepted.
constexpr int kMaximumSide = 8192;
// Kept as long to match what strtol returns, so the range test comes before the narrowing to int.
// The messages for --frames spell this number out as text and must change with it.
constexpr long kMaximumFrames = 10'000'000;

// Whole numbers, so that the size check and the printed range use the same limits.
const int kMinimumWidth = static_cast<int>(TrailwickRootView::kMinimumWidth);
const int kMinimumHeight = static_cast<int>(TrailwickRootView::kMinimumHeight);

// The manual page's EXIT STATUS is made from this paragraph, its
// ENVIRONMENT and FILES from the settings' table (as orvane's are).
constexpr const char* kExitStatusHelp =
    "\nexit status:\n"
    "  0  done\n"
    "  1  failed: no display for the window, a file, plan or link it cannot use, an output not written\n"
    "  2  bad usage (the message goes to standard error)\n"
    "  3  --report: the plan's checks gave warnings\n";

// Joins the names with ", " in the order of allCases, with no separator before the first. A new
// sheet shows up in the help and in the error messages without an edit here.
std::string sheetNames() {
    std::string names;
    for (auto sheet : orvane::allCases<orvane::OrvaneNextControlPill::Sheet>()) {
        if (!names.empty()) names += ", ";
        names += orvane::rawValue(sheet);
    }
    return names;
}

std::string sizeRange() {
    return fmt::format("from {}x{} to {}x{} points", kMinimumWidth, kMinimumHeight, kMaximumSide, kMaximumSide);
}

// Reads "1280x820" as 1280, a separator x or X, then 820. The outputs are written after every
// check has passed, so a refused text leaves the caller's width and height as they were.
bool parseSize(const std::string& text, int& width, int& height) {
    char* end = nullptr;
    const long w = std::strtol(text.c_str(), &end, 10);
    // strtol leaves end at the start when it finds no digits, which refuses "x820"; the separator
    // must then follow the first number directly.
    if (end == text.c_str() || (*end != 'x' && *end != 'X')) return false;
    const char* rest = end + 1;
    const long h = std::strtol(rest, &end, 10);
    // The second number must reach the end of the text: "1280x820px" stops at 'p' and is refused.
    if (end == rest || *end != '\0') return false;
    // Numbers too large for long come back from strtol clamped to its limits, so they fail this
    // range test too.
    if (w < kMinimumWidth || h < kMinimumHeight || w > kMaximumSide || h > kMaximumSide) return false;
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

// Compares the last four characters without regard to case, so "Shot.PNG" passes. A path of just
// ".png" passes as well.
bool endsWithPng(const std::string& path) {
    if (path.size() < 4) return false;
    std::string tail = path.substr(path.size() - 4);
    // The cast to unsigned char is needed because tolower is undefined for negative values, which
    // bytes above 127 can be where char is signed.
    for (char& c : tail) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return tail == ".png";
}

// The flag that selects a mode, for use in messages. Modes not listed give an empty string, so a
// new mode with its own flag needs a case here.
const char* modeFlag(Mode mode) {
    switch (mode) {
        case Mode::headless:
            return "--headless";
        case Mode::screenshot:
            return "--screenshot";
        case Mode::buildSheet:
            return "--build-sheet";
        case Mode::showcase:
            return "--showcase";
        default:
            return "";
    }
}

// "--name=value" becomes "--name" "value", so that every option, the build
// sheet's included, reads one form. A flag that takes no value is told
// apart later by the value it was given.
struct Arguments {
    // Both vectors grow together in split, so one index describes the same argument in each.
    std::vector<std::string> texts;
    std::vector<bool> joined;  // texts[i] was the value of "--name=value"
};

// Skips the program name. "--frames=5 --headless" becomes the texts "--frames", "5", "--headless"
// with joined false, true, false.
Arguments split(int argc, char** argv) {
    Arguments out;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        const auto equals = arg.find('=');
        if (arg.rfind("--", 0) == 0 && equals != std::string::npos && equals > 2) {
            out.texts.push_back(arg.substr(0, equals));
            out.joined.push_back(false);
            out.texts.push_back(arg.substr(equals + 1));
            out.joined.push_back(true);
        } else {
            out.texts.push_back(arg);
            out.joined.push_back(false);
        }
    }
    return out;
}

}  // namespace

// error must be empty on entry: it is not cleared here, and text left in it would be read as a
// failure of the first argument a command object takes. planSheet and showcase may be null. The
// command objects are filled during the walk, so after a failure they can hold part of the command
// line.
std::optional<TrailwickCommandLine> TrailwickCommandLine::parse(int argc, char** argv, BuildSheetCommand& buildSheet,
                                                                plan::PlanCommand& plan, std::string& error,
                                                                PlanSheetCommand* planSheet,
                                                                showcase::ShowcaseCommand* showcase) {
    Arguments args = split(argc, argv);
    // An argv-style view of the split texts, with the program name first and a null at the end
    // that count leaves out. It points into the strings of args, so args.texts must not grow or
    // change while pointers is in use.
    std::vector<char*> pointers = {argv[0]};
    for (auto& text : args.texts) pointers.push_back(text.data());
    pointers.push_back(nullptr);
    const int count = static_cast<int>(args.texts.size()) + 1;

    TrailwickCommandLine line;
    // One entry for each mode flag met, repeats included; compared after the walk.
    std::vector<Mode> modes;
    // Options given, in order, for the checks against the mode.
    bool sizeGiven = false, scaleGiven = false;
    // Only noted during the walk, so a malformed option before or after --help is still reported
    // as an error.
    bool helpAsked = false, versionAsked = false;

    for (int i = 1; i < count; ++i) {
        // A copy of the option's text, so messages can still name the option after value() has
        // moved i on to its value.
        const std::string arg = pointers[i];
        // pointers[i] is texts[i - 1], so joined[i] describes the argument after this one. For
        // "--headless=1", i is 1 and joined[1] is true.
        const bool valueFollows = i + 1 < count && args.joined[i];  // i is 1-based over texts
        // A true result means the argument was taken, and a filled error that it was taken but is
        // bad. The command objects come before the chain below, so an option one of them takes
        // never reaches it.
        if (buildSheet.takeArgument(count, pointers.data(), i, error)) {
            if (!error.empty()) return std::nullopt;
            // The object takes further arguments besides this flag, and those do not select the
            // mode.
            if (arg == "--build-sheet") modes.push_back(Mode::buildSheet);
            continue;
        }
        if (plan.takeArgument(count, pointers.data(), i, error)) {
            if (!error.empty()) return std::nullopt;
            continue;
        }
        // Without a planSheet its options go on down the chain and are refused as unknown unless
        // something else takes them.
        if (planSheet && planSheet->takeArgument(count, pointers.data(), i, error)) {
            if (!error.empty()) return std::nullopt;
            continue;
        }
        if (showcase && showcase->takeArgument(count, pointers.data(), i, error)) {
            if (!error.empty()) return std::nullopt;
            if (arg == "--showcase") modes.push_back(Mode::showcase);
            continue;
        }
        // The value of an option: the next argument, or what followed "=".
        auto value = [&](const char* what) -> std::optional<std::string> {
            if (i + 1 >= count) {
                error = fmt::format("{} needs a value: {}", arg, what);
                return std::nullopt;
            }
            // Moves i on to the value so that the loop does not read it again as an option. A
            // value starting with '-' is accepted here: "--frames -5" is refused by the range
            // check instead.
            return std::string(pointers[++i]);
        };
        if (arg == "--headless" || arg == "--help" || arg == "-h" || arg == "--version" || arg == "--plan-mode" ||
            arg == "--without-marks") {
            // "--headless=1" is refused here, while in "--headless 1" the 1 is left for the next
            // turn of the loop and judged as an argument of its own.
            if (valueFollows) {
                error = fmt::format("{} takes no value", arg);
                return std::nullopt;
            }
            if (arg == "--headless") modes.push_back(Mode::headless);
            // These four keep what earlier flags set: the branch also runs for the other flags in
            // its list, which must not undo them.
            line.planMode = line.planMode || arg == "--plan-mode";
            line.planMarks = line.planMarks && arg != "--without-marks";
            helpAsked = helpAsked || arg == "--help" || arg == "-h";
            versionAsked = versionAsked || arg == "--version";
        } else if (arg == "--screenshot") {
            const auto path = value("a file name ending in .png");
            if (!path) return std::nullopt;
            // "-" stands for standard output and so is exempt from the file name rule.
            if (*path != "-" && !endsWithPng(*path)) {
                error = fmt::format("--screenshot writes a PNG: give a file name ending in .png (or '-'), not '{}'",
                                    orvane::platform::printableText(*path));
                return std::nullopt;
            }
            line.screenshotPath = *path;
            modes.push_back(Mode::screenshot);
        } else if (arg == "--sheet") {
            // The temporary string lives until the call returns, which is long enough because
            // value() uses the pointer only during the call.
            const auto name = value(("one of " + sheetNames()).c_str());
            if (!name) return std::nullopt;
            line.sheet = orvane::fromRaw<orvane::OrvaneNextControlPill::Sheet>(*name);
            if (!line.sheet) {
                error = fmt::format("unknown sheet '{}'; the sheets are {}", orvane::platform::printableText(*name),
                                    sheetNames());
                return std::nullopt;
            }
        } else if (arg == "--size") {
            const auto size = value(("WxH " + sizeRange()).c_str());
            if (!size) return std::nullopt;
            if (!parseSize(*size, line.width, line.height)) {
                error = fmt::format("--size needs WxH {}, not '{}'", sizeRange(), orvane::platform::printableText(*size));
                return std::nullopt;
            }
            sizeGiven = true;
        } else if (arg == "--scale") {
            const auto text = value("a number from 0.5 to 4");
            if (!text) return std::nullopt;
            char* end = nullptr;
            line.scale = std::strtod(text->c_str(), &end);
            // The range is written as a negated "inside" test because strtod accepts "nan", for
            // which every comparison is false; testing for "outside" would let it through. The
            // bounds come from Settings, but the messages and the help state 0.5 and 4 as text.
            if (text->empty() || *end != '\0' ||
                !(line.scale >= orvane::platform::Settings::kMinimumUiScale &&
                  line.scale <= orvane::platform::Settings::kMaximumUiScale)) {
                error = fmt::format("--scale needs a number from 0.5 to 4, not '{}'", orvane::platform::printableText(*text));
                return std::nullopt;
            }
            scaleGiven = true;
        } else if (arg == "--frames") {
            const auto text = value("a whole number from 0 to 10000000");
            if (!text) return std::nullopt;
            char* end = nullptr;
            const long n = std::strtol(text->c_str(), &end, 10);
            // The empty test matters: "--frames=" would otherwise read as 0, which is in range.
            // "5x" is refused because reading stops at 'x'.
            if (text->empty() || *end != '\0' || n < 0 || n > kMaximumFrames) {
                error = fmt::format("--frames needs a whole number from 0 to 10000000, not '{}'",
                                    orvane::platform::printableText(*text));
                return std::nullopt;
            }
            line.frames = static_cast<int>(n);
        } else if (arg == "--orbit-yaw") {
            const auto text = value("degrees from -360 to 360");
            if (!text) return std::nullopt;
            char* end = nullptr;
            const double yaw = std::strtod(text->c_str(), &end);
            // Negated for the same reason as in --scale, so "nan" is refused. Both -360 and 360
            // are accepted.
            if (text->empty() || *end != '\0' || !(yaw >= -360 && yaw <= 360)) {
                error = fmt::format("--orbit-yaw needs degrees from -360 to 360, not '{}'",
                                    orvane::platform::printableText(*text));
                return std::nullopt;
            }
            line.orbitYawDeg = static_cast<float>(yaw);
        } else if (isStartLink(arg)) {
            // Other options may be repeated and the last value holds, but a second link is an
            // error, even if it is the same one.
            if (!line.link.empty()) {
                error = "one link at a time";
                return std::nullopt;
            }
            line.link = arg;
        } else if (arg.rfind("-", 0) == 0) {
            error = fmt::format("unknown option '{}'", orvane::platform::printableText(arg));
            return std::nullopt;
        } else {
            error = fmt::format("unknown argument '{}' (a link starts with trailwick3d: or orvane-3d:)",
                                orvane::platform::printableText(arg));
            return std::nullopt;
        }
    }

    // Help and version return before the checks between options, so "--help --headless
    // --screenshot a.png" still gives help. With both asked for, help wins.
    if (helpAsked) {
        line.mode = Mode::help;
        return line;
    }
    if (versionAsked) {
        line.mode = Mode::version;
        return line;
    }
    // Computed after the walk because it depends on what all three objects ended up holding. The
    // null test must come first.
    const bool billOfMaterials = planSheet && planSheet->requested(buildSheet, plan) && !buildSheet.requested();
    // All the checks run before the first turn of the loop, and the first non-empty answer in this
    // order is the one reported. The null tests give an empty string, meaning no problem, for an
    // absent object.
    for (const std::string& problem :
         {buildSheet.commandLineProblem(), plan.commandLineProblem(),
          planSheet ? planSheet->commandLineProblem(plan) : std::string(),
          showcase ? showcase->commandLineProblem(plan, billOfMaterials) : std::string()}) {
        if (problem.empty()) continue;
        error = problem;
        return std::nullopt;
    }
    // Comparing with the first entry is enough to find any mix. "--headless --headless" passes;
    // "--headless --screenshot a.png" is refused.
    for (std::size_t m = 1; m < modes.size(); ++m) {
        if (modes[m] != modes[0]) {
            error = fmt::format("{} and {} cannot be used together: run trailwick3d once for each", modeFlag(modes[0]),
                                modeFlag(modes[m]));
            return std::nullopt;
        }
    }
    // With no mode flag, line.mode keeps its initial value.
    if (!modes.empty()) line.mode = modes[0];
    // What the mode would ignore is refused: the caller would not get what was asked.
    const bool drawsWindow = line.mode == Mode::window || line.mode == Mode::screenshot;
    // The first match in this order is the one named, so a command line with several ignored
    // options reports one at a time. "--headless --size 1280x820" gives "--size does nothing with
    // --headless". A new option that only some modes use needs a row here.
    const char* ignored = !drawsWindow && line.sheet                                                    ? "--sheet"
                          : !drawsWindow && line.planMode                                               ? "--plan-mode"
                          : !drawsWindow && !line.planMarks                                             ? "--without-marks"
                          : !drawsWindow && sizeGiven                                                   ? "--size"
                          : !drawsWindow && scaleGiven                                                  ? "--scale"
                          : !drawsWindow && line.orbitYawDeg                                            ? "--orbit-yaw"
                          : line.frames && line.mode != Mode::headless && line.mode != Mode::screenshot ? "--frames"
                                                                                                        : nullptr;
    if (ignored) {
        // --frames has its own wording because it applies to --headless, where no window is drawn,
        // and not to the window.
        const bool frames = std::string_view(ignored) == "--frames";
        error = fmt::format(
            "{} does nothing {}: it applies to {}", ignored,
            line.mode == Mode::window ? std::string("in the window") : std::string("with ") + modeFlag(line.mode),
            frames ? "--headless and --screenshot" : "the window and --screenshot");
        return std::nullopt;
    }
    // Reached only in modes that draw the window, since the check above has already refused
    // --without-marks in the others.
    if (!line.planMarks && !line.planMode) {
        error = "--without-marks does nothing without --plan-mode: it leaves out plan mode's marks";
        return std::nullopt;
    }
    if (line.mode == Mode::showcase && !line.link.empty()) {
        error = "--showcase takes its plan from --plan (a file, a plan code or a plan link), not a blueprint link";
        return std::nullopt;
    }
    return line;
}

// Only the first block goes through fmt::format, where a literal brace would have to be doubled;
// the parts added after it are joined as they are. The two placeholders take the sheet names and
// then the size range, in that order. Defaults such as 1280x820 and 180 frames are plain text here
// and must be kept in step by hand.
std::string TrailwickCommandLine::usage() {
    return fmt::format(
               "usage: trailwick3d [--headless | --screenshot FILE.png] [--sheet NAME] [--size WxH] [--scale S]\n"
               "                   [--frames N] [--plan PLAN] [--plan-mode [--without-marks]] [LINK]\n"
               "       trailwick3d --version\n"
               "  (no mode)          open the window with the van scene\n"
               "  --headless         build the van model, step it N frames of 1/60 s and print every figure\n"
               "  --screenshot FILE  render N frames of the window (offscreen without a display) and save a PNG\n"
               "                     ('-': to standard output)\n"
               "  --sheet NAME       open the control pill's sheet NAME at start: {}\n"
               "  --size WxH         window size in points (default 1280x820; {})\n"
               "  --scale S          interface scale in pixels per point, 0.5 to 4 (default: the uiScale setting,\n"
               "                     else the desktop's GDK_SCALE, Xft.dpi or display density)\n"
               "  --frames N         frames to step (default 180 headless, 60 for a screenshot)\n"
               "  --plan-mode        open the window (or take the screenshot) in plan mode; with --plan PLAN,\n"
               "                     on that plan\n"
               "  --without-marks    with --plan-mode, draw the plan's build alone, as the showcase clip does:\n"
               "                     no outline, red tints, axle lines, centre of gravity, wiring or ghost\n"
               "  --orbit-yaw DEG    turn the camera about the van to DEG at start (as the showcase's orbit\n"
               "                     does), at the scene camera's height and distance\n"
               "  --version          print the version\n"
               "  LINK               a link to open at start: trailwick3d:... opens the app,\n"
               "                     orvane-3d://blueprint?code=... (or trailwick3d://blueprint?code=...)\n"
               "                     also applies the shared build; trailwick3d://plan?code=... opens a plan\n"
               "  Options take their value after a space or after '=' (--frames=5).\n",
               sheetNames(), sizeRange()) +
           BuildSheetCommand::usage() + plan::PlanCommand::usage() + PlanSheetCommand::usage() +
           showcase::ShowcaseCommand::usage() + kExitStatusHelp + orvane::platform::settingsHelp(true);
}

}  // namespace trailwick
