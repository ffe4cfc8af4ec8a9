/*
 * Builds the export rows from the controller's present state and keeps none of its own. The
 * choices write back through the controller's setters, Cancel goes to its cancel(), and starting
 * is left to the caller's `exportNow`. Reading the controller while building is what ties the rows
 * to its later changes.
 */
#include "Trailwick3D/Showcase/ShowcaseExportSection.h"

#include <fmt/format.h>

#include <string>
#include <vector>

namespace trailwick::showcase {

namespace ui = orvane::platform::ui;
using ui::Color;
using ui::Element;
using ui::Fill;
using ui::Font;
using ui::Shape;

namespace {

// A choice among several: the chosen one filled, like the dock's buttons.
Element choice(std::string title, bool chosen, bool enabled, std::function<void()> choose) {
    Element label =
        ui::text(std::move(title))
            .withFont(Font::caption().semibold())
            .oneLine()
            .fullWidth()
            .paddingV(6)
            .foregroundColor(chosen ? Color::black : Color::white)
            .backgroundFill(Fill::of(chosen ? Color::orange : Color::white.opacity(0.14f)), Shape::roundedRectangle(8));
    return ui::button(std::move(label), std::move(choose), ui::ButtonStyle::plain).disable(!enabled);
}

std::string sizeTitle(const VideoSize& size) {
    std::string use = size.use;
    // Shifts a lowercase ASCII letter to its capital, "portrait" to "Portrait"; it holds only
    // while each use in kVideoSizes begins with one.
    if (!use.empty()) use[0] = static_cast<char>(use[0] - 'a' + 'A');
    return use;
}

Element progressBar(double fraction) {
    // Expects a fraction from 0 to 1, as fractionDone() clamps it: 0.4 fills 96 of the 240 points,
    // and more than 1 would overrun the track.
    const auto done = static_cast<float>(fraction) * kProgressBarWidth;
    Element track = ui::spacer()
                        .frameFixed(kProgressBarWidth, 6)
                        .backgroundFill(Fill::of(Color::white.opacity(0.2f)), Shape::capsule());
    Element fill = ui::spacer().frameFixed(done, 6).backgroundFill(Fill::of(Color::orange), Shape::capsule());
    return ui::zstack(ui::Alignment::leading(), ui::items(std::move(track), std::move(fill)))
        .accessibility(fmt::format("Rendered {:.0f} %", fraction * 100));
}

}  // namespace

Element showcaseExportSection(ShowcaseExportController& controller, std::function<void()> exportNow) {
    // Read once, since the job can end on its own thread while the rows are built; the choices and
    // the button below then agree.
    const bool running = controller.isRunning();
    std::vector<Element> sizes;
    for (const VideoSize& size : kVideoSizes) {
        // The button keeps a reference to the controller, which must outlive the element, but its
        // own copy of the size. Sizes compare by width and height alone.
        sizes.push_back(choice(sizeTitle(size), controller.size() == size, !running, [&controller, size] {
                            controller.setSize(size);
                        }).accessibility(fmt::format("{} {}x{}", sizeTitle(size), size.width, size.height)));
    }
    std::vector<Element> lengths;
    for (double seconds : ShowcaseExportController::kSecondsChoices) {
        // Exact comparison works because a press stores the very value listed here; a length set
        // to anything else leaves no choice filled.
        lengths.push_back(choice(fmt::format("{:g} s", seconds), controller.seconds() == seconds, !running,
                                 [&controller, seconds] { controller.setSeconds(seconds); }));
    }

    std::vector<Element> rows;
    rows.push_back(ui::grid(2, 6, std::move(sizes)));
    rows.push_back(ui::hstack(6, ui::VerticalAlignment::center, std::move(lengths)));
    // Cancel takes the place of Export video, so the rows offer no second start during a render.
    if (running) {
        rows.push_back(progressBar(controller.fractionDone()));
        rows.push_back(ui::button(
            ui::label("Cancel", "xmark.circle.fill"), [&controller] { controller.cancel(); },
            ui::ButtonStyle::bordered));
    } else {
        rows.push_back(ui::button(ui::label("Export video", "film.fill"), std::move(exportNow),
                                  ui::ButtonStyle::borderedProminent));
    }
    // Shown whether or not a render runs, so the last result or refusal stays readable; an empty
    // line adds no row.
    if (std::string status = controller.statusLine(); !status.empty()) {
        rows.push_back(ui::text(std::move(status))
                           .withFont(Font::caption())
                           .withLineLimit(3)
                           .foregroundColor(Color::white.opacity(0.8f)));
    }
    return ui::vstack(8, ui::HorizontalAlignment::leading, std::move(rows));
}

}  // namespace trailwick::showcase
