/*
 * Checks identified rectangles for layout problems. audit turns the viewport and each frame into
 * min/max extents, so that negative sizes compare correctly, and records the ids that leave the
 * viewport. It then hands the bare frames to findOverlappingPairs, whose index pairs it maps back
 * to ids. No state is kept between calls.
 */
#include "OrvaneNextKit/Physics/LayoutOverlapCritic.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

struct Extent {
    double minX, minY, maxX, maxY;
};

// A negative size moves the minimum corner: x = 5 with width -10 gives minX = -5 and maxX = 5.
Extent normalised(const LayoutRect& r) {
    const double x0 = r.width < 0 ? r.x + r.width : r.x;
    const double y0 = r.height < 0 ? r.y + r.height : r.y;
    return {x0, y0, x0 + std::fabs(r.width), y0 + std::fabs(r.height)};
}

// Edges are inclusive, so a box that exactly fills the viewport counts as inside.
bool contains(const Extent& outer, const Extent& inner) {
    return inner.minX >= outer.minX && inner.minY >= outer.minY && inner.maxX <= outer.maxX &&
           inner.maxY <= outer.maxY;
}

}  // namespace

LayoutOverlapReport LayoutOverlapCritic::audit(const std::vector<LayoutBox>& boxes, LayoutRect viewport) {
    LayoutOverlapReport report;
    report.checkedBoxes = static_cast<int>(boxes.size());
    if (boxes.empty()) return report;

    const Extent view = normalised(viewport);
    for (const auto& box : boxes) {
        if (!contains(view, normalised(box.frame))) report.outOfBoundsIDs.push_back(box.id);
    }
    if (boxes.size() == 1) return report;

    std::vector<LayoutRect> frames;
    frames.reserve(boxes.size());
    for (const auto& box : boxes) frames.push_back(box.frame);
    std::vector<std::pair<std::size_t, std::size_t>> pairs;
    findOverlappingPairs(frames, pairs);
    // frames was filled in box order, so the indices are valid in boxes too.
    for (const auto& [i, j] : pairs) report.overlappingPairs.emplace_back(boxes[i].id, boxes[j].id);
    return report;
}

void LayoutOverlapCritic::findOverlappingPairs(const std::vector<LayoutRect>& frames,
                                               std::vector<std::pair<std::size_t, std::size_t>>& pairs) {
    pairs.clear();
    for (std::size_t i = 0; i < frames.size(); ++i) {
        const Extent a = normalised(frames[i]);
        for (std::size_t j = i + 1; j < frames.size(); ++j) {
            const Extent b = normalised(frames[j]);
            // An intersection of width or height 2 or less is a hairline, and
            // a missing intersection has no positive extent at all.
            const double width = std::min(a.maxX, b.maxX) - std::max(a.minX, b.minX);
            const double height = std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY);
            // Spans 0 to 10 and 8 to 18 share exactly 2 and fail; 7 to 17 shares 3 and passes on
            // that axis.
            if (width > 2 && height > 2) pairs.emplace_back(i, j);
        }
    }
}

}  // namespace orvane
