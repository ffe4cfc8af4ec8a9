// [SECTION] index
//   Formats        numbers as the sheet prints them
//   Shared parts   header band, footer, section titles
//   Page 1         the van, the app's figures, masses, ratings, margins
//   Page 2         charge chart, what-ifs, water

#include "Trailwick3D/BuildSheet/BuildSheetPage.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>
#include <string_view>
#include <vector>

#include "Trailwick3D/BuildSheet/BuildSheetCharts.h"
#include "Trailwick3D/BuildSheet/SheetPen.h"
#include "Trailwick3D/FigureTexts.h"
#include "Trailwick3D/VanFigures.h"

namespace trailwick {

namespace {

using namespace sheet;

constexpr double kMargin = 36;
// The width between the two side margins. Sections measure their columns and rules from it, so it
// follows a change of page width or margin.
constexpr double kContentWidth = kSheetPageWidth - 2 * kMargin;

// ============================================================================
// [SECTION] Formats
// ============================================================================

std::string kg(double value, int decimals = 1) { return fmt::format("{:.{}f} kg", value, decimals); }

// The sign is written here and marginKgText gets the magnitude, so its below-half-a-kilogram case
// works for both signs: -0.3 gives "-0.3 kg". Exactly 0 takes the plus.
std::string signedKg(double value) { return (value < 0 ? "-" : "+") + marginKgText(std::abs(value)); }

// The + in the format prints a sign for positive values too: 4.26 becomes "+4.3 %".
std::string percentText(double value) { return fmt::format("{:+.1f} %", value); }

std::string sourceTag(InputSource source, bool rating) {
    switch (source) {
        case InputSource::preset:
            return rating ? "example" : "default";
        case InputSource::settings:
            return "settings";
        case InputSource::flag:
            return "flag";
    }
    return {};
}

// Amber marks a value nobody has entered; settings and flags both count as entered and stay muted.
Rgb sourceColour(InputSource source) { return source == InputSource::preset ? kAmber : kMuted; }

std::string statusText(MarginStatus status) {
    switch (status) {
        case MarginStatus::clear:
            return "OK";
        case MarginStatus::close:
            return "within 5 %";
        case MarginStatus::over:
            return "OVER";
    }
    return {};
}

Rgb statusColour(MarginStatus status) {
    switch (status) {
        case MarginStatus::clear:
            return kGreen;
        case MarginStatus::close:
            return kAmber;
        case MarginStatus::over:
            return kRed;
    }
    return kInk;
}

// Cuts the fraction off and does not round: 299.9 prints as "299Ah".
std::string wholeAh(double ah) { return fmt::format("{}Ah", static_cast<long long>(std::trunc(ah))); }

// As the window's off-grid badge says it, the cap included ("14.0").
std::string daysText(const DailyEnergyModel& model) { return fmt::format("{:.1f} days", model.days()); }

// ============================================================================
// [SECTION] Shared parts
// ============================================================================

void header(Pen& pen, const std::string& subtitle, const std::string& madeAt) {
    pen.box(0, 0, kSheetPageWidth, 60, kBand);
    pen.font(19, true).colour(kWhite).write(kMargin, 30, "Trailwick 3D \u2014 Build sheet");
    pen.font(10).colour({0.78, 0.84, 0.9}).write(kMargin, 47, subtitle);
    // The two right-hand lines name no colour, so they rely on the pen keeping the subtitle's pale
    // blue.
    pen.font(8.5).write(kSheetPageWidth - kMargin, 30, "Made " + madeAt, Align::right);
    pen.font(8.5).write(kSheetPageWidth - kMargin, 47, "Sprinter 170\u2033 camper build", Align::right);
}

void footer(Pen& pen, int page) {
    // The baseline is measured up from the page's bottom edge, so the footer stays put however far
    // the content above reaches.
    const double y = kSheetPageHeight - 20;
    pen.rule(kMargin, y - 11, kSheetPageWidth - kMargin, kRule);
    pen.font(7.5).colour(kMuted);
    pen.write(kMargin, y, "trailwick3d --build-sheet \u00B7 every build figure is the app's own");
    // `page` counts from 0, as in drawBuildSheetPage; the printed number counts from 1.
    pen.write(kSheetPageWidth - kMargin, y, fmt::format("page {} of {}", page + 1, kSheetPageCount), Align::right);
}

void sectionTitle(Pen& pen, double x, double y, const std::string& title) {
    pen.font(11.5, true).colour(kInk).write(x, y, title);
}

// A label on the left and its value flush right, on one baseline.
void row(Pen& pen, double x, double y, double width, const std::string& label, const std::string& value,
         bool bold = false) {
    pen.font(9.5, bold).colour(kInk);
    // The label is given 68 % of the row, which leaves the rest for the right-aligned value: in a
    // row 200 points wide, 136 for the label and 64 for the value.
    pen.write(x, y, label, Align::left, width * 0.68);
    pen.write(x + width, y, value, Align::right);
}

// ============================================================================
// [SECTION] Page 1
// ============================================================================

void vanPicture(Pen& pen, const BuildSheetContent& content, double y) {
    cairo_t* cr = pen.context();
    const double x = kMargin, w = kSheetVanWidth, h = kSheetVanHeight;
    // The saved state bounds the clip and the scaling below. The clip is needed because a picture
    // scaled to cover the frame can be larger than it in one direction.
    cairo_save(cr);
    cairo_rectangle(cr, x, y, w, h);
    cairo_clip(cr);
    if (content.van && !content.van->empty()) {
        const auto& image = *content.van;
        const int iw = static_cast<int>(image.width), ih = static_cast<int>(image.height);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, iw, ih);
        // Cairo asks for a flush before the pixels are written directly and for mark_dirty
        // afterwards; without the pair it may draw from stale contents.
        cairo_surface_flush(surface);
        unsigned char* pixels = cairo_image_surface_get_data(surface);
        // Cairo chooses the row length in bytes, which may exceed four times the width, so each
        // output row is found by the stride and each input row by the image's own rowBytes.
        const int stride = cairo_image_surface_get_stride(surface);
        for (int row = 0; row < ih; ++row) {
            auto* out = reinterpret_cast<std::uint32_t*>(pixels + static_cast<std::ptrdiff_t>(row) * stride);
            const std::uint8_t* in = image.rgba.data() + static_cast<std::ptrdiff_t>(row) * image.rowBytes();
            for (int col = 0; col < iw; ++col, in += 4) {
                // An RGB24 pixel is a native-endian 32-bit word with red in bits 16 to 23, so it
                // is built by shifts and not byte by byte. Input bytes 0x10, 0x20, 0x30 become
                // 0x00102030; the fourth input byte, alpha, is dropped.
                out[col] = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | std::uint32_t{in[2]};
            }
        }
        cairo_surface_mark_dirty(surface);
        // Cover the frame, keeping the picture's proportions.
        const double scale = std::max(w / iw, h / ih);
        // Centres the scaled picture, so the overflow is cut equally on both sides. A 900 × 600
        // picture in a 300 × 100 frame gets the scale max(1/3, 1/6) = 1/3, is drawn 300 × 200 and
        // starts 50 points above the frame.
        cairo_translate(cr, x + (w - iw * scale) / 2, y + (h - ih * scale) / 2);
        cairo_scale(cr, scale, scale);
        // Set after the translate and scale, because a source is fixed to the transformation in
        // force when it is set. One image pixel is then one unit at the picture's own origin.
        cairo_set_source_surface(cr, surface, 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr), CAIRO_FILTER_BEST);
        cairo_paint(cr);
        // Gives up only this function's reference; the context keeps its own for as long as the
        // surface is its source.
        cairo_surface_destroy(surface);
    } else {
        // Stands in for the picture at the same size, so nothing below it moves. The reason from
        // the renderer is held to the frame's width less 12 points on each side.
        pen.box(x, y, w, h, kBand);
        pen.font(10).colour(kWhite);
        pen.write(x + w / 2, y + h / 2 - 6, "The 3D view could not be rendered here", Align::centre);
        pen.font(8).colour({0.78, 0.84, 0.9});
        pen.write(x + w / 2, y + h / 2 + 10, content.vanProblem, Align::centre, w - 24);
    }
    // Has to come before the caption, which lies 11 points below the frame and would be clipped
    // away, and which is placed in page units, not image units.
    cairo_restore(cr);
    if (content.van) {
        pen.font(7.5).colour(kMuted).write(x, y + h + 11,
                                           "The build from the app's scene camera (the window's renderer)");
    }
}

