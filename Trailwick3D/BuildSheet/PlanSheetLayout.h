#pragma once
// What the plan sheet's pages share: the header band and footer, section
// titles, and tables whose columns line up. For the page files only.

#include <string>
#include <vector>

#include "Trailwick3D/BuildSheet/BuildSheetPage.h"
#include "Trailwick3D/BuildSheet/PlanSheetPages.h"
#include "Trailwick3D/BuildSheet/SheetPen.h"

namespace trailwick::plan_sheet {

using sheet::Align;
using sheet::Pen;
using sheet::Rgb;

inline constexpr double kMargin = 36;
inline constexpr double kContentWidth = kSheetPageWidth - 2 * kMargin;
inline constexpr double kTop = 84;  // the first baseline under the header
inline constexpr double kRowHeight = 12.5;

void header(Pen& pen, const PlanSheetContent& content, const std::string& subtitle);
void footer(Pen& pen, std::size_t page, std::size_t pageCount);
/// Writes the title at baseline y; returns the baseline for what follows.
double sectionTitle(Pen& pen, double y, const std::string& title);
/// A line of text at y in the muted colour (or `colour`); returns the next baseline.
double note(Pen& pen, double y, const std::string& text, Rgb colour = sheet::kMuted, double size = 8.5);

struct Column {
    std::string heading;
    double right = 0;  // the column's right edge (its left for a left-aligned one)
    Align align = Align::right;
};

struct TableRow {
    std::vector<std::string> cells;
    bool bold = false;
    Rgb colour = sheet::kInk;
    bool shaded = false;  // highlighted (the worst case)
};

/// Draws the headings at y and the rows under them; returns the baseline
/// after the last row.
double table(Pen& pen, double y, const std::vector<Column>& columns, const std::vector<TableRow>& rows);

/// The number forms the sheet shares with the report.
std::string kg(double value);
std::string statusWord(plan::LimitStatus status);
Rgb statusColour(plan::LimitStatus status);

// The pages beyond the floor plan, each in its own file.
void partsPage(Pen& pen, const PlanSheetContent& content, const PlanPage& page);
void loadsPage(Pen& pen, const PlanSheetContent& content);
bool energyPage(Pen& pen, const PlanSheetContent& content, std::string& error);
void checksPage(Pen& pen, const PlanSheetContent& content, const PlanPage& page);
void wiringPage(Pen& pen, const PlanSheetContent& content, const PlanPage& page);
void materialsPage(Pen& pen, const PlanSheetContent& content, const PlanPage& page);

/// The placement and wiring checks' lines, worst first.
std::vector<std::string> checkLines(const PlanSheetContent& content);

}  // namespace trailwick::plan_sheet
