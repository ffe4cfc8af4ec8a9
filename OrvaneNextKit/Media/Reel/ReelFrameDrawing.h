#pragma once
// One frame of the vertical reel, drawn into a canvas with its origin at the
// bottom-left corner: dark backdrop, then either the snapshot pushing in and
// drifting right or an accent glow travelling left to right over twelve
// lines, then the bottom band, the progress bar and the outlined pill.

#include <array>
#include <cstdint>

#include "Platform/Canvas/Canvas.h"

namespace orvane {

struct ReelFrameLook {
    std::array<double, 3> accentRGB{};
    const platform::CanvasImage* snapshot = nullptr;  // none: the glow backdrop
    std::int64_t width = 0;
    std::int64_t height = 0;
    std::int64_t frameCount = 0;
};

/// Progress of frame `index`: 0 on the first frame, 1 on the last of two or more.
double reelProgress(std::int64_t index, std::int64_t frameCount);

/// Where the snapshot is drawn at progress p: scaled to cover the picture,
/// zoomed by up to 9 % and drifting right.
platform::CanvasRect reelSnapshotRect(int imageWidth, int imageHeight, double width, double height, double p);

void drawReelFrame(platform::Canvas& canvas, const ReelFrameLook& look, std::int64_t index);

}  // namespace orvane