// Writes the title, the status banner and one line of chips at fixed offsets, the last at y + 35.
// pageOne's spacing below counts on that height.
void appFigures(Pen& pen, const StoreFigures& f, double y) {
    sectionTitle(pen, kMargin, y, "Build figures as the app shows them");
    pen.font(11.5, true).colour(kOrange).write(kMargin, y + 19, f.statusBanner, Align::left, kContentWidth);
    const std::vector<std::string> chips = {
        offGridBadgeText(f.offGridDays),
        fmt::format("{}% F / {}% R", f.frontAxlePercent, f.rearAxlePercent),
        fmt::format("{} W", f.liveSolarWatts),
        f.murphyBedDown ? "Murphy bed down" : "Murphy bed up",
        waterText(f.waterTankGallons),
        wholeAh(f.batteryAh),
        f.solarCloudCover ? "Cloud Deck" : "Clear Sky",
    };
    std::string line;
    // The separator goes before each chip but the first, so the line neither starts nor ends with
    // a dot.
    for (const auto& chip : chips) line += (line.empty() ? "" : "   \u00B7   ") + chip;
    pen.font(9.5).colour(kInk).write(kMargin, y + 35, line, Align::left, kContentWidth);
}

// Draws the build's masses and, under them, its load on each axle. Returns the last baseline,
// which pageOne compares with the ratings column to place the table.
double massColumn(Pen& pen, const BuildSheetFacts& facts, double x, double y, double width) {
    const StoreFigures& f = facts.figures;
    sectionTitle(pen, x, y, "Build mass");
    double baseline = y + 18;
    // Truncated before formatting, since .0f alone would round: 29.7 gallons prints as 29. The
    // mass beside it is the store's own figure and is not derived from the shortened number.
    row(pen, x, baseline, width, fmt::format("Water ({:.0f} gal)", std::trunc(f.waterTankGallons)), kg(f.waterMassKg));
    // `baseline` is advanced inside the call. That is sound only while no other argument of the
    // same call reads it, as the order in which arguments are evaluated is not fixed.
    row(pen, x, baseline += 15, width, fmt::format("Battery ({})", wholeAh(f.batteryAh)), kg(f.batteryMassKg));
    row(pen, x, baseline += 15, width, "Galley and bed", kg(f.galleyAndBedKg));
    pen.rule(x, baseline + 5, x + width, kRule);
    row(pen, x, baseline += 18, width, "Build total", kg(f.totalBuildMassKg), true);

    sectionTitle(pen, x, baseline += 28, "Added load per axle");
    pen.font(8).colour(kMuted).write(x, baseline += 13, "The build alone, by the app's axle split");
    row(pen, x, baseline += 16, width, fmt::format("Front axle ({} %)", f.frontAxlePercent),
        kg(facts.buildPerAxle.frontKg));
    row(pen, x, baseline += 15, width, fmt::format("Rear axle ({} %)", f.rearAxlePercent),
        kg(facts.buildPerAxle.rearKg));
    return baseline;
}

