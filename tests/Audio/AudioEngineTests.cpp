/*
 * Drives an audio graph through its public calls: nodes are attached, connected towards the main
 * mixer, the engine is started, and the resulting samples are compared with hand-computed values.
 * Most tests use the null engine, where the test itself asks for a block of frames with
 * renderOffline. The SDL2 test lets the device do the pulling and watches the player's queue
 * instead. Attaching and connecting come before start, because a running engine refuses both.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <thread>

#include "Platform/Audio/AudioEngine.h"
#include "Platform/Audio/AudioEqualizerNode.h"
#include "Platform/Audio/AudioPlayerNode.h"
#include "tests/Audio/AudioTestSignals.h"

using namespace orvane::platform;
using namespace orvane::testing;

namespace {

// A flat signal makes a sample's value independent of its position, so one frame read from the
// output is enough to check a whole stretch of a mix.
std::shared_ptr<PcmBuffer> constant(float value, std::uint32_t frames) {
    return stereoBuffer(frames, [=](std::uint32_t) { return value; });
}

}  // namespace

TEST(AudioEngine, ConnectRefusesWhatCannotFormAGraph) {
    auto engine = makeNullAudioEngine();
    auto player = std::make_shared<AudioPlayerNode>();
    auto eq = std::make_shared<AudioEqualizerNode>(1);
    // Stays unattached throughout, so it serves for the unattached rows and again for the attach
    // tried after start.
    auto stray = std::make_shared<AudioEqualizerNode>(1);
    ASSERT_TRUE(engine->attach(player));
    ASSERT_TRUE(engine->attach(eq));
    EXPECT_FALSE(engine->attach(eq)) << "attached twice";
    EXPECT_FALSE(engine->attach(nullptr));
    const auto stereo = stereoFormat();

    struct Row {
        const char* name;
        AudioNode* from;
        AudioNode* to;
        AudioFormat format;
    };
    // The accepted player-to-equalizer connection further down also shows that these refusals
    // leave nothing behind that blocks a valid one.
    const Row rows[] = {
        {"unattached source", stray.get(), eq.get(), stereo},
        {"unattached target", player.get(), stray.get(), stereo},
        {"mono format", player.get(), eq.get(), *AudioFormat::standard(44100, 1)},
        {"other rate", player.get(), eq.get(), *AudioFormat::standard(48000, 2)},
        {"mixer as a source", &engine->mainMixerNode(), eq.get(), stereo},
        {"node into itself", eq.get(), eq.get(), stereo},
    };
    for (const Row& row : rows) EXPECT_FALSE(engine->connect(*row.from, *row.to, row.format)) << row.name;

    ASSERT_TRUE(engine->connect(*player, *eq, stereo));
    // The player already feeds the equalizer, so the reverse edge would close a cycle.
    EXPECT_FALSE(engine->connect(*eq, *player, stereo)) << "a loop";
    ASSERT_TRUE(engine->connect(*eq, engine->mainMixerNode(), stereo));
    ASSERT_TRUE(engine->start());
    EXPECT_FALSE(engine->connect(*player, engine->mainMixerNode(), stereo)) << "while running";
    EXPECT_FALSE(engine->attach(stray)) << "while running";
}

TEST(AudioEngine, MixerSumsEveryChainAndKeepsTheOutputInRange) {
    auto engine = makeNullAudioEngine();
    auto a = std::make_shared<AudioPlayerNode>();
    auto b = std::make_shared<AudioPlayerNode>();
    engine->attach(a);
    engine->attach(b);
    engine->connect(*a, engine->mainMixerNode(), stereoFormat());
    engine->connect(*b, engine->mainMixerNode(), stereoFormat());
    auto out = PcmBuffer::make(stereoFormat(), 2000);
    EXPECT_FALSE(engine->renderOffline(*out)) << "not started";
    ASSERT_TRUE(engine->start());

    // Buffers on one player run back to back: a gives 0.25 for frames 0 to 999, then 0.75 up to
    // 1999, while b holds 0.5 throughout. Frame 10 is therefore 0.25 + 0.5 = 0.75, and frame 1500
    // would reach 1.25 without the limit.
    a->scheduleBuffer(constant(0.25f, 1000));
    a->scheduleBuffer(constant(0.75f, 1000));
    b->scheduleBuffer(constant(0.5f, 2000));
    a->play();
    b->play();
    ASSERT_TRUE(engine->renderOffline(*out));
    EXPECT_EQ(out->frameLength(), 2000u);
    EXPECT_FLOAT_EQ(out->channelData(0)[10], 0.75f);
    EXPECT_FLOAT_EQ(out->channelData(1)[1500], 1.0f) << "0.75 + 0.5 is kept at full scale";

    engine->mainMixerNode().setOutputVolume(0.5f);
    // Only b is refilled. The first render used up a's 2000 frames, so a adds nothing and the
    // result is 0.5 * 0.5 = 0.25.
    b->scheduleBuffer(constant(0.5f, 2000));
    ASSERT_TRUE(engine->renderOffline(*out));
    EXPECT_FLOAT_EQ(out->channelData(0)[10], 0.25f);
}

TEST(AudioEngine, ChainWithoutASourceRendersSilence) {
    auto engine = makeNullAudioEngine();
    auto eq = std::make_shared<AudioEqualizerNode>(1);
    // With bypass off, the silence has to hold for an active band too.
    eq->band(0).setBypass(false);
    engine->attach(eq);
    engine->connect(*eq, engine->mainMixerNode(), stereoFormat());
    ASSERT_TRUE(engine->start());
    auto out = PcmBuffer::make(stereoFormat(), 3000);
    ASSERT_TRUE(engine->renderOffline(*out));
    for (std::uint32_t i = 0; i < 3000; ++i) ASSERT_EQ(out->channelData(0)[i], 0.0f);
}

TEST(AudioEngine, AlwaysYieldsAnEngine) {
    // The backend depends on the build and machine, so only its existence and a non-empty name are
    // checked.
    auto engine = makeAudioEngine();
    ASSERT_TRUE(engine);
    EXPECT_STRNE(engine->backendName(), "");
}

// The SDL2 output on SDL's dummy driver: real-time pulls with no hardware.
TEST(Sdl2AudioEngine, DummyDeviceDrainsThePlayerQueue) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    // The driver variable must be set before this call, since SDL reads it when its audio
    // subsystem initializes.
    auto engine = makeSdl2AudioEngine();
    if (!engine) GTEST_SKIP() << "this SDL build cannot start its dummy audio driver";
    EXPECT_STREQ(engine->backendName(), "sdl2");
    auto player = std::make_shared<AudioPlayerNode>();
    engine->attach(player);
    engine->connect(*player, engine->mainMixerNode(), stereoFormat());
    ASSERT_TRUE(engine->start());
    auto out = PcmBuffer::make(stereoFormat(), 16);
    EXPECT_FALSE(engine->renderOffline(*out)) << "a device pulls the graph itself";

    player->scheduleBuffer(constant(0.5f, 2205));  // 50 ms
    player->play();
    // Not a speed check: the generous limit only keeps a broken device from
    // hanging the suite.
    const auto giveUp = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The loop ends on an empty queue or on the deadline; the check after it tells the two apart.
    while (player->queuedBufferCount() != 0 && std::chrono::steady_clock::now() < giveUp) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    EXPECT_EQ(player->queuedBufferCount(), 0u);
    engine->stop();
    EXPECT_FALSE(engine->isRunning());
}
