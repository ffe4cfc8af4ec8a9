// The equaliser's band measured on rendered samples: tones through
// player → equaliser → mixer on an engine without a device.

#include <gtest/gtest.h>

#include "Platform/Audio/AudioEngine.h"
#include "Platform/Audio/AudioEqualizerNode.h"
#include "Platform/Audio/AudioPlayerNode.h"
#include "tests/Audio/AudioTestSignals.h"

using namespace orvane::platform;
using namespace orvane::testing;

namespace {

// The player feeds one equaliser band, which feeds the mixer. The engine has no device, so frames
// move only when renderOffline asks for them. The band is left as it was created, and each test
// sets it before measuring.
struct FilterRig {
    std::unique_ptr<AudioEngine> engine = makeNullAudioEngine();
    std::shared_ptr<AudioPlayerNode> player = std::make_shared<AudioPlayerNode>();
    std::shared_ptr<AudioEqualizerNode> eq = std::make_shared<AudioEqualizerNode>(1);

    FilterRig() {
        engine->attach(player);
        engine->attach(eq);
        engine->connect(*player, *eq, stereoFormat());
        engine->connect(*eq, engine->mainMixerNode(), stereoFormat());
        engine->start();
        player->play();
    }

    /// Gain in dB of a steady tone, measured after the filter settles.
    double gainDb(double toneHz) {
        // Half a second at 44100 Hz is 22050 frames, so the measured part is frames 11025 to
        // 22049.
        auto tone = sineBuffer(toneHz, 0.5, 0.5f);
        player->scheduleBuffer(tone);
        auto out = PcmBuffer::make(stereoFormat(), tone->frameLength());
        engine->renderOffline(*out);
        // The first half is skipped because the filter's start-up swing would distort the level.
        // Input and output are measured from the same frame, so the tone's amplitude cancels out
        // and an unchanged tone gives 0 dB.
        const std::uint32_t from = tone->frameLength() / 2;
        return decibels(rms(out->channelData(0), from, out->frameLength()) /
                        rms(tone->channelData(0), from, tone->frameLength()));
    }
};

}  // namespace

TEST(AudioEqualizerBand, AttenuatesAboveTheCutoffAndPassesBelow) {
    struct Row {
        const char* name;
        AudioEqualizerFilterType type;
        float cutoffHz;
        bool bypass;
        double toneHz;
        double minDb, maxDb;
    };
    // The bounds also test the steepness. At five times the cutoff a first-order slope would lose
    // only about 14 dB, so the limit of -24 dB rules it out.
    const Row rows[] = {
        {"low-pass 800 passes 200", AudioEqualizerFilterType::lowPass, 800, false, 200, -0.5, 0.3},
        {"low-pass 800 is -3 dB at 800", AudioEqualizerFilterType::lowPass, 800, false, 800, -3.6, -2.4},
        {"low-pass 800 cuts 4 kHz", AudioEqualizerFilterType::lowPass, 800, false, 4000, -60, -24},
        {"low-pass 6800 passes 1 kHz", AudioEqualizerFilterType::lowPass, 6800, false, 1000, -0.3, 0.3},
        {"low-pass 6800 cuts 17 kHz", AudioEqualizerFilterType::lowPass, 6800, false, 17000, -60, -12},
        {"bypassed band leaves 4 kHz alone", AudioEqualizerFilterType::lowPass, 800, true, 4000, -0.01, 0.01},
        {"high-pass 800 cuts 200", AudioEqualizerFilterType::highPass, 800, false, 200, -60, -20},
        {"high-pass 800 passes 4 kHz", AudioEqualizerFilterType::highPass, 800, false, 4000, -0.5, 0.3},
    };
    for (const Row& row : rows) {
        // A fresh rig for each row keeps filter state and queued tones from carrying over.
        FilterRig rig;
        rig.eq->band(0).setFilterType(row.type);
        rig.eq->band(0).setFrequencyHz(row.cutoffHz);
        rig.eq->band(0).setBypass(row.bypass);
        const double db = rig.gainDb(row.toneHz);
        EXPECT_GE(db, row.minDb) << row.name;
        EXPECT_LE(db, row.maxDb) << row.name;
    }
}

// No filter type is set here, so both figures depend on the band acting as a low-pass by default.
TEST(AudioEqualizerBand, RetuningWhileRunningTakesEffectOnTheNextBlock) {
    FilterRig rig;
    rig.eq->band(0).setFrequencyHz(15575);
    rig.eq->band(0).setBypass(false);
    EXPECT_GT(rig.gainDb(4000), -0.5);
    // The engine has already rendered the first tone through this band, so the change must reach a
    // running filter.
    rig.eq->band(0).setFrequencyHz(800);
    EXPECT_LT(rig.gainDb(4000), -24);
}

// A request for 0 bands still yields one, and a request for 100 is cut to kMaxBands.
TEST(AudioEqualizerBand, NewBandsStartBypassedAndTheCountIsBounded) {
    AudioEqualizerNode one(1), none(0), many(100);
    EXPECT_TRUE(one.band(0).bypass());
    EXPECT_EQ(none.bandCount(), 1u);
    EXPECT_EQ(many.bandCount(), AudioEqualizerNode::kMaxBands);
}
