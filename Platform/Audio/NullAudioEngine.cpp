// Null output: for machines with no audio device, and for offline rendering.
// Starting always succeeds; nothing pulls the graph but renderOffline().

#include "Platform/Audio/AudioEngine.h"

namespace orvane::platform {

namespace {

class NullAudioEngine final : public AudioEngine {
public:
    const char* backendName() const override { return "null"; }

protected:
    bool openOutput() override { return true; }
    void closeOutput() override {}
    bool rendersOffline() const override { return true; }
};

}  // namespace

std::unique_ptr<AudioEngine> makeNullAudioEngine() { return std::make_unique<NullAudioEngine>(); }

}  // namespace orvane::platform
