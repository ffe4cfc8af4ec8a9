/*
 * Draws a line chart and a grouped bar chart with PLplot into a Cairo context that belongs to the
 * caller. Each draw function checks for the device, opens a ChartStream for its own scope, then
 * draws the frame, the data and the legend in that order. Colour, pen width and character size are
 * state of the current stream, so a step inherits whatever the one before it left set. Series s
 * takes colour slot kFirstSeries + s in the plot and the legend alike, which keeps the two
 * matched.
 */
#include "Trailwick3D/BuildSheet/BuildSheetCharts.h"

#include <plplot.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace trailwick {

namespace {

// The availability check and plsdev() share this name, so the device that was looked for is the
// one that gets opened.
constexpr const char* kDevice = "extcairo";

// Colour map 0 slots: the page's paper, ink, grid, then one per series.
enum Slot : PLINT { kPaper = 0, kInk = 1, kGrid = 2, kFirstSeries = 3 };

// One PLplot stream of its own for one chart, drawing into the page's
// context moved to the chart's corner; ended, and the context's state put
// back, when it goes. A stream of its own leaves any other PLplot user of the
// process alone.
class ChartStream {
 public:
    // The stream in use is noted before plmkstrm() makes the new one current, so the destructor
    // can return to it. Device and page size must be set before plinit() reads them.
    ChartStream(cairo_t* cr, const ChartArea& area) : cr_(cr) {
        plgstrm(&previous_);
        PLINT stream = 0;
        plmkstrm(&stream);
        cairo_save(cr_);
        cairo_translate(cr_, area.x, area.y);
        plsdev(kDevice);
        // PLplot takes whole units here, so a width of 247.6 becomes a page of 248.
        plspage(0, 0, static_cast<PLINT>(std::lround(area.width)), static_cast<PLINT>(std::lround(area.height)), 0, 0);
        plscol0a(kPaper, 255, 255, 255, 1.0);
        plscol0a(kInk, 40, 44, 52, 1.0);
        plscol0a(kGrid, 214, 218, 224, 1.0);
        plinit();
        // The device accepts the Cairo context only once plinit() has run, and needs it before
        // pladv() starts the page.
        pl_cmd(PLESC_DEVINIT, cr_);
        pladv(0);
    }
    // Undoes the constructor in reverse: plend1() ends the current stream, so this one must still
    // be current, and the context is restored only after PLplot has finished with it.
    ~ChartStream() {
        plend1();
        plsstrm(previous_);
        cairo_restore(cr_);
    }
    // A copy would end the stream and restore the Cairo state a second time.
    ChartStream(const ChartStream&) = delete;
    ChartStream& operator=(const ChartStream&) = delete;