// Lists the van's ratings with the origin of each, then a note while an example is still in use.
// The returned baseline lies one step past the last line drawn.
double ratingsColumn(Pen& pen, const BuildSheetInputs& inputs, double x, double y, double width) {
    sectionTitle(pen, x, y, "The van's ratings");
    double baseline = y + 18;
    for (const auto& info : BuildSheetInputs::all()) {
        // all() also holds the what-ifs, which defaultsNote prints on the second page.
        if (info.group != "vanRatings") continue;
        const InputSource source = inputs.source(info.input);
        pen.font(9.5).colour(kInk);
        // The last 100 points of the row are kept free: the value ends 50 points before the right
        // edge and the source tag ends at the edge.
        pen.write(x, baseline, std::string(info.label), Align::left, width - 100);
        pen.write(x + width - 50, baseline, kg(inputs.value(info.input), 0), Align::right);
        pen.font(8, false, source == InputSource::preset).colour(sourceColour(source));
        pen.write(x + width, baseline, sourceTag(source, true), Align::right);
        baseline += 15;
    }
    if (inputs.usesExampleRatings()) {
        pen.font(8, false, true).colour(kAmber);
        const char* lines[] = {"\"example\": not your van's figures \u2014",
                               "enter your van's door-jamb figures in settings.json",
                               "\"vanRatings\" or as flags (--front-axle-rating-kg \u2026)."};
        baseline += 4;
        for (const char* line : lines) {
            pen.write(x, baseline, line, Align::left, width);
            baseline += 10.5;
        }
    }
    return baseline;
}

