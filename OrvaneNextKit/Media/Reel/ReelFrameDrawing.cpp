/*
 * Paints one reel frame from its index and the look alone. Nothing is carried over between calls,
 * so frames can be drawn in any order. The index becomes a progress value p, which sets the
 * snapshot's zoom and offset, or the glow's position, and the length of the bar. Layers go on back
 * to front, so the order of the calls decides what covers what.
 */
#include "OrvaneNextKit/Media/Reel/ReelFrameDrawing.h"

#include <algorithm>

namespace orvane {

using platform::CanvasColor;
using platform::CanvasPath;
using platform::CanvasRect;

// Counts below 2 are treated as 2, so a one-frame reel gives 0/1 = 0 instead of dividing by zero.
// With 90 frames, index 89 gives 89/89 = 1.
double reelProgress(std::int64_t index, std::int64_t frameCount) {
    return static_cast<double>(index) / static_cast<double>(std::max<std::int64_t>(frameCount, 2) - 1);
}

CanvasRect reelSnapshotRect(int imageWidth, int imageHeight, double width, double height, double p) {
    const double zoom = 1 + 0.09 * p;
    const double canvasAspect = width / height;
    const double imageAspect = static_cast<double>(imageWidth) / std::max(imageHeight, 1);
    double drawnWidth = 0;
    double drawnHeight = 0;
    // The side that would fall short is fitted and the other overflows. A 1000x1000 image on
    // 1080x1920 has aspect 1 > 0.5625, so at p = 0 it is drawn 1920x1920 with x = (1080 - 1920) *
    // 0.45 = -378.
    if (imageAspect > canvasAspect) {
        drawnHeight = zoom * height;
        drawnWidth = drawnHeight * imageAspect;
    } else {
        drawnWidth = zoom * width;
        drawnHeight = drawnWidth / imageAspect;
    }
    return {(width - drawnWidth) * (0.45 + 0.1 * p), (height - drawnHeight) * 0.5, drawnWidth, drawnHeight};
}

void drawReelFrame(platform::Canvas& canvas, const ReelFrameLook& look, std::int64_t index) {
    const double W = static_cast<double>(look.width);
    const double H = static_cast<double>(look.height);
    const double p = reelProgress(index, look.frameCount);
    const auto accent = [&](double alpha) {
        return CanvasColor{look.accentRGB[0], look.accentRGB[1], look.accentRGB[2], alpha};
    };

    canvas.fillRect({0, 0, W, H}, {0.04, 0.06, 0.10, 1});

    if (look.snapshot != nullptr && !look.snapshot->empty()) {
        const auto rect = reelSnapshotRect(look.snapshot->width(), look.snapshot->height(), W, H, p);
        canvas.drawImage(*look.snapshot, rect, platform::ScalingQuality::medium);
    } else {
        // On a width of 1080 the centre moves from x = 324 to x = 756.
        const platform::CanvasPoint centre{W * (0.3 + 0.4 * p), 0.55 * H};
        const platform::GradientStop stops[] = {{0, accent(0.52)}, {1, {0.04, 0.07, 0.12, 0}}};
        canvas.drawRadialGradient(centre, 40, centre, 0.85 * W, stops);

        CanvasPath lines;
        for (int k = 0; k < 12; ++k) {
            const double y = 0.15 * H + k * 0.06 * H;
            lines.moveTo({80, y}).lineTo({W - 80, y});
        }
        canvas.stroke(lines, accent(0.25), 2);
    }

    canvas.fillRect({0, 0, W, 320}, {0.02, 0.04, 0.07, 0.72});
    // The bar never gets shorter than 5 % of its track: at W = 1080 the track is 936, so it starts
    // at 46.8 and not at nothing.
    canvas.fillRect({72, 120, (W - 144) * std::max(p, 0.05), 10}, accent(0.92));

    const CanvasPath pill = CanvasPath().addRoundedRect({72, 158, 340, 64}, 32);
    canvas.fill(pill, accent(0.22), platform::FillRule::nonZero);
    canvas.stroke(pill, accent(0.85), 2.5);
}

}  // namespace orvane
