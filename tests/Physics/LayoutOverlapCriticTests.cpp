/*
 * Runs LayoutOverlapCritic::audit on small sets of named boxes in a 100 x 100 viewport and checks
 * the three parts of its report: overlapping pairs, boxes outside the viewport and the number of
 * boxes looked at. The last test builds reports by hand to fix what their equality covers.
 */
#include <gtest/gtest.h>

#include "OrvaneNextKit/Physics/LayoutOverlapCritic.h"

using namespace orvane;

namespace {
const LayoutRect kViewport{0, 0, 100, 100};
}

TEST(LayoutOverlapCritic, PairsNeedMoreThanAHairline) {
    struct Row {
        const char* name;
        LayoutRect second;
        std::size_t pairs;
    };
    // Box "a" spans 0 to 10 on both axes. A second box starting at 8 shares 10 - 8 = 2 units,
    // which is tolerated; one starting at 7 shares 3, which counts. Origin 17 with size -10 covers
    // 7 to 17, so it must give the same 3 x 3 overlap.
    const Row rows[] = {
        {"2 x 2 intersection", {8, 8, 10, 10}, 0},
        {"3 x 3 intersection", {7, 7, 10, 10}, 1},
        {"touching edge", {10, 0, 10, 10}, 0},
        {"apart", {50, 50, 10, 10}, 0},
        {"negative size normalised", {17, 17, -10, -10}, 1},
    };
    for (const auto& row : rows) {
        auto report = LayoutOverlapCritic::audit({{"a", {0, 0, 10, 10}}, {"b", row.second}}, kViewport);
        EXPECT_EQ(report.overlappingPairs.size(), row.pairs) << row.name;
        if (row.pairs == 1) {
            EXPECT_EQ(report.overlappingPairs[0], std::make_pair(std::string("a"), std::string("b")));
        }
        EXPECT_EQ(report.checkedBoxes, 2);
    }
}

TEST(LayoutOverlapCritic, OutOfBoundsInInputOrder) {
    // "edge" ends at 95 + 10 = 105 and "left" starts at -1, so both are out. "whole" equals the
    // viewport and still counts as inside: the bounds are inclusive.
    auto report = LayoutOverlapCritic::audit(
        {{"edge", {95, 0, 10, 10}}, {"whole", kViewport}, {"left", {-1, 10, 5, 5}}, {"inside", {1, 1, 1, 1}}},
        kViewport);
    EXPECT_EQ(report.outOfBoundsIDs, (std::vector<std::string>{"edge", "left"}));
    EXPECT_FALSE(report.isClean());
    auto single = LayoutOverlapCritic::audit({{"only", {200, 0, 5, 5}}}, kViewport);
    EXPECT_EQ(single.checkedBoxes, 1);
    EXPECT_EQ(single.outOfBoundsIDs, std::vector<std::string>{"only"});
    auto none = LayoutOverlapCritic::audit({}, kViewport);
    EXPECT_EQ(none.checkedBoxes, 0);
    EXPECT_TRUE(none.isClean());
}

TEST(LayoutOverlapCritic, ReportsCompareCountsNotPairContents) {
    // b differs from a only in which pair it names and is still equal. c has fewer pairs and d
    // another out-of-bounds ID, and either is enough to differ.
    LayoutOverlapReport a{3, {{"x", "y"}}, {"z"}};
    LayoutOverlapReport b{3, {{"p", "q"}}, {"z"}};
    LayoutOverlapReport c{3, {}, {"z"}};
    LayoutOverlapReport d{3, {{"x", "y"}}, {"w"}};
    EXPECT_EQ(a, b);
    EXPECT_NE(a, c);
    EXPECT_NE(a, d);
}
