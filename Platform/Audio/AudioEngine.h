#pragma once
// The audio engine: a graph of nodes pulled block by block and an output
// that pulls it. Nodes are attached and connected on the main thread while
// the engine is stopped; start() freezes the graph into a render plan and
// opens the output. From then on the render thread only walks that plan, so
// it never allocates, locks or waits on the main thread.
//
// Backends: an SDL2 output device (stereo float32, 44.1 kHz), and a null
// output for machines without a device, whose graph is pulled only by
// renderOffline().

#include <atomic>
#include <cstdint>
#include <memory>
#include <vector>

#include "Platform/Audio/AudioFormat.h"
#include "Platform/Audio/AudioNode.h"

namespace orvane::platform {

/// Sums every chain connected to it, then applies the output volume and
/// keeps the result within ±1.
class AudioMixerNode final : public AudioNode {
public:
    void setOutputVolume(float volume);
    float outputVolume() const { return volume_.load(std::memory_order_acquire); }
    void render(float* left, float* right, std::uint32_t frames) override;

private:
    std::atomic<float> volume_{1.0f};
};

class AudioEngine {
public:
    virtual ~AudioEngine();
    AudioEngine(const AudioEngine&) = delete;
    AudioEngine& operator=(const AudioEngine&) = delete;

    /// Which output the engine drives.
    virtual const char* backendName() const = 0;

    /// Main thread, while stopped. The engine keeps the node alive.
    bool attach(std::shared_ptr<AudioNode> node);
    /// Main thread, while stopped. Feeds `from` into `to` (an attached node or
    /// mainMixerNode()); `from` must be attached and `format` the engine's
    /// stereo 44.1 kHz float format. A node has one input; the mixer many.
    bool connect(AudioNode& from, AudioNode& to, const AudioFormat& format);
    AudioMixerNode& mainMixerNode() { return *mixer_; }

    /// Main thread. Builds the render plan and opens the output; false when
    /// the output cannot be opened (the graph stays as it was).
    bool start();
    void stop();
    bool isRunning() const { return running_; }

    /// Render thread (or the caller, for a null output): renders `frames`
    /// frames of the graph into two channel arrays.
    void renderBlock(float* left, float* right, std::uint32_t frames);

    /// Null output only: pulls the graph by hand into `out` (stereo, engine
    /// format), filling its whole capacity. False for a device output or a
    /// stopped engine.
    bool renderOffline(PcmBuffer& out);

protected:
    AudioEngine();
    /// Opens the device and starts pulling renderBlock(); the plan is ready.
    virtual bool openOutput() = 0;
    /// Stops pulling; after it returns renderBlock() is no longer called.
    virtual void closeOutput() = 0;
    virtual bool rendersOffline() const { return false; }

private:
    struct Chain {
        std::vector<AudioNode*> stages;  // source (or silence) first
    };

    bool buildPlan();

    std::shared_ptr<AudioMixerNode> mixer_;
    std::vector<std::shared_ptr<AudioNode>> nodes_;
    std::vector<AudioNode*> mixerInputs_;
    std::vector<Chain> plan_;
    std::vector<float> scratchLeft_, scratchRight_;
    bool running_ = false;
};

/// The SDL2 device output when the audio subsystem comes up, else the null
/// output. Never fails.
std::unique_ptr<AudioEngine> makeAudioEngine();
/// The SDL2 device output, or nothing when SDL's audio cannot start.
std::unique_ptr<AudioEngine> makeSdl2AudioEngine();
/// An engine with no device: silent, pulled only by renderOffline().
std::unique_ptr<AudioEngine> makeNullAudioEngine();

}  // namespace orvane::platform
