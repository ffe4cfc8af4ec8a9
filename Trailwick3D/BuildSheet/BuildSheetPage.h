#pragma once
// The build sheet's pages, laid out on A4 in points with Cairo: page 1 is the
// payload (the van, the app's figures, the masses, the van's ratings and the
// margins with their warning lines), page 2 energy and water (the two charts,
// the what-ifs and the water line). Drawing works the same on a PDF page and
// on a bitmap scaled to any resolution.

#include <cairo.h>

#include <optional>
#include <string>

#include "Platform/Image/RgbaImage.h"
#include "Trailwick3D/BuildSheet/BuildSheetInputs.h"
#include "Trailwick3D/BuildSheet/BuildSheetModel.h"

namespace trailwick {

inline constexpr double kSheetPageWidth = 595.276;  // A4, points
inline constexpr double kSheetPageHeight = 841.89;
inline constexpr int kSheetPageCount = 2;

/// The van picture's place on page 1, points; render it at a multiple of this.
inline constexpr double kSheetVanWidth = kSheetPageWidth - 2 * 36;
inline constexpr double kSheetVanHeight = 258;

struct BuildSheetContent {
    BuildSheetFacts facts;
    BuildSheetInputs inputs;
    /// The van from the scene camera; without it the frame says why.
    std::optional<orvane::platform::RgbaImage> van;
    std::string vanProblem;
    std::string madeAt;  // "2026-12-16 14:05 UTC"
};

/// Draws page `page` (0-based) into `cr`, whose units are the page's points.
/// False, with the reason, when a chart cannot be drawn.
bool drawBuildSheetPage(cairo_t* cr, int page, const BuildSheetContent& content, std::string& error);

}  // namespace trailwick
