#pragma once
// Audits named rectangles against a viewport: which stick out, and which
// pairs overlap by more than a hairline (an intersection wider and taller
// than 2 units).

#include <cstddef>
#include <string>
#include <utility>
#include <vector>

namespace orvane {

/// Origin plus size; a negative size extends the other way.
struct LayoutRect {
    double x = 0, y = 0, width = 0, height = 0;
    bool operator==(const LayoutRect&) const = default;
};

struct LayoutBox {
    std::string id;
    LayoutRect frame;
};

struct LayoutOverlapReport {
    int checkedBoxes = 0;
    std::vector<std::pair<std::string, std::string>> overlappingPairs;
    std::vector<std::string> outOfBoundsIDs;

    bool isClean() const { return overlappingPairs.empty() && outOfBoundsIDs.empty(); }

    /// Reports match on counts and out-of-bounds ids; which pairs overlap is
    /// not compared, only how many.
    bool operator==(const LayoutOverlapReport& other) const {
        return checkedBoxes == other.checkedBoxes && outOfBoundsIDs == other.outOfBoundsIDs &&
               overlappingPairs.size() == other.overlappingPairs.size();
    }
};

namespace LayoutOverlapCritic {
LayoutOverlapReport audit(const std::vector<LayoutBox>& boxes, LayoutRect viewport);

/// The index pairs (i < j) of `frames` that overlap by more than a hairline,
/// by audit's rule, into `pairs` (cleared first; its capacity is reused, so a
/// caller that keeps it allocates nothing once it is large enough).
void findOverlappingPairs(const std::vector<LayoutRect>& frames, std::vector<std::pair<std::size_t, std::size_t>>& pairs);
}  // namespace LayoutOverlapCritic

}  // namespace orvane
