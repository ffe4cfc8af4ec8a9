// The room reverb measured on rendered samples.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

#include "Platform/Audio/AudioReverbNode.h"
#include "tests/Audio/AudioTestSignals.h"

using namespace orvane::platform;
using namespace orvane::testing;

namespace {

// Times below are fractions of this rate: kRate / 20 is 2205 frames, or 50 ms.
constexpr std::uint32_t kRate = 44100;

struct Rendered {
    std::vector<float> left, right;
};

/// Runs `input` (mono, both channels) and then silence up to `totalFrames`
/// through `reverb`, in 512-frame blocks as a device would.
Rendered renderThrough(AudioReverbNode& reverb, const std::vector<float>& input, std::uint32_t totalFrames) {
    // render works in place, so the vectors start as the input padded with zeros and end as the
    // output. The input must not be longer than totalFrames, or the copies would run past the end.
    Rendered out{std::vector<float>(totalFrames, 0.0f), std::vector<float>(totalFrames, 0.0f)};
    std::copy(input.begin(), input.end(), out.left.begin());
    std::copy(input.begin(), input.end(), out.right.begin());
    for (std::uint32_t at = 0; at < totalFrames; at += 512) {
        const std::uint32_t n = std::min<std::uint32_t>(512, totalFrames - at);
        reverb.render(out.left.data() + at, out.right.data() + at, n);
    }
    return out;
}

// The seed is fixed, so every call yields the same samples and the levels can be compared between
// runs and presets.
std::vector<float> noiseBurst(std::uint32_t frames) {
    std::vector<float> burst(frames);
    std::uint32_t state = 12345;
    for (auto& s : burst) {
        // The unsigned arithmetic wraps at 32 bits by definition, which the generator relies on.
        state = state * 1664525u + 1013904223u;
        // The shift leaves 24 bits, which a float holds exactly. Dividing by 8388608 gives 0 up to
        // just under 2, so the sample lies from -0.5 up to just under 0.5.
        s = 0.5f * (static_cast<float>(state >> 8) / 8388608.0f - 1.0f);
    }
    return burst;
}

}  // namespace

TEST(AudioReverbNode, DryOnlyMixPassesTheInputUnchanged) {
    AudioReverbNode reverb;
    reverb.loadFactoryPreset(AudioReverbPreset::mediumRoom);
    reverb.setWetDryMix(0);
    const auto input = noiseBurst(4000);
    const auto out = renderThrough(reverb, input, 4000);
    // The comparison is exact: a mix of 0 may not even round a sample.
    for (std::size_t i = 0; i < input.size(); ++i) ASSERT_EQ(out.left[i], input[i]) << i;
}

TEST(AudioReverbNode, MediumRoomTailRingsOnAndDecays) {
    AudioReverbNode reverb;
    reverb.loadFactoryPreset(AudioReverbPreset::mediumRoom);
    reverb.setWetDryMix(100);
    const std::uint32_t burstFrames = kRate / 20;
    const auto out = renderThrough(reverb, noiseBurst(burstFrames), 2 * kRate);

    // Energy in 100 ms windows after the burst ends.
    std::vector<double> windows;
    // Windows of 4410 frames start at frame 2205, and 19 whole ones fit into the 88200 frames.
    for (std::uint32_t at = burstFrames; at + kRate / 10 <= 2 * kRate; at += kRate / 10) {
        windows.push_back(rms(out.left.data(), at, at + kRate / 10));
    }
    // This must stop the test when it fails, because windows[14] is read below.
    ASSERT_GE(windows.size(), 15u);
    EXPECT_GT(windows.front(), 0.01) << "the room should ring after the sound stops";
    for (std::size_t i = 1; i < windows.size(); ++i) {
        // Below this level rounding may outweigh the decay, so a strict fall can no longer be
        // demanded.
        if (windows[i - 1] < 1e-6) break;  // down in the noise floor of float
        EXPECT_LT(windows[i], windows[i - 1]) << "window " << i;
    }
    // A medium room: more than 60 dB down within about a second and a half,
    // but still audible a quarter of a second after the sound.
    EXPECT_LT(decibels(windows[14] / windows.front()), -60.0);
    // Window 2 covers 200 to 300 ms after the burst, while window 14 above starts at 1.4 s.
    EXPECT_GT(decibels(windows[2] / windows.front()), -30.0);
}

TEST(AudioReverbNode, TailIsDenseAndDecorrelatedNotASingleEcho) {
    AudioReverbNode reverb;
    reverb.loadFactoryPreset(AudioReverbPreset::mediumRoom);
    reverb.setWetDryMix(100);
    std::vector<float> impulse(1, 1.0f);
    const auto out = renderThrough(reverb, impulse, kRate / 2);

    // The comparison is by magnitude but the result keeps its sign, hence the fabs around peak
    // below.
    const float peak = *std::max_element(out.left.begin(), out.left.end(),
                                         [](float a, float b) { return std::fabs(a) < std::fabs(b); });
    // Between 50 and 250 ms a delay line would give a handful of spikes; a
    // diffuse room fills most of the samples.
    std::uint32_t busy = 0, differing = 0;
    for (std::uint32_t i = kRate / 20; i < kRate / 4; ++i) {
        if (std::fabs(out.left[i]) > 0.01f * std::fabs(peak)) ++busy;
        // Both channels receive the same impulse, so a difference can come only from the reverb.
        if (out.left[i] != out.right[i]) ++differing;
    }
    // The span is 11025 - 2205 = 8820 samples, so more than 4410 must be busy and more than 7938
    // must differ between the channels.
    const std::uint32_t span = kRate / 4 - kRate / 20;
    EXPECT_GT(busy, span / 2);
    EXPECT_GT(differing, span * 9 / 10);
}

TEST(AudioReverbNode, LargerPresetsRingLonger) {
    auto tailAt = [](AudioReverbPreset preset) {
        AudioReverbNode reverb;
        reverb.loadFactoryPreset(preset);
        reverb.setWetDryMix(100);
        const auto out = renderThrough(reverb, noiseBurst(kRate / 20), kRate);
        // The level is taken over 100 ms starting at 0.5 s, which is 450 ms after the burst has
        // ended.
        return rms(out.left.data(), kRate / 2, kRate / 2 + kRate / 10);
    };
    EXPECT_LT(tailAt(AudioReverbPreset::smallRoom), tailAt(AudioReverbPreset::mediumRoom));
    EXPECT_LT(tailAt(AudioReverbPreset::mediumRoom), tailAt(AudioReverbPreset::largeHall));
    // Pins the preset's numeric value, so reordering the enumeration fails here.
    EXPECT_EQ(static_cast<int>(AudioReverbPreset::mediumRoom), 1);
}

TEST(AudioReverbNode, WetDryMixIsKeptWithinPercent) {
    struct Row {
        const char* name;
        float set;
        float expected;
    };
    const Row rows[] = {
        {"inside", 34, 34},
        {"above", 150, 100},
        {"below", -5, 0},
        {"not a number keeps the previous value", std::numeric_limits<float>::quiet_NaN(), 20},
    };
    for (const Row& row : rows) {
        AudioReverbNode reverb;
        reverb.setWetDryMix(20);
        // The earlier 20 is what the row with NaN must still find; a setter that fell back to a
        // limit would show.
        reverb.setWetDryMix(row.set);
        EXPECT_EQ(reverb.wetDryMix(), row.expected) << row.name;
    }
}
