#pragma once
// trailwick3d's build-sheet mode: `--build-sheet FILE.pdf|FILE.png` and a
// flag for each figure the sheet takes (the van's ratings, the what-ifs).
// The application hands each argument here first, then, once the store holds
// the build (a share link already applied), runs the sheet.

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

#include "Platform/Core/Settings.h"
#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"
#include "Trailwick3D/TrailwickStore.h"

namespace trailwick {

/// The time a sheet says it was made: "2026-12-16 14:05 UTC".
std::string sheetMadeAtNow();

class BuildSheetCommand {
 public:
    /// Takes `argv[i]`, and its value after it, when it is one of the sheet's;
    /// `i` is then left on the value. False when the argument is not the
    /// sheet's. A value that is missing, not a number or not a sheet file
    /// name is set in `error` (the argument still counts as the sheet's).
    bool takeArgument(int argc, char** argv, int& i, std::string& error);

    bool requested() const { return !output_.empty(); }
    const std::filesystem::path& output() const { return output_; }
    /// Sets the figures given as flags in `inputs`.
    void applyFlags(BuildSheetInputs& inputs) const;
    /// Once every argument is taken: what is wrong with the combination
    /// (figures given without --build-sheet), or empty.
    std::string commandLineProblem() const;

    /// Makes the sheet of `store`'s build from `settings` and the flags, and
    /// writes it; says on stdout what it wrote and on stderr why it did not.
    /// Returns the process's exit code (0 written, 1 not).
    int run(TrailwickStore& store, const orvane::platform::Settings& settings) const;

    /// The lines trailwick3d's usage text gives the sheet.
    static std::string usage();

 private:
    std::filesystem::path output_;
    std::vector<std::pair<SheetInput, double>> flags_;
};

}  // namespace trailwick
