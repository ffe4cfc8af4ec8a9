/*
 * Turns trailwick3d's command line into a written build sheet. takeArgument collects the output
 * name and the figure flags one argument at a time, commandLineProblem then judges the
 * combination, and run does the work against a store that already holds the build. run checks the
 * inputs, the chart device and the output before it computes a figure, so a refusal comes before
 * the van is rendered. It then fills one BuildSheetContent and hands it to the writer. A van that
 * cannot be rendered is reported but does not stop the sheet.
 */
#include "Trailwick3D/BuildSheet/BuildSheetCommand.h"

#include <fmt/format.h>

#include <chrono>
#include <cstdio>
#include <ctime>

#include "Trailwick3D/BuildSheet/BuildSheetCharts.h"
#include "Trailwick3D/BuildSheet/BuildSheetModel.h"
#include "Trailwick3D/BuildSheet/BuildSheetPage.h"
#include "Trailwick3D/BuildSheet/BuildSheetWriter.h"
#include "Trailwick3D/BuildSheet/VanSnapshot.h"

namespace trailwick {

namespace {

// The van is rendered at three pixels per point of its frame: sharp in print
// and when the PDF is zoomed.
constexpr double kVanPixelsPerPoint = 3;

void refuse(const std::vector<std::string>& problems) {
    for (const auto& problem : problems) std::fprintf(stderr, "trailwick3d: build sheet: %s\n", problem.c_str());
    std::fprintf(stderr, "trailwick3d: no build sheet written\n");
}

}  // namespace

std::string sheetMadeAtNow() {
    const std::time_t now = std::chrono::system_clock::to_time_t(std::chrono::system_clock::now());
    std::tm utc{};
    // gmtime_r fills the caller's own struct, and UTC is what the literal suffix in the format
    // below promises.
    gmtime_r(&now, &utc);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M UTC", &utc);
    return text;
}

bool BuildSheetCommand::takeArgument(int argc, char** argv, int& i, std::string& error) {
    const std::string_view arg = argv[i];
    const auto input = BuildSheetInputs::forFlag(arg);
    // False with `i` untouched lets the caller try the argument elsewhere. From here on the answer
    // is true even on failure, so the caller has to look at `error` as well.
    if (arg != "--build-sheet" && !input) return false;
    if (i + 1 >= argc) {
        error = fmt::format("{} needs a value", arg);
        return true;
    }
    const std::string value = argv[++i];
    if (!input) {
        if (!sheetFormatFor(value)) {
            error = fmt::format("--build-sheet needs a file name ending in .pdf or .png, not '{}'", value);
            return true;
        }
        output_ = value;
        return true;
    }
    const auto number = parseSheetNumber(value);
    if (!number) {
        error = fmt::format("{} needs a number, not '{}'", arg, value);
        return true;
    }
    // Kept in command-line order and not merged: applyFlags sets them in turn, so a flag given
    // twice ends at its last value.
    flags_.emplace_back(*input, *number);
    return true;
}

std::string BuildSheetCommand::commandLineProblem() const {
    if (!flags_.empty() && !requested()) {
        return fmt::format("{} is a figure of the build sheet; give it with --build-sheet FILE",
                           BuildSheetInputs::info(flags_.front().first).flag);
    }
    return {};
}

void BuildSheetCommand::applyFlags(BuildSheetInputs& inputs) const {
    for (const auto& [input, value] : flags_) inputs.set(input, value, InputSource::flag);
}

int BuildSheetCommand::run(TrailwickStore& store, const orvane::platform::Settings& settings) const {
    BuildSheetContent content;
    std::vector<std::string> problems = content.inputs.applySettings(settings);
    applyFlags(content.inputs);
    // Ranges are checked only after the flags are applied, so a flag can replace an out-of-range
    // setting and only the final values are judged.
    for (auto& problem : content.inputs.problems()) problems.push_back(std::move(problem));
    if (!chartDeviceAvailable()) {
        problems.push_back("PLplot's Cairo device for charts is not installed (Debian: plplot-driver-cairo)");
    }
    // The output is tried only when nothing else is wrong, so a sheet already refused does not
    // touch the file's path.
    if (std::string error; problems.empty() && !canWriteBuildSheet(output_, error)) problems.push_back(error);
    if (!problems.empty()) {
        refuse(problems);
        return 1;
    }

    content.facts = BuildSheetFacts::make(StoreFigures::read(store), content.inputs);
    content.madeAt = sheetMadeAtNow();
    std::string renderProblem;
    content.van = renderVanSnapshot(store, static_cast<int>(kSheetVanWidth * kVanPixelsPerPoint),
                                    static_cast<int>(kSheetVanHeight * kVanPixelsPerPoint), renderProblem);
    if (!content.van) {
        // The figures are what the sheet is for; it is still made, and says so.
        content.vanProblem = renderProblem;
        std::fprintf(stderr, "trailwick3d: build sheet: the van is not pictured: %s\n", renderProblem.c_str());
    }

    std::string error;
    if (!writeBuildSheet(output_, content, error)) {
        refuse({error});
        return 1;
    }
    std::printf("trailwick3d: wrote the build sheet to %s\n", output_.c_str());
    for (const auto& line : content.facts.warnings) std::printf("%s\n", line.c_str());
    return 0;
}

std::string BuildSheetCommand::usage() {
    std::string text =
        "  --build-sheet FILE write a build sheet of the build (payload and axle margins, energy and water)\n"
        "                     as FILE.pdf or FILE.png, then exit; the van's figures come from settings.json\n"
        "                     \"vanRatings\" and \"buildSheet\", or from these flags (each takes a number):\n";
    std::string line = "                    ";
    for (const auto& info : BuildSheetInputs::all()) {
        // The 1 is the space before the flag. The 20-space indent plus that space starts the flags
        // at column 21, under the descriptions above.
        if (line.size() + info.flag.size() + 1 > 110) {
            text += line + "\n";
            line = "                    ";
        }
        line += " " + std::string(info.flag);
    }
    return text + line + "\n";
}

}  // namespace trailwick
