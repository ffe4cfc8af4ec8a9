/*
 * Compares layout rectangles by their edges. The audit turns each frame into ordered minimum and
 * maximum edges, checks it against the viewport, then tests each pair of boxes once and collects
 * the ids in input order.
 */
#include "OrvaneNextKit/Physics/LayoutOverlapCritic.h"

#include <algorithm>
#include <cmath>

namespace orvane {

namespace {

struct Extent {
    double minX, minY, maxX, maxY;
};

// Orders the edges so later comparisons can rely on min ≤ max: x = 10 with width -4 becomes 6 to
// 10.
Extent normalised(const LayoutRect& r) {
    const double x0 = r.width < 0 ? r.x + r.width : r.x;
    const double y0 = r.height < 0 ? r.y + r.height : r.y;
    return {x0, y0, x0 + std::fabs(r.width), y0 + std::fabs(r.height)};
}

// Touching edges count as inside, so a box that exactly fills the viewport is in bounds.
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

    for (std::size_t i = 0; i < boxes.size(); ++i) {
        const Extent a = normalised(boxes[i].frame);
        // Starting after i avoids self-pairs and mirrored duplicates; the work grows with the
        // square of the box count.
        for (std::size_t j = i + 1; j < boxes.size(); ++j) {
            const Extent b = normalised(boxes[j].frame);
            // An intersection of width or height 2 or less is a hairline, and
            // a missing intersection has no positive extent at all.
            const double width = std::min(a.maxX, b.maxX) - std::max(a.minX, b.minX);
            const double height = std::min(a.maxY, b.maxY) - std::max(a.minY, b.minY);
            if (width > 2 && height > 2) report.overlappingPairs.emplace_back(boxes[i].id, boxes[j].id);
        }
    }
    return report;
}

}  // namespace orvane
