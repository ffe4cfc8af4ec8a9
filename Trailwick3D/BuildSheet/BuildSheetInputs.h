#pragma once
// The figures a person enters for the build sheet: the van's own ratings and
// the what-ifs of the energy page. Each has a value of the sheet's own (an
// example for the ratings, a stated default for the what-ifs), which
// settings.json and then a command-line flag replace. Where each value came
// from is kept, so the page can label the examples it still uses.

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/Core/RawEnum.h"
#include "Platform/Core/Settings.h"

namespace trailwick {

/// One figure of the sheet; the raw value is its name in settings.json.
enum class SheetInput {
    curbFrontKg,
    curbRearKg,
    frontAxleRatingKg,
    rearAxleRatingKg,
    grossVehicleRatingKg,
    crewAndGearFrontKg,
    crewAndGearRearKg,
    winterSunHours,
    springAutumnSunHours,
    summerSunHours,
    lfpUsable01,
    agmUsable01,
    waterUseGallonsPerDay,
};

/// Where a value came from.
enum class InputSource { preset, settings, flag };

/// What the sheet knows about one figure.
struct SheetInputInfo {
    SheetInput input;
    std::string_view group;  // the settings.json object: "vanRatings" or "buildSheet"
    std::string_view flag;   // the trailwick3d flag, "--curb-front-kg"
    std::string_view label;  // as printed on the sheet
    double preset;           // used when neither settings nor a flag give one
    double minimum;          // the smallest value that makes sense…
    bool minimumAllowed;     // …and whether it is allowed itself (a rating of 0 is not)
    double maximum;
};

/// The van's door-jamb and weigh-station figures, kg.
struct VanRatings {
    double curbFrontKg = 0;
    double curbRearKg = 0;
    double frontAxleRatingKg = 0;
    double rearAxleRatingKg = 0;
    double grossVehicleRatingKg = 0;
    double crewAndGearFrontKg = 0;
    double crewAndGearRearKg = 0;
    bool operator==(const VanRatings&) const = default;
};

/// What the energy page asks beyond the app's own model.
struct EnergyWhatIfs {
    double winterSunHours = 0;
    double springAutumnSunHours = 0;
    double summerSunHours = 0;
    double lfpUsable01 = 0;  // usable share of a lithium iron phosphate bank
    double agmUsable01 = 0;  // usable share of an AGM bank
    double waterUseGallonsPerDay = 0;
    bool operator==(const EnergyWhatIfs&) const = default;
};

class BuildSheetInputs {
 public:
    /// Every figure at the sheet's own value.
    BuildSheetInputs();

    static const std::array<SheetInputInfo, 13>& all();
    static const SheetInputInfo& info(SheetInput input);
    /// The figure a flag sets ("--gross-vehicle-rating-kg"), if any.
    static std::optional<SheetInput> forFlag(std::string_view flag);

    /// Takes the numbers of the settings' "vanRatings" and "buildSheet"
    /// objects. Returns what cannot be used: the settings' own problems with
    /// these objects, and names the sheet does not know (a misspelt rating
    /// would otherwise leave an example in its place unnoticed).
    std::vector<std::string> applySettings(const orvane::platform::Settings& settings);

    void set(SheetInput input, double value, InputSource source);
    double value(SheetInput input) const { return values_[orvane::position(input)].value; }
    InputSource source(SheetInput input) const { return values_[orvane::position(input)].source; }
    bool isPreset(SheetInput input) const { return source(input) == InputSource::preset; }
    /// Whether any of the van's ratings is still the sheet's example.
    bool usesExampleRatings() const;

    /// One line per value outside its range, naming the figure, the value and
    /// where it came from; empty when the sheet can be made.
    std::vector<std::string> problems() const;

    VanRatings ratings() const;
    EnergyWhatIfs whatIfs() const;

 private:
    struct Value {
        double value = 0;
        InputSource source = InputSource::preset;
    };
    std::array<Value, 13> values_;
};

/// Reads a flag's value: a plain decimal number, nothing else around it.
std::optional<double> parseSheetNumber(std::string_view text);

}  // namespace trailwick

template <>
struct orvane::RawEnumNames<trailwick::SheetInput> {
    static constexpr std::array<std::string_view, 13> names{
        "curbFrontKg",           "curbRearKg",         "frontAxleRatingKg", "rearAxleRatingKg",
        "grossVehicleRatingKg",  "crewAndGearFrontKg", "crewAndGearRearKg", "winterSunHours",
        "springAutumnSunHours",  "summerSunHours",     "lfpUsable01",       "agmUsable01",
        "waterUseGallonsPerDay",
    };
};
