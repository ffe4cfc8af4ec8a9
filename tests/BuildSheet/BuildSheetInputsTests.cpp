// The figures a person gives the build sheet: the sheet's own values, then
// settings.json, then flags; where each came from; and what is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <optional>
#include <string>

#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"

using orvane::platform::Settings;
using trailwick::BuildSheetInputs;
using trailwick::InputSource;
using trailwick::SheetInput;

namespace {

// Looks for the text inside a line, not for a whole line, and ignores order, so a test can pin one
// phrase of a message without fixing its full wording. An empty list gives false.
bool anyMentions(const std::vector<std::string>& lines, const std::string& text) {
    for (const auto& line : lines) {
        if (line.find(text) != std::string::npos) return true;
    }
    return false;
}

}  // namespace

// Walks the whole table of inputs, so an added row is covered here without a new test. Source,
// value and flag lookup must agree with the row for each input.
TEST(BuildSheetInputs, RatingsStartAsLabelledExamplesAndWhatIfsAsDefaults) {
    const BuildSheetInputs inputs;
    EXPECT_TRUE(inputs.usesExampleRatings());
    EXPECT_TRUE(inputs.problems().empty());
    for (const auto& info : BuildSheetInputs::all()) {
        EXPECT_EQ(inputs.source(info.input), InputSource::preset) << orvane::rawValue(info.input);
        EXPECT_EQ(inputs.value(info.input), info.preset) << orvane::rawValue(info.input);
        EXPECT_EQ(BuildSheetInputs::forFlag(info.flag), info.input) << info.flag;
        // Compares addresses, not contents: info() must hand back the very row that all() walks
        // over, so a copy of the row would fail.
        EXPECT_EQ(&BuildSheetInputs::info(info.input), &info);
    }
    EXPECT_EQ(inputs.value(SheetInput::lfpUsable01), 0.9);
    EXPECT_EQ(inputs.value(SheetInput::agmUsable01), 0.5);
    // A flag that is none of the sheet's figures gives an empty result, which tells the caller
    // that the flag is not a number for this table.
    EXPECT_FALSE(BuildSheetInputs::forFlag("--build-sheet"));
}

// The flag is set after the settings are applied, and the later call replaces both the value and
// its source. The front axle rating goes from preset to 1850 and then to 1900.
TEST(BuildSheetInputs, SettingsReplaceTheSheetsValuesAndFlagsReplaceSettings) {
    Settings settings;
    settings.vanRatings = {{"frontAxleRatingKg", 1850}, {"curbRearKg", 1200}};
    settings.buildSheetWhatIfs = {{"winterSunHours", 1.2}};
    BuildSheetInputs inputs;
    EXPECT_TRUE(inputs.applySettings(settings).empty());
    inputs.set(SheetInput::frontAxleRatingKg, 1900, InputSource::flag);

    EXPECT_EQ(inputs.value(SheetInput::frontAxleRatingKg), 1900);
    EXPECT_EQ(inputs.source(SheetInput::frontAxleRatingKg), InputSource::flag);
    EXPECT_EQ(inputs.value(SheetInput::curbRearKg), 1200);
    EXPECT_EQ(inputs.source(SheetInput::curbRearKg), InputSource::settings);
    EXPECT_EQ(inputs.whatIfs().winterSunHours, 1.2);
    EXPECT_EQ(inputs.source(SheetInput::curbFrontKg), InputSource::preset);
    // Three ratings have been touched at most, and curbFrontKg is still a preset. A single rating
    // left at its example value is enough to keep the label.
    EXPECT_TRUE(inputs.usesExampleRatings());
    EXPECT_EQ(inputs.ratings().frontAxleRatingKg, 1900);
}

TEST(BuildSheetInputs, NoExampleLabelOnceEveryRatingIsGiven) {
    BuildSheetInputs inputs;
    for (const auto& info : BuildSheetInputs::all()) {
        // Only the ratings group is filled in. The what-ifs stay at their presets and must not
        // bring the example label back.
        if (info.group == "vanRatings") inputs.set(info.input, info.preset + 10, InputSource::settings);
    }
    EXPECT_FALSE(inputs.usesExampleRatings());
}

