// The plan's sheet and bill of materials as a reader and a spreadsheet see
// them: pdfinfo's pages, pdftotext's words against `--report --json` of the
// same plan, the floor plan rendered by pdftoppm with each part's outline
// where the scale puts it, and the CSV read back field by field.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <nlohmann/json.hpp>
#include <sstream>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "../Plan/PlanTestSupport.h"
#include "Platform/Image/PngFile.h"
#include "Trailwick3D/BuildSheet/PlanFloorPlan.h"
#include "Trailwick3D/BuildSheet/PlanSheetPages.h"
#include "Trailwick3D/BuildSheet/PlanSheetTables.h"
#include "Trailwick3D/Plan/PlanFigurePass.h"
#include "Trailwick3D/Plan/PlanFile.h"

using namespace plan_test;
using trailwick::FloorPlanLayout;
using trailwick::floorPlanLayout;
using trailwick::kFloorPlanPartOutline;
using trailwick::planSheetFloorArea;

namespace {

// ---- the plan: a few parts far apart, with a tank, a bank, a load, a panel

PartSpec box(std::string id, std::string name, double kg, Vec3 size, double price) {
    // Fields not set here keep PartSpec's defaults; sheetPlan then adds the fluid, power or zone
    // fields that give a part its role.
    PartSpec s;
    s.id = std::move(id);
    s.name = std::move(name);
    s.dryMassKg = kg;
    s.sizeM = size;
    s.price = price;
    return s;
}

// Six part kinds in seven placements, since the crate is placed twice. Three names are awkward on
// purpose for the CSV test: one has a comma and quotes, one starts with an equals sign, one has a
// letter outside ASCII. Changing a mass, a price or a placement here also changes figures written
// out in the bill of materials test.
BuildPlan sheetPlan() {
    BuildPlan plan;
    plan.profile = shippedProfile(std::string(kDefaultProfileId));
    PartSpec galley = box("own-galley", "Galley, \"left\" side", 60, {0.6, 0.5, 0.9}, 1000.5);
    PartSpec tank = box("own-tank", "=Water tank", 8, {0.6, 0.5, 0.5}, 200);
    tank.fluid = FluidKind::freshWater;
    // 100 L at 1.0 kg a litre, filled to 1, is 100 kg of water; with the 8 kg dry mass the bill of
    // materials must show 108.00.
    tank.fluidCapacityL = 100;
    tank.fluidDensityKgPerL = 1.0;
    tank.fillLevel01 = 1;
    PartSpec bank = box("own-bank", "Bänk LiFePO4", 4, {0.5, 0.4, 0.3}, 900);
    bank.power = PowerRole::battery;
    bank.capacityAh = 200;
    // 200 Ah at 11 kg per 100 Ah adds 22 kg to the 4 kg dry mass, which is the 26.00 expected in
    // the CSV.
    bank.massPer100AhKg = 11;
    bank.nominalV = 12.8;
    bank.chemistry = BatteryChemistry::lithiumIronPhosphate;
    PartSpec fridge = box("own-fridge", "Fridge", 20, {0.5, 0.5, 0.8}, 700);
    fridge.power = PowerRole::load;
    // 100 W for 24 h at a duty cycle of 0.6 is 1440 Wh a day, more than seven full hours of the
    // 200 W panel. The first test relies on this draw leaving all three seasons uncovered.
    fridge.drawW = 100;
    fridge.hoursPerDay = 24;
    fridge.dutyCycle01 = 0.6;
    PartSpec crate = box("own-crate", "Crate", 10, {0.3, 0.3, 0.3}, 25.25);
    PartSpec panel = box("own-panel", "Roof panel", 12, {0.5, 1.0, 0.04}, 300);
    panel.zone = Zone::roof;
    panel.power = PowerRole::panel;
    panel.peakW = 200;
    plan.ownParts = {galley, tank, bank, fridge, crate, panel};
    // Each placed part holds its own copy of the spec beside the id, so changing a spec after this
    // call does not reach the parts already placed.
    auto place = [&](const PartSpec& spec, Vec3 at) {
        PlacedPart p;
        p.partId = spec.id;
        p.spec = spec;
        p.positionM = at;
        plan.parts.push_back(p);
    };
    // For the parts inside the van z is half the height, as 0.45 for the 0.9 m galley. The
    // footprints keep apart, because the floor plan test looks for bare paper just outside the
    // edges.
    place(galley, {2.3, -0.5, 0.45});
    place(tank, {3.6, 0.4, 0.25});
    place(bank, {5.0, -0.5, 0.15});
    place(fridge, {5.2, 0.45, 0.4});
    place(crate, {1.75, 0.1, 0.15});
    place(crate, {4.2, -0.6, 0.15});
    place(panel, {1.25, 0, 2.1});
    return plan;
}

// ---- running the program and the PDF tools

struct ProgramRun {
    // Stays -1 when the command could not be started or did not exit normally, so it never passes
    // for an expected code.
    int exitCode = -1;
    std::string out;
};

// Returns the output whatever the exit code is, so callers have to check the code themselves. Only
// standard output is captured; a command that wants its errors kept must redirect them.
ProgramRun shell(const std::string& command) {
    ProgramRun run;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return run;
    std::array<char, 4096> buffer;
    while (std::size_t n = std::fread(buffer.data(), 1, buffer.size(), pipe.get())) run.out.append(buffer.data(), n);
    // release() takes the pipe from the unique_ptr so that it is closed once, here, where the
    // status can be read. The pointer's deleter covers a way out by exception before this point.
    const int status = pclose(pipe.release());
    run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return run;
}

// Single quotes keep spaces and shell characters in a path literal; the path itself must not
// contain a single quote.
std::string quoted(const std::filesystem::path& p) { return "'" + p.string() + "'"; }

// Runs the built program as a user would, on a plan saved to a temporary folder. The tests keep
// plan_ in memory as well, to compare the files with what went in.
class PlanSheet : public ::testing::Test {
 protected:
    void SetUp() override {
        plan_ = sheetPlan();
        std::string error;
        // A failed save is fatal in SetUp, so the test body does not run against a plan file that
        // is not there.
        ASSERT_TRUE(PlanFile::save(planFile(), plan_, shippedCatalog(), error)) << error;
    }
    std::filesystem::path planFile() const { return home_.path() / "van.plan.json"; }
    ProgramRun trailwick3d(const std::string& args) const {
        // Both XDG folders point into the temporary folder, which keeps the settings and data of
        // whoever runs the tests out of the result. Errors go to a file, so standard output stays
        // clean enough to parse as JSON.
        const std::string env = "XDG_CONFIG_HOME=" + quoted(home_.path()) + " XDG_DATA_HOME=" + quoted(home_.path());
        return shell(env + " '" ORVANE_BINARY_DIR "/bin/trailwick3d' " + args + " 2>" +
                     quoted(home_.path() / "stderr"));
    }
    // Each run overwrites the file, so this is the text of the latest trailwick3d call only.
    std::string stderrText() const {
        std::ifstream in(home_.path() / "stderr");
        std::ostringstream s;
        s << in.rdbuf();
        return s.str();
    }
    nlohmann::json report() const {
        const ProgramRun run = trailwick3d("--plan " + quoted(planFile()) + " --report --json");
        // Exit code 3 is accepted too, as the report is still read then. This is EXPECT because
        // ASSERT cannot be used in a function that returns a value; if the output is not JSON,
        // parse throws and the test fails there.
        EXPECT_TRUE(run.exitCode == 0 || run.exitCode == 3) << stderrText();
        return nlohmann::json::parse(run.out);
    }
    std::filesystem::path sheet() const {
        const auto pdf = home_.path() / "sheet.pdf";
        const ProgramRun run = trailwick3d("--build-sheet " + quoted(pdf) + " --plan " + quoted(planFile()));
        EXPECT_EQ(run.exitCode, 0) << stderrText();
        return pdf;
    }