// Draws one row for each rating check. `examples` only changes the title, so that margins worked
// out from example ratings are labelled as such. Returns the baseline of the note under the table.
double marginsTable(Pen& pen, const BuildSheetFacts& facts, bool examples, double y) {
    sectionTitle(pen, kMargin, y,
                 examples ? "Margins to the ratings (with example ratings)" : "Margins to the ratings");
    // Right edges of the number columns, then the status column's left edge.
    const double x = kMargin;
    // These edges, the headings and each row's cells are matched by index, so a column added or
    // moved must change in all three and in the loops' count of 7.
    const double ends[] = {x + 128, x + 176, x + 240, x + 292, x + 344, x + 394, x + 446};
    const char* headings[] = {"Curb", "Build", "Crew & gear", "Load", "Rating", "Margin", "Margin %"};
    const double statusX = x + 458;
    double baseline = y + 18;
    pen.font(8, true).colour(kMuted);
    for (int i = 0; i < 7; ++i) pen.write(ends[i], baseline, headings[i], Align::right);
    pen.write(statusX, baseline, "Status");
    pen.rule(x, baseline + 4, x + kContentWidth, kRule);
    for (const RatingCheck& c : facts.checks) {
        baseline += 17;
        // The name may take 82 points; the curb figure right-aligned at 128 has the 46 after it.
        pen.font(9.5, true).colour(kInk).write(x, baseline, ratedLoadName(c.load), Align::left, 82);
        pen.font(9.5).colour(kInk);
        const std::string cells[] = {
            kg(c.curbKg, 0),   kg(c.buildKg, 0),     kg(c.crewAndGearKg, 0),      kg(c.totalKg, 0),
            kg(c.ratingKg, 0), signedKg(c.marginKg), percentText(c.marginPercent)};
        for (int i = 0; i < 7; ++i) {
            // Columns 5 and 6 are the two margins. They turn bold and take the status colour,
            // while the five before them keep the plain font set ahead of the loop.
            if (i >= 5) pen.font(9.5, true).colour(statusColour(c.status));
            pen.write(ends[i], baseline, cells[i], Align::right);
        }
        pen.font(9, true)
            .colour(statusColour(c.status))
            .write(statusX, baseline, statusText(c.status), Align::left, kSheetPageWidth - kMargin - statusX);
    }
    pen.rule(x, baseline + 6, x + kContentWidth, kRule);
    pen.font(7.5).colour(kMuted);
    pen.write(x, baseline + 17,
              "Load = curb weight + the build on that axle by the app's split + crew and gear. "
              "Margin % is of the rating.",
              Align::left, kContentWidth);
    return baseline + 17;
}

