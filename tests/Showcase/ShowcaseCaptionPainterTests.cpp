// The caption laid into frames of every size a clip is made in: only the
// lower third is touched, the lines fit the frame with room to spare, and
// the type is large enough to read.

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "Trailwick3D/Showcase/ShowcaseCaptionPainter.h"
#include "Trailwick3D/Showcase/ShowcaseCommand.h"

namespace {

using trailwick::showcase::CaptionItem;
using trailwick::showcase::CaptionPainter;

const std::vector<CaptionItem> kItems = {{"Added 504 kg"},
                                         {"Front axle 1435 / 2000 kg"},
                                         {"Rear axle 2513 / 2430 kg", CaptionItem::Tone::over},
                                         {"Power 6.9 days in winter"},
                                         {"Water 12.0 days"}};

// A frame of one opaque colour, B, G, R, A, with `pad` spare bytes a row.
struct Frame {
    int width, height;
    std::ptrdiff_t stride;
    std::vector<std::uint8_t> bytes;
    Frame(int w, int h, int pad = 0)
        : width(w), height(h), stride(4 * w + pad), bytes(static_cast<std::size_t>(stride * h)) {
        for (std::size_t i = 0; i < bytes.size(); i += 4) {
            bytes[i] = 200, bytes[i + 1] = 120, bytes[i + 2] = 40, bytes[i + 3] = 255;
        }
    }
    bool untouched(int x, int y) const {
        const std::uint8_t* p = &bytes[static_cast<std::size_t>(y * stride + 4 * x)];
        return p[0] == 200 && p[1] == 120 && p[2] == 40 && p[3] == 255;
    }
};

}  // namespace

TEST(ShowcaseCaptionPainter, DrawsInTheLowerThirdOnlyAndFitsEverySize) {
    for (const auto& size : trailwick::showcase::kVideoSizes) {
        SCOPED_TRACE(size.use);
        const CaptionPainter painter(kItems, size.width, size.height);
        EXPECT_EQ(painter.top(), (2 * size.height + 2) / 3);
        // Capitals at least a 40th of the shorter side: legible on a phone.
        EXPECT_GE(painter.fontPixels(), std::min(size.width, size.height) / 40.0);

        Frame frame(size.width, size.height, 16);
        ASSERT_TRUE(painter.paint(frame.bytes.data(), frame.stride));
        int touchedAbove = 0, touchedBelow = 0, touchedAtSides = 0;
        const int margin = std::min(size.width, size.height) / 40;
        for (int y = 0; y < size.height; ++y) {
            for (int x = 0; x < size.width; ++x) {
                if (frame.untouched(x, y)) continue;
                (y < painter.top() ? touchedAbove : touchedBelow)++;
                if (x < margin || x >= size.width - margin || y >= size.height - margin) touchedAtSides++;
            }
        }
        EXPECT_EQ(touchedAbove, 0);
        EXPECT_GT(touchedBelow, size.width * size.height / 20) << "a panel under the lines";
        EXPECT_EQ(touchedAtSides, 0) << "the panel keeps clear of the frame's edges";
    }
}

TEST(ShowcaseCaptionPainter, RefusesAFrameItCannotDrawOn) {
    const CaptionPainter painter(kItems, 640, 360);
    Frame frame(640, 360);
    EXPECT_FALSE(painter.paint(nullptr, frame.stride));
    EXPECT_FALSE(painter.paint(frame.bytes.data(), frame.stride - 4)) << "rows shorter than the frame";
    EXPECT_FALSE(painter.paint(frame.bytes.data(), frame.stride + 2)) << "rows not a whole number of pixels";
    for (int y = 0; y < 360; y += 7) EXPECT_TRUE(frame.untouched(320, y));
}
