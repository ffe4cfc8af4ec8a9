/*
 * Draws the parts that the plan sheet's pages have in common and turns figures into their shared
 * wording and colours. Positions are in points from the top of the page, and y is a text baseline.
 * sectionTitle, note and table each return the baseline for whatever follows, so a page is built
 * by passing y along. The pen keeps its last font and colour between calls, so code that writes
 * directly sets its own first.
 */
#include "Trailwick3D/BuildSheet/PlanSheetLayout.h"

#include <fmt/format.h>

#include "Trailwick3D/Plan/PositionedJson.h"

namespace trailwick::plan_sheet {

using namespace sheet;

void header(Pen& pen, const PlanSheetContent& content, const std::string& subtitle) {
    pen.box(0, 0, kSheetPageWidth, 60, kBand);
    pen.font(19, true).colour(kWhite).write(kMargin, 30, "Trailwick 3D \u2014 Build plan");
    pen.font(10).colour({0.78, 0.84, 0.9}).write(kMargin, 47, subtitle);
    // The pale colour set for the subtitle carries over to both right-hand texts. The van's name
    // is given 260 points, so that a long one does not run into the title side.
    pen.font(8.5).write(kSheetPageWidth - kMargin, 30, "Made " + content.madeAt, Align::right);
    const auto& van = content.plan.profile;
    pen.font(8.5).write(kSheetPageWidth - kMargin, 47, plan::escapedControls(van.name), Align::right, 260);
}

// `page` counts from 0, so the first of five pages prints "page 1 of 5".
void footer(Pen& pen, std::size_t page, std::size_t pageCount) {
    const double y = kSheetPageHeight - 20;
    pen.rule(kMargin, y - 11, kSheetPageWidth - kMargin, kRule);
    pen.font(7.5).colour(kMuted);
    pen.write(kMargin, y, "trailwick3d --build-sheet --plan \u00B7 every figure is the plan's own (--report --json)");
    pen.write(kSheetPageWidth - kMargin, y, fmt::format("page {} of {}", page + 1, pageCount), Align::right);
}

double sectionTitle(Pen& pen, double y, const std::string& title) {
    pen.font(11.5, true).colour(kInk).write(kMargin, y, title);
    return y + 16;
}

double note(Pen& pen, double y, const std::string& text, Rgb colour, double size) {
    pen.font(size).colour(colour);
    return pen.paragraph(kMargin, y, text, kContentWidth, size + 3.5);
}

// With headings at y = 100 and three rows, the last baseline is 137.5, the closing rule is at
// 141.5 and 153.5 is returned.
double table(Pen& pen, double y, const std::vector<Column>& columns, const std::vector<TableRow>& rows) {
    auto place = [&](const Column& c, const std::string& text, double baseline, double room) {
        pen.write(c.right, baseline, text, c.align, room);
    };
    // A left-aligned column may run up to the next column's text.
    auto room = [&](std::size_t i) {
        if (columns[i].align != Align::left) return 0.0;
        // The 52 points are kept for the next column's right-aligned text and the 4 are a gap. A
        // name at 36 followed by a column ending at 326 gets 326 - 52 - 36 - 4 = 234 points.
        const double next = i + 1 < columns.size() ? columns[i + 1].right - 52 : kMargin + kContentWidth;
        return std::max(next - columns[i].right - 4, 10.0);
    };
    pen.font(8, true).colour(kMuted);
    for (std::size_t i = 0; i < columns.size(); ++i) place(columns[i], columns[i].heading, y, room(i));
    pen.rule(kMargin, y + 4, kMargin + kContentWidth, kRule);
    double baseline = y;
    for (const TableRow& row : rows) {
        baseline += kRowHeight;
        // The shading is drawn before the text so that it lies underneath. It reaches from 9
        // points above the baseline to 3.5 below.
        if (row.shaded) pen.box(kMargin, baseline - 9, kContentWidth, kRowHeight, {1.0, 0.91, 0.78});
        pen.font(8.5, row.bold).colour(row.colour);
        // Stops at the shorter of the two lists: missing cells stay blank and surplus ones are not
        // drawn.
        for (std::size_t i = 0; i < columns.size() && i < row.cells.size(); ++i) {
            place(columns[i], row.cells[i], baseline, room(i));
        }
    }
    pen.rule(kMargin, baseline + 4, kMargin + kContentWidth, kRule);
    return baseline + 16;
}

std::string kg(double value) {
    // A share that rounds to nothing is 0.0, not "-0.0".
    std::string text = fmt::format("{:.1f}", value);
    // For example -0.04 formats as "-0.0" and is shown as "0.0", while -0.06 stays "-0.1".
    return text == "-0.0" ? "0.0" : text;
}

std::string statusWord(plan::LimitStatus status) {
    switch (status) {
        case plan::LimitStatus::clear:
            return "OK";
        case plan::LimitStatus::buffer:
            return "within buffer";
        case plan::LimitStatus::over:
            return "OVER";
    }
    return "";
}

Rgb statusColour(plan::LimitStatus status) {
    switch (status) {
        case plan::LimitStatus::clear:
            return kGreen;
        case plan::LimitStatus::buffer:
            return kAmber;
        case plan::LimitStatus::over:
            return kRed;
    }
    return kInk;
}

}  // namespace trailwick::plan_sheet
