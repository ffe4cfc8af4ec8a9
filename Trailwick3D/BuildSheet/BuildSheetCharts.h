#pragma once
// The build sheet's two charts, drawn by PLplot straight into the page's
// Cairo context (its "extcairo" device), so axes, ticks, labels and legends
// are PLplot's and the text stays text in the PDF. The charts take plain
// series; what they show is decided by the page.

#include <cairo.h>

#include <string>
#include <vector>

namespace trailwick {

/// Where a chart goes, in the page's units (points), from the page's top-left.
struct ChartArea {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;
};

struct ChartColor {
    int red = 0, green = 0, blue = 0;  // 0…255
};

struct ChartPoint {
    double x = 0;
    double y = 0;
};

/// One line of a line chart with its legend entry.
struct ChartLine {
    std::string legend;
    std::vector<ChartPoint> points;
    ChartColor color;
    bool dashed = false;
};

struct LineChart {
    std::string title;
    std::string xLabel;
    std::string yLabel;
    double xMax = 1;
    double xTick = 0;  // 0: PLplot chooses
    double yMax = 1;
    std::vector<ChartLine> lines;
};

/// One bar per series in each group, side by side.
struct BarSeries {
    std::string legend;
    ChartColor color;
    std::vector<double> values;       // one per group
    std::vector<std::string> labels;  // over each bar; the value to a tenth when empty
};

struct BarChart {
    std::string title;
    std::string yLabel;
    double yMax = 1;
    std::vector<std::string> groups;  // the labels under the x axis
    std::vector<BarSeries> series;
};

/// Whether PLplot's device for an existing Cairo context is installed (PLplot
/// ends the process when asked for a device it lacks, so ask first).
bool chartDeviceAvailable();

/// Draw into `cr` within `area`; the context's state is left as it was.
/// False, with the reason, when the chart device is missing.
bool drawLineChart(cairo_t* cr, const ChartArea& area, const LineChart& chart, std::string& error);
bool drawBarChart(cairo_t* cr, const ChartArea& area, const BarChart& chart, std::string& error);

}  // namespace trailwick
