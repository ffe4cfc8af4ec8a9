/*
 * Blends each pixel's current colour with the history pixel found by projecting its world position
 * through the previous frame's matrix. The history colour is first clamped to the range of the
 * current 3×3 neighbourhood, so stale colour cannot linger. Along the way it flags pixels whose
 * outcome hangs on a narrow comparison. Results stay float; toUnorm8 is the separate step to 8
 * bits.
 */
#include "tests/Gpu/TemporalReSTIRReference.h"

#include <algorithm>
#include <cmath>

namespace orvane::testing {

namespace {

Float3 unorm(const Rgba8& c) { return Float3{c[0] / 255.0f, c[1] / 255.0f, c[2] / 255.0f}; }

bool near(float value, float threshold, float tolerance) { return std::abs(value - threshold) < tolerance; }

// The history lookup floors, so whole numbers are the edges: 12.9995 counts as near one, 12.5 does
// not.
bool nearTexelEdge(float scaled) { return near(scaled, std::round(scaled), 1e-3f); }

}  // namespace

std::uint8_t toUnorm8(float value) {
    // Clamping first keeps the rounded value within 0 to 255, so the cast cannot wrap. Halves
    // round up: 0.5 gives 127.5 and is stored as 128.
    return static_cast<std::uint8_t>(std::lround(std::clamp(value, 0.0f, 1.0f) * 255.0f));
}

TemporalReferenceFrame temporalAccumulateReference(const std::vector<Float4>& worldPositions,
                                                   const std::vector<Rgba8>& current,
                                                   const std::vector<Rgba8>& history,
                                                   const TemporalReSTIRUniforms& uniforms) {
    const int width = static_cast<int>(uniforms.width);
    const int height = static_cast<int>(uniforms.height);
    const auto count = static_cast<std::size_t>(width) * static_cast<std::size_t>(height);
    TemporalReferenceFrame frame;
    frame.color.resize(count);
    frame.motion.resize(count);
    frame.ambiguous.assign(count, false);
    // A blendAlpha of 0 is raised to 0.08, so the current frame still gets a share; 1 drops the
    // history.
    const float alpha = std::clamp(uniforms.blendAlpha, 0.08f, 1.0f);

    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const std::size_t i = static_cast<std::size_t>(y) * width + x;
            const Float3 cur = unorm(current[i]);
            const Float4 p = worldPositions[i];
            const Float2 uv{(x + 0.5f) / width, (y + 0.5f) / height};
            Float2 motion{0, 0};
            Float3 result = cur;
            bool ambiguous = near(p.w, 0.5f, 1e-3f);

            if (p.w > 0.5f) {
                const Float4 clip = uniforms.prevViewProj * Float4{p.x, p.y, p.z, 1};
                ambiguous = ambiguous || near(clip.w, 0.05f, 1e-4f);
                // Keeps the division below away from zero and negative w. Pixels that fail keep
                // zero motion and their current colour.
                if (clip.w > 0.05f) {
                    const Float2 ndc = Float2{clip.x, clip.y} / clip.w;
                    // Flips y because rows run top to bottom: ndc (0, 1) becomes uv (0.5, 0).
                    const Float2 prevUV{0.5f + 0.5f * ndc.x, 0.5f - 0.5f * ndc.y};
                    motion = prevUV - uv;

                    Float3 lo = cur;
                    Float3 hi = cur;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int qx = std::clamp(x + dx, 0, width - 1);
                            const int qy = std::clamp(y + dy, 0, height - 1);
                            const Float3 c = unorm(current[static_cast<std::size_t>(qy) * width + qx]);
                            lo = glm::min(lo, c);
                            hi = glm::max(hi, c);
                        }
                    }

                    const Float2 scaled = prevUV * Float2{static_cast<float>(width), static_cast<float>(height)};
                    // This covers the screen borders too, since prevUV 0 or 1 scales to a whole
                    // number.
                    ambiguous = ambiguous || nearTexelEdge(scaled.x) || nearTexelEdge(scaled.y);
                    const bool onScreen = prevUV.x >= 0 && prevUV.x <= 1 && prevUV.y >= 0 && prevUV.y <= 1;
                    if (uniforms.resetHistory == 0 && onScreen) {
                        // A prevUV of exactly 1 counts as on screen but floors to width, one past
                        // the last column, hence the clamp.
                        const int hx = std::clamp(static_cast<int>(std::floor(scaled.x)), 0, width - 1);
                        const int hy = std::clamp(static_cast<int>(std::floor(scaled.y)), 0, height - 1);
                        Float3 h = unorm(history[static_cast<std::size_t>(hy) * width + hx]);
                        // With lo 0.2 and hi 0.3, a history value of 0.9 becomes 0.34.
                        h = glm::clamp(h, lo - 0.04f, hi + 0.04f);
                        result = h * (1 - alpha) + cur * alpha;
                    }
                }
            }
            frame.color[i] = result;
            frame.motion[i] = motion;
            frame.ambiguous[i] = ambiguous;
        }
    }
    return frame;
}

}  // namespace orvane::testing