 private:
    cairo_t* cr_;
    PLINT previous_ = 0;
};

// Series 0 is slot 3, series 1 slot 4. The slot belongs to the current stream, so this needs a
// live ChartStream.
void setSeriesColour(int index, const ChartColor& c) { plscol0a(kFirstSeries + index, c.red, c.green, c.blue, 1.0); }

// Title above, axis labels beside: the viewport leaves room for them, for
// the tick labels and, from `bottom` down, for anything under the plot.
void frame(double bottom, double xMin, double xMax, double yMax, const char* xOpt, double xTick, const char* title,
           const char* xLabel, const char* yLabel) {
    // Viewport edges are fractions of the page: with `bottom` at 0.30, a chart 200 high has its
    // plot between 60 and 176 from the lower edge. The y axis starts at 0 for both charts.
    plvpor(0.11, 0.97, bottom, 0.88);
    plwind(xMin, xMax, 0, yMax);
    plschr(0, 0.75);
    plwidth(0.5);
    plcol0(kGrid);
    // The grid goes first so that the axes and ticks lie over it. Both plbox() calls take the same
    // xTick, which keeps grid lines on the labelled ticks.
    plbox("g", xTick, 0, "g", 0, 0);
    plwidth(0.8);
    plcol0(kInk);
    plbox(xOpt, xTick, 0, "bcnstv", 0, 0);
    plschr(0, 0.85);
    pllab(xLabel, yLabel, "");
    plschr(0, 1.0);
    // pllab() would centre the title, so it gets an empty one and the title is set here, flush
    // with the plot's left edge.
    plmtex("t", 1.2, 0.0, 0.0, title);
}

bool checkDevice(std::string& error) {
    if (chartDeviceAvailable()) return true;
    error = std::string("PLplot's \"") + kDevice + "\" device is not installed (Debian: plplot-driver-cairo)";
    return false;
}

// Inside the plot's top-right corner, or under the plot in two columns.
void legend(bool underPlot, const std::vector<std::string>& texts, const std::vector<PLINT>& options,
            const std::vector<PLINT>& colours, const std::vector<PLINT>& styles) {
    // The four vectors run in parallel: pllegend() reads n entries from each, so they must be
    // equally long.
    const auto n = static_cast<PLINT>(texts.size());
    std::vector<const char*> text;
    for (const auto& t : texts) text.push_back(t.c_str());
    const std::vector<PLINT> ink(texts.size(), kInk);
    const std::vector<PLINT> patterns(texts.size(), 0);
    const std::vector<PLFLT> scales(texts.size(), 0.9);
    const std::vector<PLFLT> boxLines(texts.size(), 0.5);
    const std::vector<PLFLT> lineWidths(texts.size(), 2.2);
    PLFLT width = 0, height = 0;
    plschr(0, 0.8);
    const PLINT where =
        underPlot ? PL_POSITION_OUTSIDE | PL_POSITION_BOTTOM : PL_POSITION_INSIDE | PL_POSITION_TOP | PL_POSITION_RIGHT;
    const PLINT columns = underPlot ? 2 : 1;
    // Rounded up, so three entries in two columns take (3 + 1) / 2 = 2 rows.
    const PLINT rows = (n + columns - 1) / columns;
    // `colours` is passed for the boxes and again for the lines; each entry's option decides which
    // is drawn. No entry asks for symbols, so their arrays may be null.
    pllegend(&width, &height, underPlot ? PL_LEGEND_ROW_MAJOR : PL_LEGEND_BACKGROUND | PL_LEGEND_BOUNDING_BOX, where,
             underPlot ? 0.0 : 0.02, underPlot ? 0.12 : 0.03, 0.1, kPaper, kGrid, 1, rows, columns, n, options.data(),
             1.0, 0.9, 2.0, 0.0, ink.data(), text.data(), colours.data(), patterns.data(), scales.data(),
             boxLines.data(), colours.data(), styles.data(), lineWidths.data(), nullptr, nullptr, nullptr, nullptr);
}

// Group labels under the bars: the tick at x = i + 1 carries group i's name.
void groupLabel(PLINT axis, PLFLT value, char* label, PLINT length, PLPointer data) {
    const auto& groups = *static_cast<const std::vector<std::string>*>(data);
    // Emptied first, so a tick that is turned away below prints nothing.
    label[0] = '\0';
    // With three groups, a tick at 2 gives index 1, the second name; ticks at 0, 2.5 and 4 stay
    // blank.
    const double index = std::round(value) - 1;
    if (axis != PL_X_AXIS || std::abs(value - std::round(value)) > 1e-6 || index < 0 ||
        index >= static_cast<double>(groups.size())) {
        return;
    }
    std::strncpy(label, groups[static_cast<std::size_t>(index)].c_str(), static_cast<std::size_t>(length) - 1);
    // strncpy() leaves out the terminator when the name fills the buffer.
    label[length - 1] = '\0';
}

}  // namespace

bool chartDeviceAvailable() {
    // Ample room: the count is an input (the room) and an output (the number).
    PLCHAR_VECTOR menuRoom[64] = {};
    PLCHAR_VECTOR nameRoom[64] = {};
    PLCHAR_VECTOR* menus = menuRoom;
    PLCHAR_VECTOR* names = nameRoom;
    int count = 64;
    plgDevs(&menus, &names, &count);
    for (int i = 0; i < count; ++i) {
        if (names[i] && std::strcmp(names[i], kDevice) == 0) return true;
    }
    return false;
}

