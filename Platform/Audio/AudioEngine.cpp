/*
 * Checks and records the node graph, flattens it into chains at start, and mixes those chains
 * block by block. attach and connect refuse changes while running_ is set, so the render thread
 * can read plan_ and use the scratch buffers without a lock. Each chain renders in place into the
 * shared scratch pair and is added to the output, then the mixer node finishes the block.
 */
#include "Platform/Audio/AudioEngine.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#if defined(__SSE__)
#include <xmmintrin.h>
#endif

namespace orvane::platform {

namespace {

// Decaying reverb tails reach denormal floats, which are dozens of times
// slower on x86; flush them to zero while rendering and restore afterwards.
class DenormalGuard {
public:
#if defined(__SSE__)
    // Sets flush-to-zero (0x8000) for results and denormals-are-zero (0x0040) for inputs, leaving
    // the other control bits as they were.
    DenormalGuard() : saved_(_mm_getcsr()) { _mm_setcsr(saved_ | 0x8040); }
    ~DenormalGuard() { _mm_setcsr(saved_); }

private:
    unsigned saved_;
#endif
};

}  // namespace

// ---------------------------------------------------------------------------
// [SECTION] Mixer

void AudioMixerNode::setOutputVolume(float volume) {
    // std::clamp would let a NaN through, so a non-finite volume is dropped and the previous one
    // stays.
    if (!std::isfinite(volume)) return;
    volume_.store(std::clamp(volume, 0.0f, 1.0f), std::memory_order_release);
}

void AudioMixerNode::render(float* left, float* right, std::uint32_t frames) {
    const float volume = outputVolume();
    for (std::uint32_t i = 0; i < frames; ++i) {
        // Volume comes before the clamp: a summed 1.4 at volume 0.5 gives 0.7 and is not clipped.
        left[i] = std::clamp(left[i] * volume, -1.0f, 1.0f);
        right[i] = std::clamp(right[i] * volume, -1.0f, 1.0f);
    }
}

// ---------------------------------------------------------------------------
// [SECTION] Graph building (main thread)

AudioEngine::AudioEngine() : mixer_(std::make_shared<AudioMixerNode>()) { mixer_->engine_ = this; }

AudioEngine::~AudioEngine() = default;

bool AudioEngine::attach(std::shared_ptr<AudioNode> node) {
    if (running_ || !node || node->engine_ != nullptr) return false;
    node->engine_ = this;
    nodes_.push_back(std::move(node));
    return true;
}

bool AudioEngine::connect(AudioNode& from, AudioNode& to, const AudioFormat& format) {
    if (running_ || from.engine_ != this || to.engine_ != this || &from == &to) return false;
    if (&from == mixer_.get()) return false;
    if (format.channelCount != kEngineChannelCount || format.sampleRate != kEngineSampleRate) return false;
    // Refuse a loop: walking upstream from `from` must not reach `to`.
    for (AudioNode* n = &from; n != nullptr; n = n->input_) {
        // With A already feeding B, connecting B to A walks from B to A and is refused; accepting
        // it would make buildPlan loop without end.
        if (n == &to) return false;
    }
    if (&to == mixer_.get()) {
        // A repeated connection succeeds but is stored once; stored twice, the chain would be
        // rendered and added twice.
        if (std::find(mixerInputs_.begin(), mixerInputs_.end(), &from) == mixerInputs_.end()) {
            mixerInputs_.push_back(&from);
        }
    } else {
        to.input_ = &from;
    }
    return true;
}

bool AudioEngine::buildPlan() {
    plan_.clear();
    for (AudioNode* last : mixerInputs_) {
        Chain chain;
        for (AudioNode* n = last; n != nullptr; n = n->input_) chain.stages.push_back(n);
        // input_ links lead upstream, so the walk gathers the source last, yet it must render
        // first.
        std::reverse(chain.stages.begin(), chain.stages.end());
        plan_.push_back(std::move(chain));
    }
    for (auto& node : nodes_) node->prepare(kEngineSampleRate, kMaxRenderBlockFrames);
    mixer_->prepare(kEngineSampleRate, kMaxRenderBlockFrames);
    scratchLeft_.assign(kMaxRenderBlockFrames, 0.0f);
    scratchRight_.assign(kMaxRenderBlockFrames, 0.0f);
    return true;
}

bool AudioEngine::start() {
    if (running_) return true;
    buildPlan();
    running_ = true;  // before the output starts pulling
    if (!openOutput()) {
        running_ = false;
        return false;
    }
    return true;
}

void AudioEngine::stop() {
    if (!running_) return;
    // Pulling has to end before running_ clears, because that reopens the graph to changes.
    closeOutput();
    running_ = false;
}

// ---------------------------------------------------------------------------
// [SECTION] Rendering (render thread)

void AudioEngine::renderBlock(float* left, float* right, std::uint32_t frames) {
    DenormalGuard guard;
    std::uint32_t done = 0;
    while (done < frames) {
        // Scratch holds one block, so a longer request is split.
        const std::uint32_t n = std::min(frames - done, kMaxRenderBlockFrames);
        float* mixLeft = left + done;
        float* mixRight = right + done;
        std::fill(mixLeft, mixLeft + n, 0.0f);
        std::fill(mixRight, mixRight + n, 0.0f);
        for (const Chain& chain : plan_) {
            float* l = scratchLeft_.data();
            float* r = scratchRight_.data();
            // The scratch pair still holds the previous chain's output, so a chain without a
            // source starts from silence; a source is expected to overwrite the block.
            if (chain.stages.empty() || !chain.stages.front()->isSource()) {
                std::fill(l, l + n, 0.0f);
                std::fill(r, r + n, 0.0f);
            }
            for (AudioNode* stage : chain.stages) stage->render(l, r, n);
            for (std::uint32_t i = 0; i < n; ++i) {
                mixLeft[i] += l[i];
                mixRight[i] += r[i];
            }
        }
        mixer_->render(mixLeft, mixRight, n);
        done += n;
    }
}

bool AudioEngine::renderOffline(PcmBuffer& out) {
    if (!running_ || !rendersOffline()) return false;
    if (out.format().channelCount != kEngineChannelCount || out.format().sampleRate != kEngineSampleRate) return false;
    renderBlock(out.channelData(0), out.channelData(1), out.frameCapacity());
    out.setFrameLength(out.frameCapacity());
    return true;
}

// ---------------------------------------------------------------------------
// [SECTION] Backend choice

std::unique_ptr<AudioEngine> makeAudioEngine() {
    // Without a device the caller still gets an engine, but nothing pulls it until renderOffline
    // is called.
    if (auto engine = makeSdl2AudioEngine()) return engine;
    return makeNullAudioEngine();
}

}  // namespace orvane::platform