// set() takes the number as it is, and problems() judges it afterwards. The message has to point
// to where the number came from: the flag's spelling for a flag, the quoted key for settings.json.
TEST(BuildSheetInputs, ValuesOutOfRangeAreRefusedWithNameValueAndSource) {
    struct Row {
        const char* name;
        SheetInput input;
        double value;
        InputSource source;
        std::vector<std::string> mentions;  // empty: accepted
    };
    // Comparisons with NaN are false, so a range check that only asks whether a value is too low
    // or too high would let it through.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Zero is the edge that differs between figures. Ratings and daily water use are divisors
    // later on, so they must be above 0, while crew and gear or winter sun may be exactly 0.
    const Row rows[] = {
        {"rating of zero",
         SheetInput::frontAxleRatingKg,
         0,
         InputSource::flag,
         {"Front axle rating (GAWR)", "frontAxleRatingKg", "is 0", "--front-axle-rating-kg", "above 0"}},
        {"negative rating",
         SheetInput::grossVehicleRatingKg,
         -4100,
         InputSource::settings,
         {"grossVehicleRatingKg", "-4100", "settings.json \"vanRatings.grossVehicleRatingKg\""}},
        {"curb weight of zero", SheetInput::curbRearKg, 0, InputSource::flag, {"curbRearKg"}},
        {"no crew and gear is fine", SheetInput::crewAndGearRearKg, 0, InputSource::flag, {}},
        {"negative crew and gear",
         SheetInput::crewAndGearFrontKg,
         -1,
         InputSource::flag,
         {"crewAndGearFrontKg", "at least 0"}},
        {"usable share above the whole bank",
         SheetInput::agmUsable01,
         1.5,
         InputSource::flag,
         {"agmUsable01", "at most 1"}},
        {"no sun in winter is fine", SheetInput::winterSunHours, 0, InputSource::flag, {}},
        {"more sun-hours than a day has", SheetInput::summerSunHours, 25, InputSource::flag, {"summerSunHours"}},
        {"no water used", SheetInput::waterUseGallonsPerDay, 0, InputSource::flag, {"waterUseGallonsPerDay"}},
        {"not a number", SheetInput::rearAxleRatingKg, nan, InputSource::flag, {"rearAxleRatingKg"}},
    };
    for (const Row& row : rows) {
        // Fresh inputs for each row, so a refused value from an earlier row cannot add to the
        // count of one problem expected below.
        BuildSheetInputs inputs;
        inputs.set(row.input, row.value, row.source);
        const auto problems = inputs.problems();
        if (row.mentions.empty()) {
            EXPECT_TRUE(problems.empty()) << row.name;
            continue;
        }
        // Stops the test before problems[0] is read from an empty list.
        ASSERT_EQ(problems.size(), 1u) << row.name;
        for (const auto& mention : row.mentions) {
            EXPECT_NE(problems[0].find(mention), std::string::npos) << row.name << ": " << problems[0];
        }
    }
}

// Three problems are expected: the one already recorded in the settings is passed on, and two keys
// under vanRatings are unknown there. winterSunHours is a real figure, but its group counts too.
TEST(BuildSheetInputs, SettingsTheSheetCannotUseAreProblems) {
    Settings settings;
    settings.buildSheetProblems = {"settings.json: \"vanRatings.curbFrontKg\" should be a number, not \"heavy\""};
    settings.vanRatings = {{"frontAxleRating", 1850}, {"winterSunHours", 2}};
    settings.buildSheetWhatIfs = {{"summerSunHours", 7}};
    BuildSheetInputs inputs;
    const auto problems = inputs.applySettings(settings);
    ASSERT_EQ(problems.size(), 3u);
    EXPECT_TRUE(anyMentions(problems, "should be a number"));
    // A misspelt rating, and a what-if put under the ratings, are named.
    EXPECT_TRUE(anyMentions(problems, "\"vanRatings.frontAxleRating\" is not a figure of the build sheet"));
    EXPECT_TRUE(anyMentions(problems, "\"vanRatings.winterSunHours\" is not a figure"));
    EXPECT_TRUE(anyMentions(problems, "frontAxleRatingKg"));  // the names it takes
    // Bad entries do not hold back good ones: the valid what-if is applied in the same call that
    // reports the three problems.
    EXPECT_EQ(inputs.value(SheetInput::summerSunHours), 7);
    EXPECT_EQ(inputs.source(SheetInput::winterSunHours), InputSource::preset);
}

// The whole text must be a number, so a unit or a trailing space refuses it. The nan, inf and 1e3
// rows matter because strtod would accept them. -5 parses, since the range is a question for
// problems().
TEST(BuildSheetInputs, FlagNumbersArePlainDecimals) {
    struct Row {
        const char* text;
        std::optional<double> value;
    };
    const Row rows[] = {
        {"2000", 2000},
        {"1850.5", 1850.5},
        {"-5", -5},
        {"0.9", 0.9},
        {"", std::nullopt},
        {"2t", std::nullopt},
        {"2000 ", std::nullopt},
        {"nan", std::nullopt},
        {"inf", std::nullopt},
        {"1e3", std::nullopt},
        {"heavy", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(trailwick::parseSheetNumber(row.text), row.value) << "'" << row.text << "'";
}