// Draws either one green band or one band for each warning, in the order warningLines gave them.
// Returns the bottom of the last band.
double warnings(Pen& pen, const BuildSheetFacts& facts, double y) {
    if (facts.warnings.empty()) {
        pen.box(kMargin, y, kContentWidth, 22, kGreen, 0.10);
        pen.font(10.5, true).colour(kGreen).write(kMargin + 10, y + 15, std::string(kAllRatingsClearLine));
        return y + 22;
    }
    for (const auto& line : facts.warnings) {
        // A warning is plain text without a status, so its colour is read from its wording. A
        // change to the text in warningLines has to keep " over ", with both spaces, as the mark
        // of an exceeded rating.
        const bool over = line.find(" over ") != std::string::npos;
        pen.box(kMargin, y, kContentWidth, 22, over ? kRed : kAmber, 0.10);
        // A solid strip over the left end of the tinted band; the text starts at 12 points to
        // clear it.
        pen.box(kMargin, y, 4, 22, over ? kRed : kAmber);
        pen.font(10.5, true)
            .colour(over ? kRed : kAmber)
            .write(kMargin + 12, y + 15, line, Align::left, kContentWidth - 20);
        // A band of 22 and a gap of 4. The return takes the last gap off again: two warnings
        // advance y by 52 and end at 48, which is 22 + 4 + 22.
        y += 26;
    }
    return y - 4;
}

// Stacks the sections from the top, each placed from the one before. It draws no chart, so it has
// no way to fail and returns true to match pageTwo.
bool pageOne(Pen& pen, const BuildSheetContent& content) {
    const BuildSheetFacts& facts = content.facts;
    header(pen, "Payload and axle margins", content.madeAt);
    vanPicture(pen, content, 72);
    // The 34 points under the picture hold its caption, at 11 points below the frame, and the
    // space before the next title.
    const double figuresY = 72 + kSheetVanHeight + 34;
    appFigures(pen, facts.figures, figuresY);
    const double columnsY = figuresY + 66;
    // Two equal columns with 28 points between them.
    const double columnWidth = (kContentWidth - 28) / 2;
    const double left = massColumn(pen, facts, kMargin, columnsY, columnWidth);
    const double right = ratingsColumn(pen, content.inputs, kMargin + columnWidth + 28, columnsY, columnWidth);
    // The longer column decides where the table starts. The ratings column grows by its note while
    // examples are in use, so neither can be assumed to be the longer.
    const double tableY = std::max(left, right) + 28;
    const double afterTable = marginsTable(pen, facts, content.inputs.usesExampleRatings(), tableY);
    warnings(pen, facts, afterTable + 12);
    footer(pen, 0);
    return true;
}

// ============================================================================
// [SECTION] Page 2
// ============================================================================

constexpr ChartColor kClearColour{226, 124, 16};
constexpr ChartColor kCloudyColour{52, 104, 168};

std::vector<ChartPoint> chartPoints(const std::vector<ChargePoint>& charge) {
    std::vector<ChartPoint> points;
    for (const auto& p : charge) points.push_back({p.day, p.kWh});
    return points;
}

// A round top for the charge axis just above the full battery.
double chargeAxisTop(double storedKWh) {
    const double step = storedKWh > 10 ? 2 : 1;
    // Adds 12 % of headroom and rounds up to a whole step. With 5 kWh, 5.6 rounds up to 6; with 12
    // kWh the step is 2 and 13.44 becomes 14. An empty battery still gets one step, so the axis
    // never has zero height.
    return std::max(step, std::ceil(storedKWh * 1.12 / step) * step);
}