    TemporaryFolder home_;
    BuildPlan plan_;
};

std::string tenth(double v) { return fmt::format("{:.1f}", v); }

// Turns the report's stage names into the sheet's wording. Any name other than the first two comes
// out as "the end".
const char* stageWords(const std::string& raw) {
    return raw == "departure" ? "departure" : raw == "midTrip" ? "mid-trip" : "the end";
}

// ---- a small RFC 4180 reader: the fields of each record

std::vector<std::vector<std::string>> readCsv(const std::string& text) {
    // Starts with one open record, and every CRLF outside quotes closes it and opens the next.
    std::vector<std::vector<std::string>> records(1);
    std::string field;
    // inQuotes says whether commas and line ends are plain text now; quotedField remembers that
    // this field has already had its quotes, so an empty quoted field is not opened a second time.
    bool inQuotes = false, quotedField = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (inQuotes) {
            // A doubled quote inside quotes stands for one, and the extra ++i skips its second
            // half. This must be tested before the closing quote, or the name with "left" in it
            // would end at its first inner quote.
            if (c == '"' && i + 1 < text.size() && text[i + 1] == '"') {
                field += '"';
                ++i;
            } else if (c == '"') {
                inQuotes = false;
            } else {
                field += c;
            }
        } else if (c == '"' && field.empty() && !quotedField) {
            inQuotes = quotedField = true;
        } else if (c == ',') {
            records.back().push_back(field);
            field.clear();
            // Only CRLF ends a record. A bare newline falls through to the field's text, so a file
            // written with those would fail the record count.
            quotedField = false;
        } else if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
            records.back().push_back(field);
            field.clear();
            quotedField = false;
            records.emplace_back();
            ++i;
        } else {
            field += c;
        }
    }
    // The CRLF after the last row has opened a record that gets no fields. Dropping it makes
    // records.back() the total row.
    if (records.back().empty() && field.empty()) records.pop_back();
    return records;
}

}  // namespace

