#pragma once
// A stage of the audio graph. The engine pulls the graph on its render
// thread: a source fills a block, every later stage processes it in place.
// render() runs on that thread and must not allocate, lock or wait; setters
// called from the main thread reach it through atomics only.

#include <cstdint>

namespace orvane::platform {

class AudioEngine;

/// Largest block the graph renders at once; longer requests are split.
inline constexpr std::uint32_t kMaxRenderBlockFrames = 1024;

class AudioNode {
public:
    virtual ~AudioNode() = default;
    AudioNode() = default;
    AudioNode(const AudioNode&) = delete;
    AudioNode& operator=(const AudioNode&) = delete;

    /// Render thread. Sources overwrite the block; processors transform it.
    virtual void render(float* left, float* right, std::uint32_t frames) = 0;

    /// True for nodes that make sound rather than process it.
    virtual bool isSource() const { return false; }

    /// Main thread, before the render thread starts: size internal state for
    /// blocks of up to `maxFrames` frames at `sampleRate`.
    virtual void prepare(double sampleRate, std::uint32_t maxFrames) {
        (void)sampleRate;
        (void)maxFrames;
    }

private:
    friend class AudioEngine;
    AudioNode* input_ = nullptr;   // upstream stage, set by AudioEngine::connect
    AudioEngine* engine_ = nullptr;  // the engine the node is attached to
};

}  // namespace orvane::platform
