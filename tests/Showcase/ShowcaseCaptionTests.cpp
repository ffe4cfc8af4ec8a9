// What the showcase clip says and where its orbit stands at each frame.

#include <gtest/gtest.h>

#include "Trailwick3D/Showcase/ShowcaseCaption.h"
#include "Trailwick3D/Showcase/ShowcaseOrbit.h"

namespace {

using namespace trailwick::plan;
using trailwick::showcase::CaptionItem;
using Tone = CaptionItem::Tone;

// The status is set by hand and not derived from the load and rating, so a row can pair them
// freely.
RatedLoad rated(double load, double rating, LimitStatus status) {
    RatedLoad r;
    r.loadKg = load;
    r.ratingKg = rating;
    r.status = status;
    return r;
}

// The default plan's headline figures.
PlanFigures defaultLike() {
    PlanFigures f;
    f.addedKg = 504.18;
    f.front.axle = rated(1434.8, 2000, LimitStatus::clear);
    f.rear.axle = rated(1719.4, 2430, LimitStatus::clear);
    // Only winter is uncovered here, so a caption that took its figure from another season would
    // fail.
    f.energy.seasons = {SeasonEnergy{Season::winter, 2, 1200, 1000, false, 6.912},
                        SeasonEnergy{Season::springAutumn, 4, 2400, -200, true, 0},
                        SeasonEnergy{Season::summer, 6, 3600, -1400, true, 0}};
    // Just under 12, to show that the caption rounds to "12.0" and doesn't cut off to "11.9".
    f.freshWaterDays = 11.999999;
    return f;
}

}  // namespace

TEST(ShowcaseCaption, SaysThePlansHeadlineFigures) {
    struct Row {
        const char* name;
        PlanFigures figures;
        std::vector<CaptionItem> items;
    };
    PlanFigures over = defaultLike();
    // The gross weight has no line of its own: its status shows as the tone of the "Added" line,
    // whose text stays the same.
    over.gross.status = LimitStatus::buffer;
    over.rear.axle = rated(2512.6, 2430, LimitStatus::over);
    PlanFigures covered = defaultLike();
    covered.energy.seasons[0].covered = true;
    // With zero days left in place, the row proves that `covered` decides the wording; otherwise
    // the line would read "0.0 days".
    covered.energy.seasons[0].autonomyDays = 0;
    // Zero loads, ratings and days must still give all five lines, in a plain tone.
    PlanFigures empty;  // no parts, no bank, no tank
    empty.energy.seasons = {SeasonEnergy{Season::winter}, SeasonEnergy{Season::springAutumn},
                            SeasonEnergy{Season::summer}};
    const Row rows[] = {
        {"the default plan",
         defaultLike(),
         {{"Added 504 kg", Tone::plain},
          {"Front axle 1435 / 2000 kg", Tone::plain},
          {"Rear axle 1719 / 2430 kg", Tone::plain},
          {"Power 6.9 days in winter", Tone::plain},
          {"Water 12.0 days", Tone::plain}}},
        {"an axle over its rating and the gross within its buffer",
         over,
         {{"Added 504 kg", Tone::caution},
          {"Front axle 1435 / 2000 kg", Tone::plain},
          {"Rear axle 2513 / 2430 kg", Tone::over},
          {"Power 6.9 days in winter", Tone::plain},
          {"Water 12.0 days", Tone::plain}}},
        {"a winter day covered by charging",
         covered,
         {{"Added 504 kg", Tone::plain},
          {"Front axle 1435 / 2000 kg", Tone::plain},
          {"Rear axle 1719 / 2430 kg", Tone::plain},
          {"Power covered in winter", Tone::plain},
          {"Water 12.0 days", Tone::plain}}},
        {"an empty plan",
         empty,
         {{"Added 0 kg", Tone::plain},
          {"Front axle 0 / 0 kg", Tone::plain},
          {"Rear axle 0 / 0 kg", Tone::plain},
          {"Power 0.0 days in winter", Tone::plain},
          {"Water 0.0 days", Tone::plain}}},
    };
    for (const Row& row : rows) {
        // Compares text, tone and order together, so a right figure in the wrong tone fails as
        // well.
        EXPECT_EQ(trailwick::showcase::captionItems(row.figures), row.items) << row.name;
    }
}

TEST(ShowcaseOrbit, FramesAndAnglesFollowTheClipsClock) {
    using namespace trailwick::showcase;
    // Thirty frames a second, down to a clip of a tenth of a second, which still has 3.
    EXPECT_EQ(frameCount(1), 30);
    EXPECT_EQ(frameCount(0.1), 3);
    EXPECT_EQ(frameCount(10), 300);
    EXPECT_EQ(frameCount(120), 3600);
    struct Row {
        int frame;
        double yawDeg;
    };
    // 12 degrees a second from 45: 0.4 a frame, wrapped into -180…180.
    const Row rows[] = {{0, 45}, {15, 51}, {30, 57}, {336, 179.4}, {337, 179.8}, {338, -179.8}, {900, 45}};
    // Frame 338 would stand at 45 + 135.2 = 180.2 and so wraps to -179.8; frame 900 has gone 360
    // degrees and is back at 45 after 30 seconds.
    for (const Row& row : rows) EXPECT_NEAR(yawDegAtFrame(row.frame), row.yawDeg, 1e-9) << "frame " << row.frame;
    // Landscape as the window frames it; portrait farther out.
    EXPECT_EQ(distanceScale(1920, 1080), 1);
    // The same 16:9 shape with fewer pixels: the scale must follow the proportions, not the size.
    EXPECT_EQ(distanceScale(640, 360), 1);
    // The root of 16/9 is 4/3, so the portrait camera stands a third farther away; the tolerance
    // is for floating-point rounding.
    EXPECT_NEAR(distanceScale(1080, 1920), std::sqrt(16.0 / 9.0), 1e-9);
}