TEST_F(PlanSheet, TheReaderFindsEveryPartTheAxleLoadsTheWorstCaseAndTheDaysTheReportGives) {
    const nlohmann::json json = report();
    const auto pdf = sheet();
    const ProgramRun info = shell("pdfinfo " + quoted(pdf));
    ASSERT_EQ(info.exitCode, 0);
    EXPECT_NE(info.out.find("Title:           Trailwick 3D build plan"), std::string::npos) << info.out;
    EXPECT_NE(info.out.find("Page size:       595.276 x 841.89 pts (A4)"), std::string::npos) << info.out;
    // Floor plan, parts, loads, energy, checks, wiring, materials: one page each for a plan this size.
    EXPECT_NE(info.out.find("Pages:           7"), std::string::npos) << info.out;

    const ProgramRun text = shell("pdftotext -layout " + quoted(pdf) + " -");
    ASSERT_EQ(text.exitCode, 0);
    const std::string& t = text.out;
    // The names must come through with their quotes, equals sign and accented letter intact.
    for (const PlacedPart& p : plan_.parts) EXPECT_NE(t.find(p.spec.name), std::string::npos) << p.spec.name;

    for (const char* axle : {"front", "rear"}) {
        const auto& rated = json["axles"][axle]["rated"];
        EXPECT_NE(t.find(tenth(rated["loadKg"].get<double>())), std::string::npos) << axle;
        EXPECT_NE(t.find(tenth(rated["marginKg"].get<double>())), std::string::npos) << axle;
    }
    const auto& scenarios = json["scenarios"];
    auto stageIndex = [&](const std::string& raw) {
        for (std::size_t i = 0; i < scenarios.size(); ++i)
            if (scenarios[i]["stage"] == raw) return i;
        // The explicit type matters: both returns must deduce to size_t or the lambda does not
        // compile. An unknown stage falls back to the first scenario.
        return std::size_t{0};
    };
    // The two axles can be at their worst at different stages, so each load is looked up in its
    // own scenario.
    const std::string front = json["worstScenario"]["front"], rear = json["worstScenario"]["rear"];
    const std::string worst =
        fmt::format("Worst case: front axle {} kg at {}, rear axle {} kg at {}",
                    tenth(scenarios[stageIndex(front)]["frontKg"].get<double>()), stageWords(front),
                    tenth(scenarios[stageIndex(rear)]["rearKg"].get<double>()), stageWords(rear));
    EXPECT_NE(t.find(worst), std::string::npos) << worst << "\n" << t;
    EXPECT_NE(t.find(fmt::format("Hard braking at 0.8 g: {} kg", tenth(json["braking"]["shiftKg"].get<double>()))),
              std::string::npos);

    int seasonsWithDays = 0;
    for (const auto& season : json["energy"]["seasons"]) {
        // A covered season is not checked for a day count. The counter makes sure the loop did not
        // pass simply by skipping them all.
        if (season["covered"].get<bool>()) continue;
        ++seasonsWithDays;
        const std::string days = fmt::format("{:.1f} days", season["autonomyDays"].get<double>());
        EXPECT_NE(t.find(days), std::string::npos) << days;
    }
    EXPECT_EQ(seasonsWithDays, 3) << "the plan's bank should carry every season for a while";
    EXPECT_NE(t.find(fmt::format("Storage: {:.0f} Wh, {:.0f} Wh usable", json["energy"]["storageWh"].get<double>(),
                                 json["energy"]["usableWh"].get<double>())),
              std::string::npos);
    EXPECT_NE(t.find("Every placement check passes"), std::string::npos) << stderrText();
}

