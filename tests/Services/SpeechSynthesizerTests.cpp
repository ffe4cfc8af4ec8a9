#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <thread>
#include <unistd.h>

#include "Platform/Audio/WavFile.h"
#include "Platform/Speech/SpeechSynthesizer.h"

namespace platform = orvane::platform;
using platform::SpeechUtterance;

namespace {

const std::string kReply = "Evaluating front-to-rear GVWR axle load distribution.";
const std::string kLongText =
    "Lowering hydraulic Murphy bed to check galley walkway. Evaluating front-to-rear GVWR axle load "
    "distribution. Toggling rooftop cumulus cloud cover to inspect live MPPT harvest.";

/// Polls `condition` until it holds or a generous bound passes; the bound
/// only keeps a broken build from hanging, it is not what is tested.
template <class Condition>
bool eventually(Condition condition) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

double rms(const platform::PcmBuffer& buffer) {
    double sum = 0;
    const float* s = buffer.channelData(0);
    for (std::uint32_t i = 0; i < buffer.frameLength(); ++i) sum += double{s[i]} * s[i];
    return std::sqrt(sum / std::max<std::uint32_t>(1, buffer.frameLength()));
}

double seconds(const platform::PcmBuffer& buffer) { return buffer.frameLength() / buffer.format().sampleRate; }

}  // namespace

// ---------------------------------------------------------------------------
// Rate and voice mapping
// ---------------------------------------------------------------------------

TEST(SpeechRate, MapsThePlatformScaleOntoEspeakWordsPerMinute) {
    struct Row {
        const char* name;
        float rate;
        int wordsPerMinute;
    };
    const Row rows[] = {
        {"slowest", 0.0f, 80},       {"quarter", 0.25f, 128},     {"normal", 0.5f, 175},
        {"replies", 0.51f, 180},     {"three quarters", 0.75f, 313}, {"fastest", 1.0f, 450},
        {"below clamps", -3.0f, 80}, {"above clamps", 7.0f, 450}, {"NaN is normal", std::nanf(""), 175},
    };
    for (const auto& row : rows) EXPECT_EQ(platform::espeakWordsPerMinute(row.rate), row.wordsPerMinute) << row.name;
    // The reply rate is about normal speed: within 5 %.
    EXPECT_NEAR(platform::espeakWordsPerMinute(0.51f), 175, 175 * 0.05);
}

TEST(SpeechVoice, LanguageTagsBecomeEspeakVoiceNames) {
    EXPECT_EQ(platform::espeakVoiceName("en-US"), "en-us");
    EXPECT_EQ(platform::espeakVoiceName("en_GB"), "en-gb");
    EXPECT_EQ(platform::espeakVoiceName("de"), "de");
}

// ---------------------------------------------------------------------------
// Real speech from espeak-ng, written to a WAV and read back
// ---------------------------------------------------------------------------

TEST(EspeakSpeech, WritesAudibleSpeechOfPlausibleLengthToAWav) {
    const auto buffer = platform::renderSpeech({kReply, 0.51f, "en-US"});
    ASSERT_TRUE(buffer) << "espeak-ng produced nothing (is espeak-ng-data installed?)";
    const auto wav = std::filesystem::temp_directory_path() / ("orvane-speech-" + std::to_string(getpid()) + ".wav");
    ASSERT_TRUE(platform::writeWavFile(wav.string(), *buffer));
    const auto back = platform::readWavFile(wav.string());
    std::filesystem::remove(wav);
    ASSERT_TRUE(back);
    EXPECT_EQ(back->format().channelCount, 1u);
    EXPECT_EQ(back->format().sampleRate, buffer->format().sampleRate);
    // Eight words at about 180 words a minute: a few seconds, not a blip, not a minute.
    EXPECT_GT(seconds(*back), 1.5);
    EXPECT_LT(seconds(*back), 8.0);
    EXPECT_GT(rms(*back), 0.01) << "speech should not be silence";
    // Speech has pauses: a fair share of 10 ms windows is quiet, most are not.
    const std::uint32_t window = static_cast<std::uint32_t>(back->format().sampleRate / 100);
    int loud = 0, windows = 0;
    for (std::uint32_t start = 0; start + window <= back->frameLength(); start += window, ++windows) {
        double peak = 0;
        for (std::uint32_t i = start; i < start + window; ++i) peak = std::max(peak, double{std::fabs(back->channelData(0)[i])});
        if (peak > 0.02) ++loud;
    }
    EXPECT_GT(loud, windows / 2);
    EXPECT_LT(loud, windows);
}

