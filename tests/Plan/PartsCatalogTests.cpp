/*
 * Checks the shipped parts and van profiles, and how a user's own parts join them, are saved, and
 * travel inside a plan. A catalog is built from a shipped list and an own list, and an id clash is
 * added to a problems list instead of stopping the build. The last two tests write to text, read
 * it back and compare whole parts.
 */
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "PlanTestSupport.h"
#include "Trailwick3D/Plan/PlanFile.h"

using namespace plan_test;

TEST(PartsCatalog, TheShippedCatalogCoversWhatBuildersFit) {
    const PartsCatalog& catalog = shippedCatalog();
    EXPECT_GE(catalog.parts().size(), 40u);
    std::set<PartCategory> categories;
    // The set drops repeats, so equal sizes mean each category has at least one shipped part.
    for (const auto& p : catalog.parts()) categories.insert(p.category);
    EXPECT_EQ(categories.size(), orvane::allCases<PartCategory>().size());
    EXPECT_TRUE(catalog.isShipped("roof-rack"));
}

TEST(PartsCatalog, EveryShippedProfileReads) {
    const auto ids = sourceResources().profileIds();
    EXPECT_GE(ids.size(), 3u);
    for (const auto& id : ids) {
        const VanProfile p = shippedProfile(id);
        EXPECT_EQ(p.id, id);
        EXPECT_GT(p.wheelbaseM, 0) << id;
    }
}

TEST(PartsCatalog, AnOwnPartWithAShippedIdIsRefusedNamingBoth) {
    PartSpec mine;
    mine.id = "roof-fan";
    mine.name = "My quiet fan";
    PartSpec other;
    other.id = "my-box";
    other.name = "My box";
    std::vector<std::string> problems;
    // Only the roof fan is on the shipped side. The clash drops the own fan and keeps the shipped
    // one, while the other own part still gets in.
    const PartsCatalog catalog({*shippedCatalog().find("roof-fan")}, {mine, other}, problems);
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_NE(problems[0].find("My quiet fan"), std::string::npos) << problems[0];
    EXPECT_NE(problems[0].find("Roof fan"), std::string::npos) << problems[0];
    EXPECT_EQ(catalog.find("roof-fan")->name, "Roof fan");
    EXPECT_FALSE(catalog.isShipped("my-box"));
    EXPECT_TRUE(catalog.find("my-box"));
}

TEST(PartsCatalog, AnOwnPartsFileRoundTripsAndItsPartsTravelWithAPlan) {
    PartSpec mine;
    mine.id = "my-box";
    mine.name = "My box";
    mine.dryMassKg = 7.25;
    mine.sizeM = {0.4, 0.3, 0.3};
    const auto text = PartsCatalog::writeText({mine});
    ASSERT_TRUE(text);
    JsonProblem problem;
    const auto back = PartsCatalog::readText(*text, "own-parts.json", problem);
    ASSERT_TRUE(back) << problem.text();
    ASSERT_EQ(back->size(), 1u);
    EXPECT_EQ(back->front(), mine);
}

TEST(PartsCatalog, APlanCarriesACopyOfEachOwnPartItPlaces) {
    PartSpec mine;
    mine.id = "my-box";
    mine.name = "My box";
    mine.dryMassKg = 7.25;
    std::vector<std::string> problems;
    const PartsCatalog here(shippedCatalog().parts(), {mine}, problems);
    BuildPlan plan = defaultPlan();
    plan.parts.push_back({"my-box", mine, {3, 0, 1.2}, 0});
    const auto text = PlanFile::write(plan, here);
    ASSERT_TRUE(text);
    // Another machine has only the shipped catalog.
    JsonProblem problem;
    // The reading catalog doesn't know my-box, so the placed part can only get its spec from the
    // copy inside the plan text.
    const auto there = PlanFile::read(*text, shippedCatalog(), "p.json", problem);
    ASSERT_TRUE(there) << problem.text();
    ASSERT_EQ(there->ownParts.size(), 1u);
    EXPECT_EQ(there->ownParts[0], mine);
    EXPECT_EQ(there->parts.back().spec, mine);
}