TEST_F(PlanSheet, EachPartsOutlineIsWhereTheScalePutsItOnTheFloorPlan) {
    const auto pdf = sheet();
    // Must agree with the -r 144 given to pdftoppm below; a PDF point is 1/72 inch, so 144 / 72
    // gives 2 pixels.
    constexpr int dpi = 144;  // 2 pixels a point
    ASSERT_EQ(shell("pdftoppm -png -r 144 -f 1 -l 1 -singlefile " + quoted(pdf) + " " +
                    quoted(home_.path() / "floor"))
                  .exitCode,
              0);
    const auto image = orvane::platform::readPng(home_.path() / "floor.png");
    ASSERT_TRUE(image);
    const double px = dpi / 72.0;
    // The tolerance is a straight-line distance in RGB on the 0 to 255 scale, which lets softened
    // line edges count. At 60, a pixel off by 20 in each channel (34.6) matches and one off by 40
    // (69.3) does not.
    auto near = [&](double xPt, double yPt, double tolerance) {
        // Any pixel within 2 px of the point in the outline's colour.
        const long cx = std::lround(xPt * px), cy = std::lround(yPt * px);
        for (long y = cy - 2; y <= cy + 2; ++y) {
            for (long x = cx - 2; x <= cx + 2; ++x) {
                // Pixels beyond the picture are skipped, so a point off the page counts as having
                // no outline.
                if (x < 0 || y < 0 || x >= image->width || y >= image->height) continue;
                const std::uint8_t* p = &image->rgba[static_cast<std::size_t>(y * image->rowBytes() + x * 4)];
                double d = 0;
                for (int c = 0; c < 3; ++c) d += std::pow(p[c] - kFloorPlanPartOutline[c] * 255, 2);
                if (std::sqrt(d) < tolerance) return true;
            }
        }
        return false;
    };
    const FloorPlanLayout layout = floorPlanLayout(plan_, planSheetFloorArea());
    // Also keeps the probes below apart: above 50 points a metre the smallest part, the 0.3 m
    // crate, is over 15 points wide, so 5 points inside one edge is well clear of the opposite
    // one.
    ASSERT_GT(layout.pointsPerMetre, 50) << "the van should fill the page's width";
    for (const PlacedPart& p : plan_.parts) {
        if (p.spec.zone == Zone::roof) continue;  // dashed
        const Box3 b = p.boxM();
        const double left = layout.pageX(b.min.x), right = layout.pageX(b.max.x);
        // Page y grows downwards while the van's y grows up the page, so the box's largest y is
        // its top edge.
        const double top = layout.pageY(b.max.y), bottom = layout.pageY(b.min.y);
        // Quarter points stay away from the corners, where a neighbouring edge could answer for a
        // missing one.
        for (double f : {0.25, 0.75}) {
            const double x = left + (right - left) * f, y = top + (bottom - top) * f;
            EXPECT_TRUE(near(left, y, 60)) << p.spec.name << " left edge";
            EXPECT_TRUE(near(right, y, 60)) << p.spec.name << " right edge";
            EXPECT_TRUE(near(x, top, 60)) << p.spec.name << " top edge";
            EXPECT_TRUE(near(x, bottom, 60)) << p.spec.name << " bottom edge";
            // A few points off the edge, inside and out, are not outline.
            EXPECT_FALSE(near(left - 5, y, 60)) << p.spec.name << " outside its left edge";
            EXPECT_FALSE(near(right + 5, y, 60)) << p.spec.name << " outside its right edge";
            EXPECT_FALSE(near(x, top + 5, 60)) << p.spec.name << " inside its top edge";
        }
    }
}