bool drawLineChart(cairo_t* cr, const ChartArea& area, const LineChart& chart, std::string& error) {
    if (!checkDevice(error)) return false;
    // Made only after the device check, because its plinit() is where a missing device would do
    // harm. It has to outlive each plotting call below.
    ChartStream stream(cr, area);
    frame(0.16, 0, chart.xMax, chart.yMax, "bcnst", chart.xTick, chart.title.c_str(), chart.xLabel.c_str(),
          chart.yLabel.c_str());
    std::vector<std::string> texts;
    std::vector<PLINT> options, colours, styles;
    for (std::size_t i = 0; i < chart.lines.size(); ++i) {
        const ChartLine& line = chart.lines[i];
        setSeriesColour(static_cast<int>(i), line.color);
        // plline() wants x and y in separate arrays, while the points come as pairs.
        std::vector<PLFLT> xs, ys;
        for (const auto& p : line.points) {
            xs.push_back(p.x);
            ys.push_back(p.y);
        }
        const PLINT colour = kFirstSeries + static_cast<PLINT>(i);
        plcol0(colour);
        plwidth(2.2);
        pllsty(line.dashed ? 3 : 1);
        plline(static_cast<PLINT>(xs.size()), xs.data(), ys.data());
        texts.push_back(line.legend);
        options.push_back(PL_LEGEND_LINE);
        colours.push_back(colour);
        styles.push_back(line.dashed ? 3 : 1);
    }
    // Back to a thin solid pen, or the last line's dashes and width would carry over into the
    // legend.
    pllsty(1);
    plwidth(0.8);
    legend(false, texts, options, colours, styles);
    return true;
}

bool drawBarChart(cairo_t* cr, const ChartArea& area, const BarChart& chart, std::string& error) {
    if (!checkDevice(error)) return false;
    ChartStream stream(cr, area);
    const auto groups = static_cast<double>(chart.groups.size());
    // Only axes with the "o" option call the function, here the x axis. The cast is needed for the
    // untyped pointer; groupLabel() just reads through it.
    plslabelfunc(groupLabel, const_cast<std::vector<std::string>*>(&chart.groups));
    // Ticks carry the labels: each group's name sits under its tick.
    frame(0.30, 0.5, groups + 0.5, chart.yMax, "bcnto", 1.0, chart.title.c_str(), "", chart.yLabel.c_str());
    // Removed once the frame is drawn, so no later axis is labelled with group names.
    plslabelfunc(nullptr, nullptr);

    // The series share 0.84 of each group's unit width, 0.42 each for two. The max() avoids
    // dividing by zero when there are none.
    const double slot = 0.84 / static_cast<double>(std::max<std::size_t>(chart.series.size(), 1));
    std::vector<std::string> texts;
    std::vector<PLINT> options, colours, styles;
    for (std::size_t s = 0; s < chart.series.size(); ++s) {
        const BarSeries& series = chart.series[s];
        setSeriesColour(static_cast<int>(s), series.color);
        const PLINT colour = kFirstSeries + static_cast<PLINT>(s);
        for (std::size_t g = 0; g < series.values.size() && g < chart.groups.size(); ++g) {
            // Two series in the first group give bars from 0.6136 to 0.9664 and from 1.0336 to
            // 1.3864, evenly placed about the tick at 1.
            const double left = static_cast<double>(g) + 1 - 0.42 + slot * static_cast<double>(s) + slot * 0.08;
            const double right = left + slot * 0.84;
            // A bar taller than the axis is cut at yMax but its label keeps the real figure: 120
            // on an axis to 100 ends at 100 and reads 120.0.
            const double top = std::min(series.values[g], chart.yMax);
            PLFLT xs[] = {left, right, right, left};
            PLFLT ys[] = {0, 0, top, top};
            plcol0(colour);
            plfill(4, xs, ys);
            plcol0(kInk);
            plschr(0, 0.7);
            char value[16];
            std::snprintf(value, sizeof value, "%.1f", series.values[g]);
            // `labels` may be shorter than `values`; bars past its end show their number, 12.34 as
            // 12.3.
            const char* label = g < series.labels.size() ? series.labels[g].c_str() : value;
            plptex((left + right) / 2, top + chart.yMax * 0.03, 1, 0, 0.5, label);
        }
        texts.push_back(series.legend);
        options.push_back(PL_LEGEND_COLOR_BOX);
        colours.push_back(colour);
        // Colour boxes draw no line; the entry keeps `styles` as long as the other vectors.
        styles.push_back(1);
    }
    legend(true, texts, options, colours, styles);
    return true;
}

}  // namespace trailwick
