#pragma once
// What the plan panel's sections share: the fonts and colours of its rows,
// and numbers written the way the panel writes them.

#include <fmt/format.h>

#include <string>

#include "Platform/UI/Element.h"
#include "Trailwick3D/Plan/PlanFigures.h"

namespace trailwick::panel {

namespace ui = orvane::platform::ui;

/// Row text: large enough to read at one pixel per point.
inline ui::Font rowFont() { return ui::Font::body(); }
inline ui::Font figureFont() { return ui::Font::body().semibold().monospacedDigit(); }
/// Second lines (a part's figures, a caption): smaller, still read whole.
inline ui::Font detailFont() { return ui::Font::subheadline().semibold().monospacedDigit(); }
/// Second lines' colour: dimmer than a row's text, still well apart from the panel.
inline constexpr ui::Color kDetail = ui::Color::white.opacity(0.82f);

/// Amber for "close to a limit", red for "over it".
inline constexpr ui::Color kAmber = ui::Color::orange;
inline constexpr ui::Color kRed = ui::Color::red;

inline ui::Color statusColor(plan::LimitStatus status) {
    return status == plan::LimitStatus::over ? kRed : status == plan::LimitStatus::buffer ? kAmber : ui::Color::white;
}

inline std::string kg(double v) { return fmt::format("{:.0f} kg", v); }

/// A label on the leading side and its figure on the trailing side.
inline ui::Element figureRow(std::string label, std::string figure, ui::Color color = ui::Color::white) {
    return ui::hstack(
        6, ui::VerticalAlignment::center,
        ui::items(ui::text(std::move(label)).withFont(rowFont()).foregroundColor(ui::Color::white.opacity(0.8f)),
                  ui::spacer(), ui::text(std::move(figure)).withFont(figureFont()).foregroundColor(color)));
}

}  // namespace trailwick::panel
