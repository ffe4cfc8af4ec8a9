// espeak-ng backend. espeak-ng keeps one set of global state per process, so
// every synthesiser shares one engine, initialised once in synchronous mode
// and used under one lock: a synthesis runs start to end on the calling
// thread, handing over chunks of about 50 ms through a callback. Each
// synthesiser runs its syntheses on its own worker thread and queues the
// chunks on its audio sink; stopping bumps a generation number that makes
// the next chunk callback abort the synthesis, and clears the sink, so the
// voice stops mid-word instead of at the end of a word or sentence.

// [SECTION] Rate and voice names
// [SECTION] The shared engine
// [SECTION] Offline rendering
// [SECTION] The synthesiser

#include <espeak-ng/espeak_ng.h>

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "Platform/Speech/SpeechAudioSink.h"
#include "Platform/Speech/SpeechSynthesizer.h"

namespace orvane::platform {

// ---------------------------------------------------------------------------
// [SECTION] Rate and voice names
// ---------------------------------------------------------------------------

int espeakWordsPerMinute(float rate) {
    if (std::isnan(rate)) rate = 0.5f;
    rate = std::clamp(rate, 0.0f, 1.0f);
    const double slowest = espeakRATE_MINIMUM, normal = espeakRATE_NORMAL, fastest = espeakRATE_MAXIMUM;
    const double wpm = rate <= 0.5f ? slowest + (normal - slowest) * (rate / 0.5)
                                    : normal + (fastest - normal) * ((rate - 0.5) / 0.5);
    return static_cast<int>(std::lround(wpm));
}

std::string espeakVoiceName(std::string_view language) {
    std::string name;
    name.reserve(language.size());
    for (char c : language) {
        name.push_back(c == '_' ? '-' : (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c);
    }
    return name;
}

namespace {

// ---------------------------------------------------------------------------
// [SECTION] The shared engine
// ---------------------------------------------------------------------------

/// Called with each chunk of samples; returns false to abort the synthesis.
using ChunkHandler = std::function<bool(const std::int16_t* samples, std::size_t count)>;

class EspeakEngine {
public:
    /// The process's engine; nothing when espeak-ng cannot start.
    static EspeakEngine* shared() {
        static EspeakEngine* engine = [] {
            auto* e = new EspeakEngine();  // lives until the process ends, like espeak's own state
            if (!e->start()) {
                delete e;
                return static_cast<EspeakEngine*>(nullptr);
            }
            return e;
        }();
        return engine;
    }

    int sampleRate() const { return sampleRate_; }

    /// Synthesises the whole utterance on this thread. Returns whether it
    /// ran to the end (false when aborted or espeak-ng refused it).
    bool synthesize(const SpeechUtterance& utterance, const ChunkHandler& onChunk) {
        std::lock_guard lock(mutex_);
        selectVoice(espeakVoiceName(utterance.language));
        espeak_ng_SetParameter(espeakRATE, espeakWordsPerMinute(utterance.rate), 0);
        Call call{&onChunk, false};
        const espeak_ng_STATUS status =
            espeak_ng_Synthesize(utterance.text.c_str(), utterance.text.size() + 1, 0, POS_CHARACTER, 0,
                                 espeakCHARS_UTF8, nullptr, &call);
        return status == ENS_OK && !call.aborted;
    }

private:
    struct Call {
        const ChunkHandler* onChunk;
        bool aborted;
    };

    bool start() {
        espeak_ng_InitializePath(nullptr);
        espeak_ng_ERROR_CONTEXT context = nullptr;
        const espeak_ng_STATUS status = espeak_ng_Initialize(&context);
        espeak_ng_ClearErrorContext(&context);
        if (status != ENS_OK) return false;
        // Small chunks keep a stop close to the moment it was asked for.
        if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 50, nullptr) != ENS_OK) return false;
        espeak_SetSynthCallback(&EspeakEngine::onSynth);
        sampleRate_ = espeak_ng_GetSampleRate();
        if (sampleRate_ <= 0) return false;
        // A usable engine has at least its default voice.
        if (espeak_ng_SetVoiceByName(ESPEAKNG_DEFAULT_VOICE) != ENS_OK) return false;
        currentVoice_ = ESPEAKNG_DEFAULT_VOICE;
        return true;
    }

    void selectVoice(const std::string& wanted) {
        if (wanted == requestedVoice_) return;
        requestedVoice_ = wanted;
        if (espeak_ng_SetVoiceByName(wanted.c_str()) == ENS_OK) {
            currentVoice_ = wanted;
        } else if (currentVoice_ != ESPEAKNG_DEFAULT_VOICE) {
            // No voice for the language: the default voice speaks.
            espeak_ng_SetVoiceByName(ESPEAKNG_DEFAULT_VOICE);
            currentVoice_ = ESPEAKNG_DEFAULT_VOICE;
        }
    }

    static int onSynth(short* samples, int count, espeak_EVENT* events) {
        if (events == nullptr || events->user_data == nullptr) return 0;
        auto* call = static_cast<Call*>(events->user_data);
        if (samples == nullptr || count <= 0) return 0;
        if (!(*call->onChunk)(reinterpret_cast<const std::int16_t*>(samples), static_cast<std::size_t>(count))) {
            call->aborted = true;
            return 1;
        }
        return 0;
    }

    std::mutex mutex_;
    int sampleRate_ = 0;
    std::string currentVoice_;
    std::string requestedVoice_;
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Offline rendering
// ---------------------------------------------------------------------------

std::shared_ptr<PcmBuffer> renderSpeech(const SpeechUtterance& utterance) {
    EspeakEngine* engine = EspeakEngine::shared();
    if (engine == nullptr || utterance.text.empty()) return nullptr;
    std::vector<std::int16_t> samples;
    engine->synthesize(utterance, [&](const std::int16_t* chunk, std::size_t count) {
        samples.insert(samples.end(), chunk, chunk + count);
        return true;
    });
    // Text with nothing to pronounce yields only silence: no speech at all.
    if (std::all_of(samples.begin(), samples.end(), [](std::int16_t v) { return v == 0; })) return nullptr;
    auto format = AudioFormat::standard(engine->sampleRate(), 1);
    auto buffer = PcmBuffer::make(*format, static_cast<std::uint32_t>(samples.size()));
    if (!buffer) return nullptr;
    float* out = buffer->channelData(0);
    for (std::size_t i = 0; i < samples.size(); ++i) out[i] = static_cast<float>(samples[i]) / 32768.0f;
    buffer->setFrameLength(static_cast<std::uint32_t>(samples.size()));
    return buffer;
}

// ---------------------------------------------------------------------------
// [SECTION] The synthesiser
// ---------------------------------------------------------------------------

namespace {

class EspeakSpeechSynthesizer final : public SpeechSynthesizer {
public:
    EspeakSpeechSynthesizer(EspeakEngine& engine, std::unique_ptr<SpeechAudioSink> sink)
        : engine_(engine), sink_(std::move(sink)), worker_([this](std::stop_token stop) { run(stop); }) {}

    ~EspeakSpeechSynthesizer() override {
        {
            std::lock_guard lock(mutex_);
            ++generation_;  // aborts a synthesis in progress at its next chunk
            queue_.clear();
        }
        worker_.request_stop();
        wake_.notify_all();
        worker_.join();
    }

    std::string backendName() const override { return "espeak-ng, " + sink_->name(); }

    bool isSpeaking() const override {
        std::lock_guard lock(mutex_);
        return !queue_.empty() || synthesizing_ || sink_->queuedSamples() > 0;
    }

    void speak(const SpeechUtterance& utterance) override {
        {
            std::lock_guard lock(mutex_);
            queue_.push_back({utterance, generation_});
        }
        wake_.notify_all();
    }

    void stopSpeaking() override {
        std::lock_guard lock(mutex_);
        ++generation_;
        queue_.clear();
        synthesizing_ = false;  // the worker may still be unwinding; it writes nothing more
        sink_->clear();
    }

private:
    struct Job {
        SpeechUtterance utterance;
        std::uint64_t generation;
    };

    void run(std::stop_token stop) {
        while (true) {
            Job job;
            {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, stop, [this] { return !queue_.empty(); });
                if (stop.stop_requested()) return;
                job = std::move(queue_.front());
                queue_.pop_front();
                synthesizing_ = true;
            }
            engine_.synthesize(job.utterance, [&](const std::int16_t* samples, std::size_t count) {
                // Checked and written under one lock, so no chunk lands after a stop.
                std::lock_guard lock(mutex_);
                if (job.generation != generation_) return false;
                sink_->write(samples, count);
                return true;
            });
            std::lock_guard lock(mutex_);
            if (job.generation == generation_) synthesizing_ = false;
        }
    }

    EspeakEngine& engine_;
    std::unique_ptr<SpeechAudioSink> sink_;
    mutable std::mutex mutex_;  // guards everything below and the sink
    std::condition_variable_any wake_;
    std::deque<Job> queue_;
    std::uint64_t generation_ = 0;
    bool synthesizing_ = false;
    std::jthread worker_;  // last: starts after everything it reads exists
};

}  // namespace

std::unique_ptr<SpeechSynthesizer> makeEspeakSpeechSynthesizer(bool withAudioDevice) {
    EspeakEngine* engine = EspeakEngine::shared();
    if (engine == nullptr) return nullptr;
    std::unique_ptr<SpeechAudioSink> sink;
    if (withAudioDevice) sink = makeSdl2SpeechAudioSink(engine->sampleRate());
    if (!sink) sink = makeNullSpeechAudioSink();
    return std::make_unique<EspeakSpeechSynthesizer>(*engine, std::move(sink));
}

}  // namespace orvane::platform