TEST_F(PlanSheet, TheBillOfMaterialsReadsBackWithItsCountsAndTotals) {
    const nlohmann::json json = report();
    const auto csv = home_.path() / "bom.csv";
    ASSERT_EQ(trailwick3d("--plan " + quoted(planFile()) + " --bom " + quoted(csv)).exitCode, 0) << stderrText();
    std::ifstream in(csv, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    const std::string text = s.str();
    // Fatal, because the next line cuts these three bytes off and would otherwise remove part of
    // the heading.
    ASSERT_EQ(text.substr(0, 3), "\xEF\xBB\xBF") << "spreadsheets look for the byte-order mark";
    const auto records = readCsv(text.substr(3));
    ASSERT_EQ(records.size(), 1u + 6u + 1u);  // heading, six kinds of part (two crates on one row), total
    // Seven fields in every record is what makes the fixed indices below valid, and it also shows
    // that the comma inside the galley's name did not split its row.
    for (const auto& r : records) ASSERT_EQ(r.size(), 7u);
    EXPECT_EQ(records[0][5], "Unit price (USD)");

    // Expected cells, found by name so that row order does not matter. The tank's name gains a
    // leading apostrophe in the CSV, so a spreadsheet shows it as text and does not calculate it.
    const struct {
        const char* name;
        std::string csvName;
        std::string count;
        std::string unitKg;
    } rows[] = {
        {"a name with a comma and quotes", "Galley, \"left\" side", "1", "60.00"},
        {"a name a spreadsheet would take for a formula", "'=Water tank", "1", "108.00"},
        {"UTF-8 and a bank's cells", "Bänk LiFePO4", "1", "26.00"},
        {"alike parts on one row", "Crate", "2", "10.00"},
    };
    for (const auto& row : rows) {
        bool found = false;
        for (const auto& r : records) {
            if (r[1] != row.csvName) continue;
            found = true;
            EXPECT_EQ(r[2], row.count) << row.name;
            EXPECT_EQ(r[3], row.unitKg) << row.name;
        }
        EXPECT_TRUE(found) << row.name;
    }
    const auto& total = records.back();
    EXPECT_EQ(total[1], "Total");
    EXPECT_EQ(total[2], "7");
    // The parts come to 60 + 108 + 26 + 20 + 2 × 10 + 12 = 246 kg; the crates' row must count both
    // in its total mass.
    EXPECT_EQ(total[4], fmt::format("{:.2f}", json["mass"]["partsKg"].get<double>()));
    EXPECT_EQ(total[6], "3151.00");  // 1000.50 + 200 + 900 + 700 + 2 × 25.25 + 300
    double mass = 0;
    // Leaves out the heading and the total row, so the printed rows are summed independently of
    // the printed total.
    for (std::size_t i = 1; i + 1 < records.size(); ++i) mass += std::stod(records[i][4]);
    EXPECT_NEAR(mass, json["mass"]["partsKg"].get<double>(), 0.01);
}

// A command line that is wrong in itself gives exit code 2; a destination that cannot be written
// gives 1.
TEST_F(PlanSheet, BadCombinationsAreRefusedAndNothingIsWritten) {
    const auto csv = home_.path() / "bom.csv";
    const struct {
        const char* name;
        std::string args;
        int exitCode;
    } cases[] = {
        {"--bom without a plan", "--bom " + quoted(csv), 2},
        {"--bom not a .csv", "--plan " + quoted(planFile()) + " --bom " + quoted(home_.path() / "bom.txt"), 2},
        {"--bom into a folder that is not there",
         "--plan " + quoted(planFile()) + " --bom " + quoted(home_.path() / "missing/bom.csv"), 1},
        {"a sheet into a folder", "--plan " + quoted(planFile()) + " --build-sheet " + quoted(home_.path() / "d.pdf") +
                                      " --bom " + quoted(csv),
         1},
    };
    // A folder with the sheet's name makes the last case fail although its CSV path is good, which
    // shows that one bad output holds back the other.
    std::filesystem::create_directory(home_.path() / "d.pdf");
    for (const auto& c : cases) {
        EXPECT_EQ(trailwick3d(c.args).exitCode, c.exitCode) << c.name << ": " << stderrText();
        EXPECT_FALSE(std::filesystem::exists(csv)) << c.name;
    }
}

TEST_F(PlanSheet, TheWiringPageGivesEachCircuitAndTheMainFuseTheReportGives) {
    // The default plan: a bank, a fuse box, panels on a controller.
    const auto file = home_.path() / "default.plan.json";
    // Uses a fresh default plan, since the fixture's own plan has no fuse box.
    ASSERT_EQ(trailwick3d("--new-plan " + quoted(file)).exitCode, 0) << stderrText();
    const ProgramRun report = trailwick3d("--plan " + quoted(file) + " --report --json");
    const nlohmann::json json = nlohmann::json::parse(report.out);
    const auto pdf = home_.path() / "default.pdf";
    ASSERT_EQ(trailwick3d("--build-sheet " + quoted(pdf) + " --plan " + quoted(file)).exitCode, 0) << stderrText();
    const ProgramRun text = shell("pdftotext -layout " + quoted(pdf) + " -");
    const std::string& t = text.out;
    const auto& wiring = json["wiring"];
    // Guards the loop below, which would pass without checking anything if the report listed no
    // circuits.
    ASSERT_GT(wiring["circuits"].size(), 3u);
    EXPECT_NE(t.find(fmt::format("main fuse {:g} A", wiring["mainFuseA"].get<double>())), std::string::npos);
    for (const auto& c : wiring["circuits"]) {
        // The feeder's fuse is the main fuse, checked above in its own wording. The run count
        // further down still includes it.
        if (c["kind"] == "mainFeeder") continue;
        // Its branch in the diagram: fuse, wire and length.
        const std::string branch = fmt::format("{:g} A \u00B7 {} \u00B7 {:.1f} m", c["fuseA"].get<double>(),
                                               c["size"].get<std::string>(), c["lengthM"].get<double>());
        EXPECT_NE(t.find(branch), std::string::npos) << branch;
    }
    EXPECT_NE(t.find(fmt::format("{} runs, {:.2f} kg of copper", wiring["circuits"].size(),
                                 wiring["copperKg"].get<double>())),
              std::string::npos);
}

TEST(PlanPartsTable, TheRowsSharesWithTheFixingsAndTheCopperAddUpToTheAxlesAddedLoads) {
    // The crew member is a copy of the galley, 60 kg and all, with only its category and position
    // changed. It puts a part in the list that gets no fixings allowance, so a share worked from
    // the whole mass would show up in the sums.
    const struct {
        const char* name;
        BuildPlan plan;
    } cases[] = {
        {"own parts, 5 % fixings, crew without", [] {
             BuildPlan p = sheetPlan();
             p.settings.fixingsAllowance01 = 0.05;
             PlacedPart crew = p.parts.front();
             crew.spec.category = PartCategory::crew;
             crew.positionM = {1.2, -0.4, 0.5};
             p.parts.push_back(crew);
             return p;
         }()},
        {"the default plan with its circuits", defaultPlan()},
    };
    std::string error;
    // Loaded once outside the loop, because each pass is given only a pointer to the tables and
    // they must outlive it.
    const auto tables = sourceResources().loadWireTables(error);
    ASSERT_TRUE(tables) << error;
    for (const auto& c : cases) {
        // A new pass for each plan, so that nothing computed for the first case can carry over
        // into the second.
        PlanFigurePass pass;
        pass.setWireTables(&*tables);
        const PlanFigures& fig = pass.compute(c.plan);
        const trailwick::PlanPartsTable table = trailwick::planPartsTable(c.plan, fig);
        // One row for each placed part, unlike the bill of materials: the two crates are two rows
        // here, as each loads the axles from its own position.
        ASSERT_EQ(table.rows.size(), c.plan.parts.size()) << c.name;
        // Fixings and copper have no rows of their own, so the sums start with them; without them
        // the rows would fall short of the axles' added loads.
        double front = table.fixings.frontKg + table.wiring.frontKg, rear = table.fixings.rearKg + table.wiring.rearKg;
        double listed = 0;
        for (const auto& row : table.rows) {
            front += row.frontKg;
            rear += row.rearKg;
            listed += row.massKg;
            // Dry mass equals the listed mass for a part with no contents and is below it for one
            // like the full tank, 8 kg against 108.
            EXPECT_LE(row.dryKg, row.massKg) << c.name << ": " << row.name;
        }
        EXPECT_NEAR(listed, fig.partsKg, 1e-9) << c.name;
        EXPECT_NEAR(front, fig.front.addedKg, 1e-9) << c.name;
        EXPECT_NEAR(rear, fig.rear.addedKg, 1e-9) << c.name;
        EXPECT_NEAR(table.fixings.frontKg + table.fixings.rearKg, fig.fixingsKg, 1e-9) << c.name;
    }
}