TEST(EspeakSpeech, RateAndLanguageReachTheEngine) {
    const auto slow = platform::renderSpeech({kReply, 0.0f, "en-US"});
    const auto normal = platform::renderSpeech({kReply, 0.5f, "en-US"});
    const auto fast = platform::renderSpeech({kReply, 1.0f, "en-US"});
    ASSERT_TRUE(slow && normal && fast);
    EXPECT_GT(seconds(*slow), seconds(*normal) * 1.5);
    EXPECT_LT(seconds(*fast), seconds(*normal) * 0.7);
    // A language without a voice falls back to the default voice and still speaks.
    const auto fallback = platform::renderSpeech({kReply, 0.5f, "xx-ZZ"});
    ASSERT_TRUE(fallback);
    EXPECT_GT(rms(*fallback), 0.01);
    // And the fallback does not stick: American English is selected again.
    const auto again = platform::renderSpeech({kReply, 0.5f, "en-US"});
    ASSERT_TRUE(again);
    EXPECT_NEAR(again->frameLength(), normal->frameLength(), normal->frameLength() * 0.01);
}

TEST(EspeakSpeech, NothingToSayMakesNoBuffer) {
    EXPECT_FALSE(platform::renderSpeech({"", 0.5f, "en-US"}));
    EXPECT_FALSE(platform::renderSpeech({"   ", 0.5f, "en-US"}));
}

// ---------------------------------------------------------------------------
// The asynchronous synthesiser
// ---------------------------------------------------------------------------

TEST(EspeakSynthesizer, WithoutAudioDeviceSpeaksToNowhereAndFinishes) {
    auto synthesizer = platform::makeEspeakSpeechSynthesizer(false);
    ASSERT_TRUE(synthesizer);
    EXPECT_NE(synthesizer->backendName().find("no audio device"), std::string::npos);
    EXPECT_FALSE(synthesizer->isSpeaking());
    // Speaking to nowhere ends as soon as synthesis does, which on an idle
    // core can be before this thread looks again: only the end is certain.
    synthesizer->speak({kReply, 0.51f, "en-US"});
    EXPECT_TRUE(eventually([&] { return !synthesizer->isSpeaking(); }));
}

TEST(EspeakSynthesizer, StopSilencesAtOnceAndDropsQueuedUtterances) {
    // SDL's dummy driver plays at real-time pace without hardware, so speech
    // stays audible for its whole length unless it is stopped.
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto synthesizer = platform::makeEspeakSpeechSynthesizer(true);
    ASSERT_TRUE(synthesizer);
    if (synthesizer->backendName().find("SDL2") == std::string::npos) {
        GTEST_SKIP() << "SDL's dummy audio driver did not open: " << synthesizer->backendName();
    }
    synthesizer->speak({kLongText, 0.51f, "en-US"});
    synthesizer->speak({kLongText, 0.51f, "en-US"});
    EXPECT_TRUE(synthesizer->isSpeaking());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));  // well into the first sentence
    EXPECT_TRUE(synthesizer->isSpeaking()) << "the first of about twenty seconds of speech";
    synthesizer->stopSpeaking();
    EXPECT_FALSE(synthesizer->isSpeaking()) << "stop is immediate and drops the queued utterance";
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(synthesizer->isSpeaking()) << "no chunk of the stopped synthesis may land after the stop";

    // A short utterance after the stop is heard to the end.
    synthesizer->speak({"Hi.", 0.51f, "en-US"});
    EXPECT_TRUE(synthesizer->isSpeaking());
    EXPECT_TRUE(eventually([&] { return !synthesizer->isSpeaking(); }));
}

TEST(EspeakSynthesizer, DestroyingWhileSpeakingReturns) {
    auto synthesizer = platform::makeEspeakSpeechSynthesizer(false);
    ASSERT_TRUE(synthesizer);
    synthesizer->speak({kLongText, 0.51f, "en-US"});
    synthesizer.reset();  // must not hang or crash with synthesis in flight
    SUCCEED();
}

TEST(NullSynthesizer, AcceptsEverythingAndNeverSpeaks) {
    auto synthesizer = platform::makeNullSpeechSynthesizer();
    synthesizer->speak({kReply, 0.51f, "en-US"});
    EXPECT_FALSE(synthesizer->isSpeaking());
    synthesizer->stopSpeaking();
    EXPECT_FALSE(synthesizer->isSpeaking());
}

// The platform's synthesiser starts its engine only when first asked to
// speak, and from then on behaves as the engine does.
TEST(PlatformSynthesizer, StartsTheEngineOnTheFirstUtteranceAndSpeaksFromThen) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    auto synthesizer = platform::makeSpeechSynthesizer();
    EXPECT_FALSE(synthesizer->isSpeaking());
    synthesizer->stopSpeaking();  // nothing started yet: nothing to stop
    synthesizer->speak({kLongText, 0.51f, "en-US"});
    if (synthesizer->backendName().find("espeak-ng") == std::string::npos) {
        GTEST_SKIP() << "no speech engine here: " << synthesizer->backendName();
    }
    EXPECT_TRUE(synthesizer->isSpeaking()) << "speaking from the moment speak() returns";
    synthesizer->stopSpeaking();
    EXPECT_FALSE(synthesizer->isSpeaking());
}