// Spells out the arithmetic behind the charge chart: the shared model as a paragraph, then one
// line for each sky. Returns the last baseline.
double modelLines(Pen& pen, const BuildSheetFacts& facts, double y) {
    const StoreFigures& f = facts.figures;
    pen.font(8.5).colour(kInk);
    // `y` is replaced by what the paragraph returns, so the two sky lines follow the text however
    // many lines it wraps to.
    y = pen.paragraph(kMargin, y,
                      fmt::format("The app's daily model: {} \u00D7 {} V = {:.2f} kWh stored; the van draws {} kWh "
                                  "a day; the roof harvests its watts over {} sun-hours; at least {} kWh of each "
                                  "day comes from the battery.",
                                  wholeAh(f.batteryAh), van::kPackVolts, facts.clearSky.storedKWh(), van::kDailyDrawKWh,
                                  van::kStoreSunHours, van::kMinimumDailyNetKWh),
                      kContentWidth, 12);
    auto line = [&](const char* sky, const DailyEnergyModel& m, Rgb colour, double baseline) {
        pen.font(8.5, true).colour(colour).write(kMargin, baseline, sky);
        pen.font(8.5).colour(kInk).write(
            kMargin + 92, baseline,
            fmt::format("{} W \u00D7 {} h = {:.2f} kWh harvested; {:.2f} kWh a day from the battery; lasts {}",
                        m.solarWatts, m.sunHours, m.harvestKWhPerDay(), m.netKWhPerDay(), daysText(m)),
            Align::left, kContentWidth - 92);
    };
    // Colours here are shares of 1, while the chart's run to 255. The blue matches the chart's
    // cloudy line (52 / 255 is about 0.2) and the orange is a darker form of the clear one, so the
    // text can be paired with the lines.
    line("Clear sky", facts.clearSky, {0.80, 0.42, 0.04}, y + 2);
    line("Cloudy (average)", facts.cloudySky, {0.2, 0.4, 0.66}, y + 16);
    return y + 16;
}

// As the table and the window's badge say it, the cap included.
std::string barLabel(const DailyEnergyModel& model) { return fmt::format("{:.1f}", model.days()); }

// Builds the grouped bars from the what-if cases, with seasons as groups and chemistry with sky as
// series. False, with the reason in `error`, when the chart cannot be drawn.
bool whatIfChart(Pen& pen, const BuildSheetContent& content, double y, double height, std::string& error) {
    const EnergyWhatIfs w = content.inputs.whatIfs();
    BarChart chart;
    chart.title = "What if: off-grid days by season and battery chemistry";
    chart.yLabel = "Off-grid days";
    // The days stop at 14, so an axis to 16 leaves room for the labels over the tallest bars.
    chart.yMax = 16;
    // Must stay in the order in which energyWhatIfs lists the seasons: the values are appended as
    // the cases come, and nothing matches them to a group by name.
    chart.groups = {fmt::format("Winter ({:.1f} sun-h)", w.winterSunHours),
                    fmt::format("Spring/autumn ({:.1f} sun-h)", w.springAutumnSunHours),
                    fmt::format("Summer ({:.1f} sun-h)", w.summerSunHours)};
    chart.series = {
        {fmt::format("LiFePO4 {:.0f} % usable, clear", w.lfpUsable01 * 100), {226, 124, 16}, {}, {}},
        {"LiFePO4, cloudy (average)", {244, 190, 120}, {}, {}},
        {fmt::format("AGM {:.0f} % usable, clear", w.agmUsable01 * 100), {52, 104, 168}, {}, {}},
        {"AGM, cloudy (average)", {150, 182, 222}, {}, {}},
    };
    for (const EnergyWhatIf& c : content.facts.whatIfs) {
        // Each chemistry owns two neighbouring series, clear and then cloudy: 0 and 1 for LiFePO4,
        // 2 and 3 for AGM. The spring/autumn AGM case, for example, adds the second value of
        // series 2 and of series 3.
        const std::size_t first = c.chemistry == Chemistry::lithiumIronPhosphate ? 0 : 2;
        chart.series[first].values.push_back(c.clear.days());
        chart.series[first].labels.push_back(barLabel(c.clear));
        chart.series[first + 1].values.push_back(c.cloudy.days());
        chart.series[first + 1].labels.push_back(barLabel(c.cloudy));
    }
    return drawBarChart(pen.context(), {kMargin, y, kContentWidth, height}, chart, error);
}

// Prints the same days as the bars, one row for each season. Returns the position of the closing
// rule.
double whatIfTable(Pen& pen, const BuildSheetContent& content, double y) {
    const double x = kMargin;
    const double ends[] = {x + 190, x + 270, x + 350, x + 430, x + kContentWidth};
    const char* headings[] = {"LiFePO4 clear", "LiFePO4 cloudy", "AGM clear", "AGM cloudy"};
    pen.font(8, true).colour(kMuted);
    pen.write(x, y, "Season (sun-hours)");
    for (int i = 0; i < 4; ++i) pen.write(ends[i + 1], y, headings[i], Align::right);
    pen.rule(x, y + 4, x + kContentWidth, kRule);
    const auto& cases = content.facts.whatIfs;
    double baseline = y;
    // Takes the cases in pairs, LiFePO4 first and AGM second for one season, so it depends on the
    // order energyWhatIfs gives. Testing i + 1 keeps the second of the pair in range and lets an
    // empty list through without a row.
    for (std::size_t i = 0; i + 1 < cases.size(); i += 2) {
        baseline += 15;
        pen.font(9, true).colour(kInk);
        pen.write(x, baseline, fmt::format("{} ({:.1f} h)", seasonName(cases[i].season), cases[i].clear.sunHours));
        pen.font(9).colour(kInk);
        const DailyEnergyModel* models[] = {&cases[i].clear, &cases[i].cloudy, &cases[i + 1].clear,
                                            &cases[i + 1].cloudy};
        for (int m = 0; m < 4; ++m) pen.write(ends[m + 1], baseline, daysText(*models[m]), Align::right);
    }
    pen.rule(x, baseline + 6, x + kContentWidth, kRule);
    return baseline + 6;
}

double waterSection(Pen& pen, const BuildSheetContent& content, double y) {
    const StoreFigures& f = content.facts.figures;
    const double perDay = content.inputs.value(SheetInput::waterUseGallonsPerDay);
    sectionTitle(pen, kMargin, y, "Fresh water");
    pen.font(10).colour(kInk);
    pen.write(kMargin, y + 17,
              fmt::format("{:.0f} gal ({:.0f} L) lasts {:.1f} days at {:.1f} gal ({:.1f} L) a day", f.waterTankGallons,
                          f.waterMassKg, content.facts.freshWaterDays, perDay, perDay * van::kWaterKgPerGallon),
              Align::left, kContentWidth);
    return y + 17;
}

// Lists the what-if values in use with the origin of each, so a printed sheet shows which
// assumptions its bars and table rest on.
void defaultsNote(Pen& pen, const BuildSheetInputs& inputs, double y) {
    std::string note = "What-ifs the app does not model, each a setting (settings.json \"buildSheet\" or a flag): ";
    bool first = true;
    for (const auto& info : BuildSheetInputs::all()) {
        if (info.group != "buildSheet") continue;
        const double v = inputs.value(info.input);
        // The two usable shares are stored from 0 to 1 and printed as percentages, 0.8 as "80 %";
        // the other figures print to a tenth.
        const std::string value = info.input == SheetInput::lfpUsable01 || info.input == SheetInput::agmUsable01
                                      ? fmt::format("{:.0f} %", v * 100)
                                      : fmt::format("{:.1f}", v);
        note += fmt::format("{}{} {} ({})", first ? "" : "; ", info.label, value,
                            sourceTag(inputs.source(info.input), false));
        first = false;
    }
    note += fmt::format(". The app's own figures count {} sun-hours and the whole battery bank.", van::kStoreSunHours);
    pen.font(7.5).colour(kMuted);
    pen.paragraph(kMargin, y, note, kContentWidth, 9.5);
}

// Draws the charge chart, the what-ifs and the water from top to bottom. Most positions come from
// what the section before returned, so a longer paragraph pushes down what follows.
bool pageTwo(Pen& pen, const BuildSheetContent& content, std::string& error) {
    const BuildSheetFacts& facts = content.facts;
    header(pen, "Energy and water", content.madeAt);

    LineChart charge;
    charge.title = fmt::format("Battery charge over {} days (the app's daily model)", van::kHorizonDays);
    charge.xLabel = "Day";
    charge.yLabel = "Charge (kWh)";
    charge.xMax = DailyEnergyModel::kHorizonDays;
    charge.xTick = 1;
    // Scaled by the stored energy, where the charge starts, so the line begins below the top of
    // the chart.
    charge.yMax = chargeAxisTop(facts.clearSky.storedKWh());
    charge.lines = {
        {fmt::format("Clear sky, {} W: {}", facts.clearSky.solarWatts, daysText(facts.clearSky)),
         chartPoints(facts.clearSkyCharge), kClearColour, false},
        {fmt::format("Cloudy (average), {} W: {}", facts.cloudySky.solarWatts, daysText(facts.cloudySky)),
         chartPoints(facts.cloudySkyCharge), kCloudyColour, true},
    };
    const double chartY = 74;
    const double chartHeight = 240;
    // A chart that cannot be drawn ends the page at once: the caller gets false with the reason in
    // `error`, and the rest of the page stays undrawn.
    if (!drawLineChart(pen.context(), {kMargin, chartY, kContentWidth, chartHeight}, charge, error)) return false;
    const double afterLines = modelLines(pen, facts, chartY + chartHeight + 12);

    const double barsY = afterLines + 18;
    const double barsHeight = 236;
    if (!whatIfChart(pen, content, barsY, barsHeight, error)) return false;
    const double afterTable = whatIfTable(pen, content, barsY + barsHeight + 14);
    pen.font(7.5).colour(kMuted).write(kMargin, afterTable + 11,
                                       "Days as the app counts them (14.0 at most), with the season's "
                                       "sun-hours and the chemistry's usable share of the bank.",
                                       Align::left, kContentWidth);
    // Continues in the small muted font set for the sentence above. The text explains equal rows:
    // once the harvest covers the draw, the daily floor sets the days, and more sun-hours no
    // longer change them.
    pen.write(kMargin, afterTable + 21,
              fmt::format("Where the roof covers the day's draw the app still takes {} kWh a day from the battery, so "
                          "sunnier seasons can come out alike.",
                          van::kMinimumDailyNetKWh),
              Align::left, kContentWidth);
    // The second note line sits 21 points below the table, which leaves 23 before the water title.
    const double afterWater = waterSection(pen, content, afterTable + 44);
    defaultsNote(pen, content.inputs, afterWater + 22);
    footer(pen, 1);
    return true;
}

}  // namespace

// Draws one page in points from the top-left of `cr`. Page 0 is the payload page and any other
// number gives the energy page. Only the energy page can fail, and the context's state is restored
// in that case too.
bool drawBuildSheetPage(cairo_t* cr, int page, const BuildSheetContent& content, std::string& error) {
    cairo_save(cr);
    // Paints the whole page white first, as a fresh image surface with alpha starts out
    // transparent and the sections draw only their own parts.
    cairo_set_source_rgb(cr, 1, 1, 1);
    cairo_rectangle(cr, 0, 0, kSheetPageWidth, kSheetPageHeight);
    cairo_fill(cr);
    Pen pen(cr);
    const bool drawn = page == 0 ? pageOne(pen, content) : pageTwo(pen, content, error);
    cairo_restore(cr);
    return drawn;
}

}  // namespace trailwick
